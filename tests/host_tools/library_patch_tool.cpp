// The module-library patches through the plug-in library:
//   library_patch_tool write gain|missing|embedded|hosted <file.dat>
//       the gain patch naming its library without carrying it, naming a
//       library nobody has ("Missing Gain"), carrying its library, or
//       carrying its library and the gain VST plug-in its input passes
//       through
//   library_patch_tool check gain|missing <file.wav>
//       0 when the outputs are what tests/support/library_patch.h says
// The test libraries are read from module_libraries and vst_plugins beside
// this program.
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/library_patch.h"
#include "tests/support/test_libraries.h"
#include "tests/support/vst_patch.h"
#include "tools/testhost/wave_reader.h"

namespace {

bool write_file(const char* path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

int write(const std::string& kind, const char* path) {
    LibraryPatchOptions options;
    if (kind == "missing") {
        options.module_id = "Missing Gain";
    } else if (kind == "embedded" || kind == "hosted") {
        const std::vector<uint8_t> bytes = test_library_bytes(kGainLibrary);
        if (bytes.empty()) {
            std::printf("write: %s is not there\n", test_library_path(kGainLibrary).c_str());
            return 1;
        }
        options.embedded.push_back({kGainLibrary, bytes});
        if (kind == "hosted") {
            options.hosted_plugin = "test_vst_gain.dll";
            const std::vector<uint8_t> plugin = test_vst_bytes(options.hosted_plugin);
            if (plugin.empty()) {
                std::printf("write: %s is not there\n", test_vst_path(options.hosted_plugin).c_str());
                return 1;
            }
            options.embedded.push_back({options.hosted_plugin, plugin});
        }
    } else if (kind != "gain") {
        return 2;
    }
    return write_file(path, write_gain_patch(options)) ? 0 : 1;
}

int check(const std::string& kind, const char* path) {
    WaveChannels outputs;
    int rate = 0;
    std::string error;
    if (!read_wave_file(path, outputs, rate, error)) {
        std::printf("check: %s is no readable WAVE file (%s)\n", path, error.c_str());
        return 1;
    }
    const std::vector<std::string> wrong = gain_patch_mismatches(outputs, kind == "missing");
    for (const std::string& m : wrong) std::printf("check: %s\n", m.c_str());
    if (wrong.empty()) std::printf("check: %s: %zu outputs as they should be\n", path, outputs.size());
    return wrong.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::printf("usage: library_patch_tool write gain|missing|embedded|hosted <file.dat> | check gain|missing "
                    "<file.wav>\n");
        return 2;
    }
    const std::string command = argv[1];
    if (command == "write") return write(argv[2], argv[3]);
    if (command == "check") return check(argv[2], argv[3]);
    return 2;
}
