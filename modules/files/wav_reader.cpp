#include "modules/files/wav_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "common/cfile.h"
#include "modules/files/riff_file.h"

namespace {

uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

constexpr int kTagPcm = 1;
constexpr int kTagFloat = 3;
constexpr size_t kFormatBytes = 16;     // tag, channels, rate, byte rate, block align, bits
constexpr size_t kLoopRecordEnd = 60;   // the "smpl" header and its first loop record

// Blocks the walk allocated, freed when the load is over.
struct walk_blocks {
    void* format = nullptr;
    void* loop = nullptr;
    ~walk_blocks() {
        std::free(format);
        std::free(loop);
    }
};

}  // namespace

wav_reader::wav_reader() : bytes_(new uint8_t[kMaxFramesPerRead * 2 * 4]) {}
wav_reader::~wav_reader() = default;

std::string wav_reader::message(load_result r, const std::string& name) {
    switch (r) {
        case WAV_NOT_RIFF:
            return "Can't open: " + name +
                   ". Check: filename is correct, check it's a WAVE file, check your directory settings "
                   "(Audio/Preferences)";
        case WAV_NOT_WAVE: return "This is not a valid WAVE file format";
        case WAV_MULTICHANNEL: return "Multichannel WAVE file format is not supported";
        case WAV_PCM_SIZE:
            return "This WAVE file format is not supported.  Convert it to 16 bit uncompressed mono or stereo.";
        case WAV_FORMAT: return "This WAVE file format is not supported.  Convert it to PCM or Float.";
        default: return {};
    }
}

void wav_reader::close() {
    if (file_) file_->Close();
    file_.reset();
    channels_ = bits_ = format_tag_ = frame_bytes_ = 0;
    sample_rate_ = data_size_ = data_read_ = 0;
    has_loop_ = false;
    loop_start_ = loop_end_ = 0;
}

wav_reader::load_result wav_reader::wav_load(std::unique_ptr<CFile> file) {
    close();
    if (!file) return WAV_NOT_RIFF;
    walk_blocks blocks;
    int32_t format_count = 0, loop_bytes = 0, data_bytes = -1, data_offset = -1;
    CRiffFile riff;
    riff.add_match(riff_match("Format", "WAVE", "fmt ", &blocks.format, &format_count, 2, nullptr));
    riff.add_match(riff_match("Data", "WAVE", "data", nullptr, &data_bytes, 1, &data_offset));
    riff.add_match(riff_match("LoopInfo", "WAVE", "smpl", &blocks.loop, &loop_bytes, 1, nullptr));
    const uint64_t image_start = file->GetPosition();
    int32_t form = 0;
    if (riff.riff_open_cfile(*file, &form) != 0) return WAV_NOT_RIFF;
    if (static_cast<uint32_t>(form) != riff_code("WAVE")) return WAV_NOT_WAVE;
    riff.riff_read_chunks();
    if (!blocks.format || data_bytes < 0 || static_cast<size_t>(format_count) * 2 < kFormatBytes) return WAV_NOT_WAVE;

    const auto* f = static_cast<const uint8_t*>(blocks.format);
    int tag = le16(f);
    const int channels = le16(f + 2);
    const uint32_t rate = le32(f + 4);
    const int bits = le16(f + 14);
    if (channels > 2) return WAV_MULTICHANNEL;
    if (channels == 0 || rate == 0) return WAV_NOT_WAVE;
    // A float tag on 8 or 16 bits is read as PCM of that size; float of
    // another size than 32 bits is refused.
    if (tag == kTagFloat && (bits == 8 || bits == 16)) tag = kTagPcm;
    if (tag == kTagPcm) {
        if (bits != 8 && bits != 16) return WAV_PCM_SIZE;
    } else if (tag != kTagFloat || bits != 32) {
        return WAV_FORMAT;
    }

    format_tag_ = tag;
    channels_ = channels;
    bits_ = bits;
    sample_rate_ = rate;
    frame_bytes_ = bits / 8 * channels;
    data_size_ = static_cast<uint32_t>(data_bytes) / static_cast<uint32_t>(frame_bytes_) *
                 static_cast<uint32_t>(frame_bytes_);
    data_position_ = riff.is_memory_image() ? image_start + static_cast<uint32_t>(data_offset)
                                            : static_cast<uint32_t>(data_offset);

    // The first loop, when it lies inside the data and ends after its start.
    if (blocks.loop && static_cast<size_t>(loop_bytes) >= kLoopRecordEnd) {
        const auto* l = static_cast<const uint8_t*>(blocks.loop);
        const uint64_t start = static_cast<uint64_t>(le32(l + 44)) * static_cast<uint64_t>(frame_bytes_);
        const uint64_t end = static_cast<uint64_t>(le32(l + 48)) * static_cast<uint64_t>(frame_bytes_);
        if (le32(l + 28) >= 1 && start < end && end <= data_size_) {
            has_loop_ = true;
            loop_start_ = static_cast<uint32_t>(start);
            loop_end_ = static_cast<uint32_t>(end);
        }
    }
    file_ = std::move(file);
    data_read_ = 0;
    return WAV_LOADED;
}

