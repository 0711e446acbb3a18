/*
 * Decodes a RIFF WAVE image held in memory into one float vector per channel. `read_wave_file`
 * only loads the bytes; `wave_from_bytes` walks the chunks, remembers the format from "fmt " and
 * returns at the first "data" chunk. The format must therefore come before the data, and other
 * chunks are skipped.
 */
#include "tools/testhost/wave_reader.h"

#include <cstdio>
#include <cstring>

namespace {

uint32_t u32(const uint8_t* p) {
    // The top byte is widened first, since shifting it as an int could overflow into the sign bit.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

constexpr uint16_t kPcm = 1;
constexpr uint16_t kFloat = 3;
constexpr uint16_t kExtensible = 0xFFFE;

float sample_at(const uint8_t* p, uint16_t tag, uint16_t bits) {
    if (tag == kFloat) {
        float x;
        std::memcpy(&x, p, 4);
        return x;
    }
    if (bits == 16) return static_cast<float>(static_cast<int16_t>(u16(p))) / 32768.0f;
    // The three bytes go into the top of the word so that the shift back down extends the sign: FF
    // FF FF becomes 0xFFFFFF00, then -1.
    const int32_t v = static_cast<int32_t>((p[0] << 8) | (p[1] << 16) | (static_cast<uint32_t>(p[2]) << 24)) >> 8;
    return static_cast<float>(v) / 8388608.0f;
}

}  // namespace

bool wave_from_bytes(const std::vector<uint8_t>& b, WaveChannels& channels, int& sample_rate, std::string& error) {
    channels.clear();
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
        error = "not a RIFF WAVE file";
        return false;
    }
    uint16_t tag = 0, count = 0, bits = 0;
    for (size_t pos = 12; pos + 8 <= b.size();) {
        const uint32_t size = u32(&b[pos + 4]);
        const size_t body = pos + 8;
        // Compares with what is left instead of adding to `body`, so a huge size can't wrap. The
        // loop condition keeps `body` within the buffer.
        if (size > b.size() - body) {
            error = "a chunk runs past the end of the file";
            return false;
        }
        if (std::memcmp(&b[pos], "fmt ", 4) == 0 && size >= 16) {
            tag = u16(&b[body]);
            count = u16(&b[body + 2]);
            sample_rate = static_cast<int>(u32(&b[body + 4]));
            bits = u16(&b[body + 14]);
            // The extensible format keeps the real sample format in the first two bytes of its
            // sub-format field, 24 bytes into the chunk.
            if (tag == kExtensible && size >= 26) tag = u16(&b[body + 24]);
        } else if (std::memcmp(&b[pos], "data", 4) == 0) {
            const bool known = (tag == kPcm && (bits == 16 || bits == 24)) || (tag == kFloat && bits == 32);
            if (count == 0 || !known) {
                error = "no fmt chunk before the data, or a sample format other than 16/24-bit PCM and 32-bit float";
                return false;
            }
            const size_t width = bits / 8u;
            const size_t frame = count * width;
            channels.assign(count, {});
            // Whole frames only: leftover bytes at the end of the chunk are dropped, which keeps
            // the channels equally long.
            for (size_t at = body; at + frame <= body + size; at += frame)
                for (uint16_t c = 0; c < count; ++c) channels[c].push_back(sample_at(&b[at + c * width], tag, bits));
            return true;
        }
        // RIFF pads chunks to an even length without counting the pad byte: a size of 5 advances
        // 6.
        pos = body + size + (size & 1);
    }
    error = "no data chunk";
    return false;
}

bool read_wave_file(const std::string& path, WaveChannels& channels, int& sample_rate, std::string& error) {
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = "can't open " + path;
        return false;
    }
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(f);
    return wave_from_bytes(bytes, channels, sample_rate, error);
}
