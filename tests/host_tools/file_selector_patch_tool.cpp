// The file-selector patches through the plug-in library:
//   file_selector_patch_tool <file.dat>
//       the gain patch on our file-selector plug-in, which the patch
//       carries (read from vst_plugins beside this program)
//   file_selector_patch_tool <file.dat> load
//       the same on our plug-in that asks for a file as its bank chunk is
//       set (the chunk stored in the patch, so the request comes as the
//       patch loads), as it resumes, processes and idles; with a skin for
//       the editor
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/paths.h"
#include "tests/support/vst_patch.h"

namespace {

constexpr const char* kLibrary = "test_vst_file_selector.dll";
constexpr const char* kLoadLibrary = "test_vst_file_selector_load.dll";

bool write_file(const char* path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// The bank chunk of our chunk plug-ins (4 programs, 2 parameters): the
// values of every program, then their 24-byte names, then a word each.
std::vector<uint8_t> gain_bank_chunk(float gain) {
    constexpr int kPrograms = 4;
    std::vector<uint8_t> chunk;
    for (int p = 0; p < kPrograms; ++p)
        for (const float v : {gain, 0.5f}) {
            uint8_t bytes[sizeof v];
            std::memcpy(bytes, &v, sizeof v);
            chunk.insert(chunk.end(), bytes, bytes + sizeof v);
        }
    for (int p = 0; p < kPrograms; ++p) {
        char name[24] = {};
        std::snprintf(name, sizeof name, "Stored %d", p);
        chunk.insert(chunk.end(), name, name + sizeof name);
    }
    chunk.insert(chunk.end(), kPrograms * sizeof(int32_t), 0);
    return chunk;
}

}  // namespace

int main(int argc, char** argv) {
    const bool load = argc == 3 && std::strcmp(argv[2], "load") == 0;
    if (argc != 2 && !load) {
        std::printf("usage: file_selector_patch_tool <file.dat> [load]\n");
        return 2;
    }
    const char* library_name = load ? kLoadLibrary : kLibrary;
    std::ifstream in(host_path(test_vst_path(library_name)), std::ios::binary);
    const std::vector<uint8_t> library{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (library.empty()) {
        std::printf("write: %s is not there\n", test_vst_path(library_name).c_str());
        return 1;
    }
    VstPatchOptions o;
    o.library = library_name;
    o.embed_plugins = false;
    o.embedded.push_back({library_name, library});
    VstStateFields state = gain_plugin_state(library_name, o.gain);
    if (load) {
        state.chunk_flag = 1;
        state.bank_chunk = gain_bank_chunk(o.gain);
        o.state = &state;
        // Its idle comes with the editor's in the JUCE host.
        o.skin = true;
    }
    return write_file(argv[1], write_vst_gain_patch(o)) ? 0 : 1;
}
