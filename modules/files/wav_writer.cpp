#include "modules/files/wav_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/cfile.h"

namespace {

void put_le16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void put_le32(uint8_t* p, uint32_t v) {
    put_le16(p, v & 0xFFFF);
    put_le16(p + 2, v >> 16);
}

}  // namespace

void wav_writer::header_bytes(uint8_t out[kHeaderSize], int channels, bool float_format, uint32_t sample_rate,
                              uint32_t data_bytes) {
    const uint32_t bits = float_format ? 32 : 16;
    std::memcpy(out, "RIFF", 4);
    put_le32(out + 4, data_bytes + 36);
    std::memcpy(out + 8, "WAVE", 4);
    std::memcpy(out + 12, "fmt ", 4);
    put_le32(out + 16, 16);
    put_le16(out + 20, float_format ? 3 : 1);
    put_le16(out + 22, static_cast<uint32_t>(channels));
    put_le32(out + 24, sample_rate);
    put_le32(out + 28, static_cast<uint32_t>(channels) * bits * sample_rate / 8);
    put_le16(out + 32, bits / 8 * static_cast<uint32_t>(channels));
    put_le16(out + 34, bits);
    std::memcpy(out + 36, "data", 4);
    put_le32(out + 40, data_bytes);
}

int16_t wav_writer::to_pcm16(float v) {
    if (!(v == v)) return 0;  // not a number
    const double x = (v > 0.999f ? 0.999 : v < -0.999f ? -0.999 : static_cast<double>(v)) * 32768.0;
    // To the nearest, halves away from zero.
    return static_cast<int16_t>(x >= 0.0 ? static_cast<int>(x + 0.5) : -static_cast<int>(0.5 - x));
}

bool wav_writer::start(CFile* file, int channels, bool float_format, uint32_t sample_rate) {
    file_ = file;
    channels_ = channels;
    float_format_ = float_format;
    sample_rate_ = sample_rate;
    frame_bytes_ = static_cast<uint64_t>(channels) * (float_format ? 4 : 2);
    data_written_ = 0;
    used_ = 0;
    uint8_t header[kHeaderSize];
    header_bytes(header, channels_, float_format_, sample_rate_, 0);
    return file_->Write(header, kHeaderSize) == kHeaderSize;
}

bool wav_writer::append(const float* left, const float* right, int count) {
    for (int i = 0; i < count; ++i) {
        if (used_ + frame_bytes_ > kBufferSize && !flush()) return false;
        uint8_t* p = buffer_ + used_;
        if (float_format_) {
            std::memcpy(p, left + i, 4);
            if (channels_ == 2) std::memcpy(p + 4, right + i, 4);
        } else {
            put_le16(p, static_cast<uint16_t>(to_pcm16(left[i])));
            if (channels_ == 2) put_le16(p + 2, static_cast<uint16_t>(to_pcm16(right[i])));
        }
        used_ += frame_bytes_;
    }
    return true;
}

bool wav_writer::write_buffer() {
    if (used_ == 0) return true;
    const size_t done = file_->Write(buffer_, used_);
    data_written_ += done / frame_bytes_ * frame_bytes_;
    const bool ok = done == used_;
    used_ = 0;
    return ok;
}

// The sizes of the frames written so far; the file is then positioned
// after the last whole frame. The seeks hand the bytes to the system, the
// frames before the header that counts them.
bool wav_writer::write_header() {
    uint8_t header[kHeaderSize];
    header_bytes(header, channels_, float_format_, sample_rate_, static_cast<uint32_t>(data_written_));
    bool ok = file_->Seek(0, CFile::begin);
    ok = ok && file_->Write(header, kHeaderSize) == kHeaderSize;
    return file_->Seek(static_cast<int64_t>(kHeaderSize + data_written_), CFile::begin) && ok;
}

// A failed write ends there: the take is finished where it is kept.
bool wav_writer::flush() {
    if (!file_ || used_ == 0) return true;
    return write_buffer() && write_header();
}

bool wav_writer::finish() {
    if (!file_) return true;
    const bool ok = write_buffer() && write_header();
    file_ = nullptr;
    return ok;
}

namespace {

uint32_t get_le16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t get_le32(const uint8_t* p) { return get_le16(p) | (get_le16(p + 2) << 16); }

}  // namespace

LeftoverTake wav_writer::finish_leftover(CFile& file, int channels, bool float_format, uint32_t sample_rate) {
    uint8_t h[kHeaderSize] = {};
    const uint64_t length = file.GetLength();
    if (length <= kHeaderSize) return LeftoverTake::empty;  // no sample in it
    if (!file.Seek(0, CFile::begin) || file.Read(h, kHeaderSize) != kHeaderSize) return LeftoverTake::as_is;
    const uint32_t tag = get_le16(h + 20);
    const uint32_t bits = get_le16(h + 34);
    const uint32_t count = get_le16(h + 22);
    const bool ours = std::memcmp(h, "RIFF", 4) == 0 && std::memcmp(h + 8, "WAVEfmt ", 8) == 0 &&
                      get_le32(h + 16) == 16 && std::memcmp(h + 36, "data", 4) == 0 && (count == 1 || count == 2) &&
                      ((tag == 1 && bits == 16) || (tag == 3 && bits == 32));
    // Older builds wrote 44 zero bytes first, the header only at the end.
    const bool room = std::all_of(h, h + kHeaderSize, [](uint8_t b) { return b == 0; });
    if (!ours && !room) return LeftoverTake::as_is;
    if (ours) {
        channels = static_cast<int>(count);
        float_format = tag == 3;
        sample_rate = get_le32(h + 24);
    }
    const uint64_t frame = static_cast<uint64_t>(channels) * (float_format ? 4 : 2);
    uint64_t data = (length - kHeaderSize) / frame * frame;
    if (data > kMaxDataBytes) data = kMaxDataBytes / frame * frame;
    if (data == 0) return LeftoverTake::empty;
    header_bytes(h, channels, float_format, sample_rate, static_cast<uint32_t>(data));
    const bool written = file.Seek(0, CFile::begin) && file.Write(h, kHeaderSize) == kHeaderSize &&
                         file.SetLength(kHeaderSize + data);
    return written ? LeftoverTake::finished : LeftoverTake::as_is;
}
