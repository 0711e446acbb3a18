/*
 * Loads a file into memory and splits a WAVE image into one float vector per channel. The chunk
 * walk starts at offset 12, remembers the format fields it meets and stops at the first data
 * chunk, so the format chunk has to come before it.
 */
#include "tests/support/wave_reader.h"

#include <cstdio>
#include <cstring>

namespace {
uint32_t u32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
}  // namespace

// Appends to what the vector already holds; an empty file succeeds and adds nothing.
bool read_file_bytes(const std::string& path, std::vector<uint8_t>& out) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    uint8_t chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) out.insert(out.end(), chunk, chunk + n);
    std::fclose(f);
    return true;
}

bool read_wave_channels(const std::vector<uint8_t>& b, std::vector<std::vector<float>>& channels, uint32_t& rate) {
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return false;
    uint16_t tag = 0, count = 0, bits = 0;
    for (size_t pos = 12; pos + 8 <= b.size();) {
        const uint32_t size = u32(&b[pos + 4]);
        const size_t body = pos + 8;
        // Compared with the bytes left, since the loop condition keeps this subtraction from
        // wrapping.
        if (size > b.size() - body) return false;
        if (std::memcmp(&b[pos], "fmt ", 4) == 0 && size >= 16) {
            tag = u16(&b[body]);
            count = u16(&b[body + 2]);
            rate = u32(&b[body + 4]);
            bits = u16(&b[body + 14]);
        } else if (std::memcmp(&b[pos], "data", 4) == 0) {
            // A channel count of 0 would make the frame size 0 and the loop below endless.
            if (count == 0 || !((tag == 1 && bits == 16) || (tag == 3 && bits == 32))) return false;
            const size_t sample = bits / 8;
            const size_t frame = count * sample;
            channels.assign(count, {});
            // An incomplete last frame is dropped: 10 bytes of 16-bit stereo give two frames.
            for (size_t at = body; at + frame <= body + size; at += frame) {
                for (uint16_t c = 0; c < count; ++c) {
                    const uint8_t* p = &b[at + c * sample];
                    if (tag == 1) {
                        // 32767 maps to exactly 1.0, so -32768 lands slightly below -1.0.
                        channels[c].push_back(static_cast<float>(static_cast<int16_t>(u16(p))) / 32767.0f);
                    } else {
                        float x;
                        std::memcpy(&x, p, 4);
                        channels[c].push_back(x);
                    }
                }
            }
            return true;
        }
        // Chunks are padded to even sizes: a body of 5 bytes at 20 puts the next header at 26.
        pos = body + size + (size & 1);
    }
    return false;
}
