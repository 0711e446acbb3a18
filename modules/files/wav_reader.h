#pragma once
// A RIFF WAVE file read for streaming: the "fmt " chunk (PCM 8 or 16 bit,
// IEEE float 32 bit, a float tag on 8 or 16 bits read as PCM; mono or
// stereo), where the "data" chunk lies, and the first loop of a "smpl"
// chunk. Frames are then read in pieces as floats
// (8-bit as (byte - 128) / 256, 16-bit as value / 32768, float as stored),
// optionally repeating the loop.
//
// The file is a disk file or a memory image; the reader owns it. Damaged
// files give a refusal, never a read outside the data: the data's size is
// cut to whole frames and to what the file holds, a loop must lie inside
// the data and end after its start.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class CFile;

class wav_reader {
public:
    enum load_result : int {
        WAV_LOADED = 0,
        WAV_NOT_RIFF,        // no file, or not a RIFF file
        WAV_NOT_WAVE,        // another form, no format or no data
        WAV_MULTICHANNEL,    // more than 2 channels
        WAV_PCM_SIZE,        // PCM of another sample size than 8 or 16 bits
        WAV_FORMAT,          // another format, or float of another size than 8, 16 or 32 bits
    };
    static constexpr size_t kMaxFramesPerRead = 4096;

    wav_reader();
    ~wav_reader();
    wav_reader(const wav_reader&) = delete;
    wav_reader& operator=(const wav_reader&) = delete;

    // Reads the file's chunks; on any refusal the file is closed again.
    load_result wav_load(std::unique_ptr<CFile> file);
    // The module message of a refusal (`name` is the file name).
    static std::string message(load_result r, const std::string& name);
    void close();
    bool is_open() const { return file_ != nullptr; }

    int channels() const { return channels_; }
    int bits() const { return bits_; }
    int format_tag() const { return format_tag_; }  // 1 PCM (also for float-tagged 8 and 16 bits), 3 float
    uint32_t sample_rate() const { return sample_rate_; }
    uint32_t data_size() const { return data_size_; }  // bytes, whole frames
    int frame_bytes() const { return frame_bytes_; }
    bool has_loop() const { return has_loop_; }
    uint32_t loop_start() const { return loop_start_; }  // bytes into the data
    uint32_t loop_end() const { return loop_end_; }      // first byte after the loop

    // Back to the first frame.
    bool rewind();
    bool exhausted() const { return data_read_ >= data_size_; }
    uint32_t data_read() const { return data_read_; }
    // Up to `frames` frames (at most kMaxFramesPerRead) as interleaved
    // floats; with `looping` the loop repeats instead of playing on past its
    // end. Returns the frames stored.
    size_t read_frames(float* out, size_t frames, bool looping);

private:
    bool seek_data(uint32_t at);

    std::unique_ptr<CFile> file_;
    uint64_t data_position_ = 0;  // file position of the first data byte
    int format_tag_ = 0;
    int channels_ = 0;
    int bits_ = 0;
    int frame_bytes_ = 0;
    uint32_t sample_rate_ = 0;
    uint32_t data_size_ = 0;
    uint32_t data_read_ = 0;
    bool has_loop_ = false;
    uint32_t loop_start_ = 0;
    uint32_t loop_end_ = 0;
    std::unique_ptr<uint8_t[]> bytes_;  // one read's raw samples
};
