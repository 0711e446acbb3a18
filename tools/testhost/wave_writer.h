#pragma once
// RIFF WAVE writer: 16-bit PCM or 32-bit float, channels interleaved.
#include <cstdint>
#include <string>
#include <vector>

enum class WaveFormat { Pcm16, Float32 };

// One vector of samples per channel, all of one length.
using WaveChannels = std::vector<std::vector<float>>;

// The whole file. 16-bit samples are clamped to -1..1 and scaled by 32767
// (NaN writes 0); float samples are written as they are. False (and
// `error`) for no channels, channels of different lengths, or data too large
// for a RIFF file.
bool wave_file_bytes(const WaveChannels& channels, int sample_rate, WaveFormat format,
                     std::vector<uint8_t>& bytes, std::string& error);
bool write_wave_file(const std::string& path, const WaveChannels& channels, int sample_rate,
                     WaveFormat format, std::string& error);

int16_t float_to_pcm16(float sample);
