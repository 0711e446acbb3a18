/*
 * Builds a complete RIFF WAVE image in memory, then optionally writes it to disk.
 * `wave_file_bytes` checks its input before it emits anything, so the header sizes can be computed
 * up front and no field needs patching later. The put helpers append little-endian values in file
 * order, which makes the order of the calls the file layout. `write_wave_file` opens the path only
 * once the image is ready, so rejected input leaves an existing file untouched.
 */
#include "tools/testhost/wave_writer.h"

#include <cmath>
#include <cstring>
#include <fstream>

namespace {

void put_u16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

void put_u32(std::vector<uint8_t>& out, uint32_t v) {
    put_u16(out, v & 0xFFFF);
    put_u16(out, v >> 16);
}

void put_id(std::vector<uint8_t>& out, const char* id) {
    out.insert(out.end(), id, id + 4);
}

}  // namespace

int16_t float_to_pcm16(float sample) {
    // Must come before the clamp: NaN fails both comparisons and would reach lrint.
    if (std::isnan(sample)) return 0;
    const float clamped = sample > 1.0f ? 1.0f : (sample < -1.0f ? -1.0f : sample);
    // Full scale is symmetric: 1.0 gives 32767 and -1.0 gives -32767, so -32768 is not produced.
    return static_cast<int16_t>(std::lrint(clamped * 32767.0f));
}

bool wave_file_bytes(const WaveChannels& channels, int sample_rate, WaveFormat format,
                     std::vector<uint8_t>& bytes, std::string& error) {
    bytes.clear();
    if (channels.empty() || channels.size() > 0xFFFF) {
        error = "a WAVE file needs 1 to 65535 channels";
        return false;
    }
    if (sample_rate <= 0) {
        error = "a WAVE file needs a sample rate above 0";
        return false;
    }
    const uint64_t frames = channels[0].size();
    for (const auto& channel : channels) {
        if (channel.size() != frames) {
            error = "channels of different lengths";
            return false;
        }
    }
    const bool is_float = format == WaveFormat::Float32;
    const uint32_t sample_bytes = is_float ? 4 : 2;
    const uint32_t channel_count = static_cast<uint32_t>(channels.size());
    // Computed in 64 bits so that the size check below sees the true total.
    const uint64_t data_bytes = frames * channel_count * sample_bytes;
    // PCM: 12 for RIFF and WAVE, 24 for fmt, 8 for the data header. Float has 2 more in fmt and a
    // 12-byte fact chunk.
    const uint32_t header_bytes = is_float ? 58 : 44;
    if (data_bytes + header_bytes > 0xFFFFFFF0ull) {
        error = "too much audio for one WAVE file";
        return false;
    }
    bytes.reserve(header_bytes + data_bytes);
    put_id(bytes, "RIFF");
    // The RIFF size leaves out its own 8-byte header: 100 data bytes of PCM give 136.
    put_u32(bytes, static_cast<uint32_t>(header_bytes - 8 + data_bytes));
    put_id(bytes, "WAVE");
    put_id(bytes, "fmt ");
    put_u32(bytes, is_float ? 18 : 16);
    put_u16(bytes, is_float ? 3 : 1);  // IEEE float or PCM
    put_u16(bytes, channel_count);
    put_u32(bytes, static_cast<uint32_t>(sample_rate));
    // Bytes per second, then bytes per frame: 48000 Hz stereo PCM gives 192000 and 4.
    put_u32(bytes, static_cast<uint32_t>(sample_rate) * channel_count * sample_bytes);
    put_u16(bytes, channel_count * sample_bytes);
    put_u16(bytes, sample_bytes * 8);
    if (is_float) {
        put_u16(bytes, 0);  // no extension
        put_id(bytes, "fact");
        put_u32(bytes, 4);
        // Counts frames, not the samples of all channels together.
        put_u32(bytes, static_cast<uint32_t>(frames));
    }
    put_id(bytes, "data");
    put_u32(bytes, static_cast<uint32_t>(data_bytes));
    for (uint64_t i = 0; i < frames; ++i) {
        for (const auto& channel : channels) {
            const float s = channel[i];
            if (is_float) {
                uint32_t word;
                std::memcpy(&word, &s, 4);
                put_u32(bytes, word);
            } else {
                put_u16(bytes, static_cast<uint16_t>(float_to_pcm16(s)));
            }
        }
    }
    return true;
}

bool write_wave_file(const std::string& path, const WaveChannels& channels, int sample_rate,
                     WaveFormat format, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!wave_file_bytes(channels, sample_rate, format, bytes, error)) return false;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        error = "can't create " + path;
        return false;
    }
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so the check after it also catches errors that appear only then.
    file.close();
    if (!file) {
        error = "can't write " + path;
        return false;
    }
    return true;
}
