#pragma once
// Writes a RIFF WAVE file: the canonical 44-byte header, then interleaved
// frames as 16-bit PCM (each value held to -0.999 .. +0.999 of full scale
// and rounded) or 32-bit float (unchanged). Frames gather in a 2048-byte
// buffer that is written whenever it is full and when asked; each write
// brings the header's sizes up to date, so that a file cut short (the
// process ended) reads whole up to its last write.
#include <cstddef>
#include <cstdint>

#include "common/replacing_file.h"

class wav_writer {
public:
    static constexpr size_t kHeaderSize = 44;
    static constexpr size_t kBufferSize = 2048;
    // The most data bytes whose sizes the header can hold (RIFF size = data + 36).
    static constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - 36;

    // Writes the header of an empty file; false when that failed.
    bool start(CFile* file, int channels, bool float_format, uint32_t sample_rate);
    bool started() const { return file_ != nullptr; }

    // Appends `count` frames from one (mono) or two inputs (1.0 = full
    // scale), writing the buffer out whenever it fills; false when a write
    // failed (nothing more is written or taken then).
    bool append(const float* left, const float* right, int count);
    // Writes the buffered bytes and the header's new sizes; false when a
    // write failed (the header is left as it was then).
    bool flush();
    // Writes what is buffered and the header; false when a write failed.
    // The file stays open (the caller closes it).
    bool finish();
    // Lets go of the file without writing anything more.
    void discard() { file_ = nullptr; }

    // Finishes a file that a writer left unfinished (open for reading and
    // writing): its header made to tell every whole frame in it, a part
    // frame at its end cut off. The 44 zero bytes of older builds (which
    // wrote the header only at the end) get the format given. Empty: no
    // whole frame in it; as it is: the header is neither.
    static LeftoverTake finish_leftover(CFile& file, int channels, bool float_format, uint32_t sample_rate);

    // Frames whose bytes reached the file.
    uint64_t frames_written() const { return data_written_ / frame_bytes_; }
    // Frames appended, written or not.
    uint64_t frames_taken() const { return frames_written() + used_ / frame_bytes_; }
    // Frames that fit before the header's sizes would wrap.
    uint64_t max_frames() const { return kMaxDataBytes / frame_bytes_; }
    int frame_bytes() const { return static_cast<int>(frame_bytes_); }
    size_t buffered() const { return used_; }

    static void header_bytes(uint8_t out[kHeaderSize], int channels, bool float_format, uint32_t sample_rate,
                             uint32_t data_bytes);
    // The 16-bit sample of a value.
    static int16_t to_pcm16(float v);

private:
    bool write_buffer();
    bool write_header();

    CFile* file_ = nullptr;
    int channels_ = 1;
    bool float_format_ = false;
    uint32_t sample_rate_ = 0;
    uint64_t frame_bytes_ = 2;
    uint64_t data_written_ = 0;
    uint8_t buffer_[kBufferSize] = {};
    size_t used_ = 0;
};
