#include "modules/files/wav_writer.h"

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
    const uint8_t room[kHeaderSize] = {};
    return file_->Write(room, kHeaderSize) == kHeaderSize;
}

bool wav_writer::append(const float* left, const float* right, int count) {
    bool ok = true;
    for (int i = 0; i < count; ++i) {
        if (used_ + frame_bytes_ > kBufferSize) ok = flush() && ok;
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
    return ok;
}

bool wav_writer::flush() {
    if (!file_ || used_ == 0) return true;
    const size_t done = file_->Write(buffer_, used_);
    data_written_ += done / frame_bytes_ * frame_bytes_;
    const bool ok = done == used_;
    used_ = 0;
    return ok;
}

bool wav_writer::finish() {
    if (!file_) return true;
    bool ok = flush();
    uint8_t header[kHeaderSize];
    header_bytes(header, channels_, float_format_, sample_rate_, static_cast<uint32_t>(data_written_));
    ok = file_->Seek(0, CFile::begin) && ok;
    ok = file_->Write(header, kHeaderSize) == kHeaderSize && ok;
    file_ = nullptr;
    return ok;
}
