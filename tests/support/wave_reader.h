#pragma once
// Test-side reader of the WAVE files the test host writes (16-bit PCM or
// 32-bit float, channels interleaved).
#include <cstdint>
#include <string>
#include <vector>

// The whole file; false when it cannot be read.
bool read_file_bytes(const std::string& path, std::vector<uint8_t>& out);
// Every channel of the data chunk; false for anything else than a 16-bit
// PCM or 32-bit float RIFF WAVE file.
bool read_wave_channels(const std::vector<uint8_t>& bytes, std::vector<std::vector<float>>& channels,
                        uint32_t& rate);
