// The control patch through the plug-in library:
//   control_patch_tool write <file.dat>   writes the control patch
//   control_patch_tool write-fine <file.dat>
//                                         writes the fine-values patch
//   control_patch_tool write-many <file.dat>
//                                         writes the many-controls patch
//   control_patch_tool write-many-hosted <file.dat>
//                                         the same through the gain VST
//                                         plug-in
//   control_patch_tool check <file.wav>   0 when program 0's values sound:
//                                         "Level" 0 V, "Offset" snapped to
//                                         0 V, "Tone" -5 V, the list
//                                         entry's sine at 440 Hz and the
//                                         patch parameter "Depth" -4 V
//   control_patch_tool strip-trailer <in.fxb> <out.fxb>
//                                         the bank state without the
//                                         trailer of its chunk, as older
//                                         versions saved it
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "document/programs/program_chunk.h"
#include "tests/support/control_patch.h"
#include "tests/support/many_controls_patch.h"
#include "tools/testhost/wave_reader.h"

namespace {

bool holds(const std::vector<float>& x, size_t from, float v) {
    for (size_t i = from; i < x.size(); ++i)
        if (std::fabs(x[i] - v) > 1e-6f) return false;
    return true;
}

double crossings_per_second(const std::vector<float>& x, size_t from, int rate) {
    int n = 0;
    size_t first = 0, last = 0;
    for (size_t i = from + 1; i < x.size(); ++i)
        if (x[i - 1] < 0.0f && x[i] >= 0.0f) {
            if (n++ == 0) first = i;
            last = i;
        }
    return n < 2 ? 0.0 : (n - 1) * static_cast<double>(rate) / static_cast<double>(last - first);
}

int check(const char* path) {
    WaveChannels outputs;
    int rate = 0;
    std::string error;
    if (!read_wave_file(path, outputs, rate, error) || rate <= 0) {
        std::printf("check: %s is no readable WAVE file (%s)\n", path, error.c_str());
        return 1;
    }
    if (outputs.size() != static_cast<size_t>(kControlPatchOutputs)) {
        std::printf("check: %zu outputs, expected %d\n", outputs.size(), kControlPatchOutputs);
        return 1;
    }
    const size_t settled = static_cast<size_t>(rate) / 10;
    int wrong = 0;
    const struct {
        size_t output;
        float value;
        const char* what;
    } held[] = {{0, 0.0f, "Level"}, {1, 0.0f, "Offset"}, {2, -0.5f, "Tone"}, {4, -0.4f, "Depth"}};
    for (const auto& h : held)
        if (!holds(outputs[h.output], settled, h.value)) {
            std::printf("check: %s does not hold %g\n", h.what, h.value);
            ++wrong;
        }
    const double hz = crossings_per_second(outputs[3], settled, rate);
    if (std::fabs(hz - 440.0) > 4.4) {
        std::printf("check: the oscillator sounds at %.1f Hz, expected 440\n", hz);
        ++wrong;
    }
    if (!wrong) std::printf("check: program 0's controls on %zu outputs, the sine at %.1f Hz\n", outputs.size(), hz);
    return wrong ? 1 : 0;
}

bool write_file(const char* path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

uint32_t get_be32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
}

void put_be32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// The bank file ("FBCh", chunk size at 156, the chunk from 160) with the
// chunk's last 8 bytes, its trailer, taken off.
int strip_trailer(const char* in, const char* out) {
    std::vector<uint8_t> b;
    if (FILE* f = std::fopen(in, "rb")) {
        int c;
        while ((c = std::fgetc(f)) != EOF) b.push_back(static_cast<uint8_t>(c));
        std::fclose(f);
    }
    constexpr size_t kChunkAt = 160;
    const bool bank = b.size() >= kChunkAt && get_be32(b, 8) == 0x46424368;
    const size_t n = bank ? get_be32(b, 156) : 0;
    // The tag is written little-endian: the bytes "KVcp".
    if (!bank || n < kChunkTrailerSize || kChunkAt + n != b.size() ||
        std::vector<uint8_t>(b.end() - 8, b.end() - 4) != std::vector<uint8_t>{'K', 'V', 'c', 'p'}) {
        std::printf("strip-trailer: %s is no bank state whose chunk ends with the trailer\n", in);
        return 1;
    }
    b.resize(b.size() - kChunkTrailerSize);
    put_be32(b, 156, static_cast<uint32_t>(n - kChunkTrailerSize));
    put_be32(b, 4, static_cast<uint32_t>(b.size() - 8));
    return write_file(out, b) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "strip-trailer") return strip_trailer(argv[2], argv[3]);
    if (argc != 3) {
        std::printf("usage: control_patch_tool write <file.dat> | write-fine <file.dat> | "
                    "write-many[-hosted] <file.dat> | check <file.wav> | strip-trailer <in> <out>\n");
        return 2;
    }
    const std::string command = argv[1];
    if (command == "write") return write_file(argv[2], write_control_patch()) ? 0 : 1;
    if (command == "write-fine") return write_file(argv[2], write_fine_values_patch()) ? 0 : 1;
    if (command == "write-many") return write_file(argv[2], write_many_controls_patch()) ? 0 : 1;
    if (command == "write-many-hosted") return write_file(argv[2], write_many_controls_patch(true)) ? 0 : 1;
    if (command == "check") return check(argv[2]);
    return 2;
}
