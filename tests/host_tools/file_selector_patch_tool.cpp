// The file-selector patch through the plug-in library:
//   file_selector_patch_tool <file.dat>
//       the gain patch on our file-selector plug-in, which the patch
//       carries (read from vst_plugins beside this program)
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/paths.h"
#include "tests/support/vst_patch.h"

namespace {

constexpr const char* kLibrary = "test_vst_file_selector.dll";

bool write_file(const char* path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::printf("usage: file_selector_patch_tool <file.dat>\n");
        return 2;
    }
    std::ifstream in(host_path(test_vst_path(kLibrary)), std::ios::binary);
    const std::vector<uint8_t> library{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (library.empty()) {
        std::printf("write: %s is not there\n", test_vst_path(kLibrary).c_str());
        return 1;
    }
    VstPatchOptions o;
    o.library = kLibrary;
    o.embed_plugins = false;
    o.embedded.push_back({kLibrary, library});
    return write_file(argv[1], write_vst_gain_patch(o)) ? 0 : 1;
}
