// The end-to-end check of the plug-in library:
//   oscillator_patch_tool write <file.dat>   writes the oscillator patch
//   oscillator_patch_tool check <file.wav>   0 when the first channel is
//                                             not silent and has its pitch
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/oscillator_patch.h"

namespace {

bool read_file(const char* path, std::vector<uint8_t>& out) {
    FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    uint8_t chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) out.insert(out.end(), chunk, chunk + n);
    std::fclose(f);
    return true;
}

uint32_t u32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// The first channel of a 16-bit PCM or 32-bit float WAVE file.
bool first_channel(const std::vector<uint8_t>& b, std::vector<float>& out, uint32_t& rate) {
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return false;
    uint16_t tag = 0, channels = 0, bits = 0;
    for (size_t pos = 12; pos + 8 <= b.size();) {
        const uint32_t size = u32(&b[pos + 4]);
        const size_t body = pos + 8;
        if (size > b.size() - body) return false;
        if (std::memcmp(&b[pos], "fmt ", 4) == 0 && size >= 16) {
            tag = u16(&b[body]);
            channels = u16(&b[body + 2]);
            rate = u32(&b[body + 4]);
            bits = u16(&b[body + 14]);
        } else if (std::memcmp(&b[pos], "data", 4) == 0) {
            if (channels == 0) return false;
            const size_t frame = static_cast<size_t>(channels) * bits / 8;
            if (frame == 0) return false;
            for (size_t at = body; at + frame <= body + size; at += frame) {
                if (tag == 1 && bits == 16)
                    out.push_back(static_cast<float>(static_cast<int16_t>(u16(&b[at]))) / 32767.0f);
                else if (tag == 3 && bits == 32) {
                    float x;
                    std::memcpy(&x, &b[at], 4);
                    out.push_back(x);
                } else
                    return false;
            }
            return true;
        }
        pos = body + size + (size & 1);
    }
    return false;
}

int check(const char* path) {
    std::vector<uint8_t> bytes;
    std::vector<float> x;
    uint32_t rate = 0;
    if (!read_file(path, bytes) || !first_channel(bytes, x, rate) || rate == 0) {
        std::printf("check: %s is no readable WAVE file\n", path);
        return 1;
    }
    const size_t skip = rate / 10;  // the start settles
    if (x.size() < skip + rate / 10) {
        std::printf("check: %zu samples are too few\n", x.size());
        return 1;
    }
    double sum = 0.0;
    int crossings = 0;
    size_t first = 0, last = 0;
    for (size_t i = skip; i < x.size(); ++i) {
        sum += static_cast<double>(x[i]) * x[i];
        if (x[i - 1] < 0.0f && x[i] >= 0.0f) {
            if (crossings == 0) first = i;
            last = i;
            ++crossings;
        }
    }
    const double level = std::sqrt(sum / static_cast<double>(x.size() - skip));
    const double hz = crossings > 1 ? (crossings - 1) * static_cast<double>(rate) / static_cast<double>(last - first) : 0.0;
    std::printf("check: level %.4f, pitch %.2f Hz\n", level, hz);
    if (level < 0.05) return 1;
    return std::fabs(hz - kOscillatorPatchHz) <= kOscillatorPatchHz * 0.01 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::printf("usage: oscillator_patch_tool write <file.dat> | check <file.wav>\n");
        return 2;
    }
    const std::string command = argv[1];
    if (command == "write") {
        const std::vector<uint8_t> bytes = write_oscillator_patch();
        FILE* f = std::fopen(argv[2], "wb");
        if (!f) return 1;
        const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        return std::fclose(f) == 0 && ok ? 0 : 1;
    }
    if (command == "check") return check(argv[2]);
    return 2;
}
