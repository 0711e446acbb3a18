#pragma once
// Test-side writer of WAVE files from readable code: any format tag, sample
// size and channel count, the sample bytes as given, chunks before the data
// and a "smpl" chunk with one loop.
//
//   WaveLayout w;
//   w.channels = 2;
//   w.data = pcm16({0, 1, 2, 3});
//   Bytes file = wave_file(w);
#include <cstdint>
#include <vector>

#include "tests/support/riff_writer.h"

struct WaveLoop {
    uint32_t count = 1;  // loops declared
    uint32_t start = 0;  // frames
    uint32_t end = 0;    // frames (the first after the loop)
};

struct WaveLayout {
    uint16_t tag = 1;  // 1 PCM, 3 IEEE float
    uint16_t channels = 1;
    uint32_t rate = 44100;
    uint16_t bits = 16;
    Bytes data;                   // the "data" chunk's bytes
    std::vector<Bytes> before;    // chunks between "fmt " and "data"
    bool has_loop = false;
    WaveLoop loop;
    bool has_format = true;
    bool has_data = true;
};

Bytes wave_file(const WaveLayout& w);
// Sample bytes: 16-bit signed, 8-bit unsigned, 32-bit float.
Bytes pcm16(const std::vector<int16_t>& samples);
Bytes pcm8(const std::vector<uint8_t>& samples);
Bytes float32(const std::vector<float>& samples);
// The "smpl" chunk's data with one loop record (60 bytes).
Bytes smpl_chunk_data(const WaveLoop& loop);
