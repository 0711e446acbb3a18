#pragma once
// RIFF WAVE reader for the files hosts write: 16-bit and 24-bit PCM and
// 32-bit float, plain or in the extensible format; channels come back
// de-interleaved as floats (PCM scaled to -1..1).
#include <cstdint>
#include <string>
#include <vector>

#include "tools/testhost/wave_writer.h"

// False (and `error`) for anything else, or a damaged file: no fmt chunk
// before the data, chunk sizes past the end, zero channels.
bool wave_from_bytes(const std::vector<uint8_t>& bytes, WaveChannels& channels, int& sample_rate, std::string& error);
bool read_wave_file(const std::string& path, WaveChannels& channels, int& sample_rate, std::string& error);
