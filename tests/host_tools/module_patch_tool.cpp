// The module patch through the plug-in library:
//   module_patch_tool write <file.dat>   writes the module patch
//   module_patch_tool write-sequencer <file.dat> <bpm>   a "Step Sequencer"
//                                        playing to the host at that tempo
//   module_patch_tool check <file.wav>   0 when every output sounds at its
//                                         pitch (tests/support/module_patch.h)
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/module_patch.h"
#include "tests/support/module_patch_check.h"
#include "tools/testhost/wave_reader.h"

namespace {

int check(const char* path) {
    WaveChannels outputs;
    int rate = 0;
    std::string error;
    if (!read_wave_file(path, outputs, rate, error) || rate <= 0) {
        std::printf("check: %s is no readable WAVE file (%s)\n", path, error.c_str());
        return 1;
    }
    const std::vector<std::string> wrong = module_patch_mismatches(outputs, rate);
    for (const std::string& m : wrong) std::printf("check: %s\n", m.c_str());
    if (wrong.empty()) std::printf("check: %zu outputs at their pitches\n", outputs.size());
    return wrong.empty() ? 0 : 1;
}

bool write_file(const char* path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::printf("usage: module_patch_tool write <file.dat> | write-sequencer <file.dat> <bpm> | check <file.wav>\n");
        return 2;
    }
    const std::string command = argv[1];
    if (command == "write") return write_file(argv[2], write_module_patch()) ? 0 : 1;
    if (command == "check") return check(argv[2]);
    if (command == "write-sequencer" && argc > 3)
        return write_file(argv[2], write_step_sequencer_patch(false, static_cast<float>(std::atof(argv[3])), true)) ? 0 : 1;
    return 2;
}