bool wav_reader::seek_data(uint32_t at) {
    return file_ && file_->Seek(static_cast<int64_t>(data_position_ + at), CFile::begin);
}

bool wav_reader::rewind() {
    data_read_ = 0;
    return seek_data(0);
}

size_t wav_reader::read_frames(float* out, size_t frames, bool looping) {
    if (!file_ || frames == 0) return 0;
    frames = std::min(frames, kMaxFramesPerRead);
    const uint32_t wanted = static_cast<uint32_t>(frames) * static_cast<uint32_t>(frame_bytes_);
    // A loop is reachable while the data read has not passed its end and
    // it does not end the data.
    const bool loop = looping && has_loop_ && loop_end_ < data_size_ && data_read_ < loop_end_;
    uint32_t got = 0;
    while (got < wanted) {
        const uint32_t limit = loop ? loop_end_ : data_size_;
        const uint32_t piece = std::min(wanted - got, limit - data_read_);
        if (piece == 0) break;
        const size_t n = file_->Read(bytes_.get() + got, piece);
        got += static_cast<uint32_t>(n);
        data_read_ += static_cast<uint32_t>(n);
        if (n < piece) {
            // The file holds less than its data chunk said: it ends here.
            data_size_ = data_read_ / static_cast<uint32_t>(frame_bytes_) * static_cast<uint32_t>(frame_bytes_);
            got = got / static_cast<uint32_t>(frame_bytes_) * static_cast<uint32_t>(frame_bytes_);
            has_loop_ = has_loop_ && loop_end_ < data_size_;
            break;
        }
        if (loop && data_read_ == loop_end_) {
            data_read_ = loop_start_;
            if (!seek_data(loop_start_)) break;
        }
    }
    const size_t samples = got / static_cast<uint32_t>(bits_ / 8);
    const uint8_t* b = bytes_.get();
    if (bits_ == 8) {
        for (size_t i = 0; i < samples; ++i) out[i] = (static_cast<int>(b[i]) - 128) * (1.0f / 256.0f);
    } else if (bits_ == 16) {
        for (size_t i = 0; i < samples; ++i)
            out[i] = static_cast<int16_t>(le16(b + 2 * i)) * (1.0f / 32768.0f);
    } else {
        for (size_t i = 0; i < samples; ++i) {
            const uint32_t w = le32(b + 4 * i);
            float v;
            std::memcpy(&v, &w, sizeof v);
            out[i] = std::isfinite(v) ? v : 0.0f;  // a damaged sample plays as silence
        }
    }
    return got / static_cast<uint32_t>(frame_bytes_);
}
