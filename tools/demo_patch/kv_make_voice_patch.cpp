// Writes the benchmark voice as a patch document:
//   kv_make_voice_patch <voices> filtered|plain <out.dat>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <string>

#include "document/module_registry.h"
#include "tools/demo_patch/voice_patch.h"

int main(int argc, char** argv) {
    const std::string kind = argc == 4 ? argv[2] : "";
    const int voices = argc == 4 ? std::atoi(argv[1]) : 0;
    if (voices < 1 || voices > 200 || (kind != "filtered" && kind != "plain")) {
        std::fprintf(stderr, "usage: kv_make_voice_patch <voices 1..200> filtered|plain <out.dat>\n");
        return 2;
    }
    try {
        demo_patch::VoicePatchOptions options;
        options.polyphony = voices;
        options.filtered = kind == "filtered";
        const std::vector<uint8_t> bytes = demo_patch::write_voice_patch(GetModuleRegistry(), options);
        std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::fprintf(stderr, "kv_make_voice_patch: can't write %s\n", argv[3]);
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kv_make_voice_patch: %s\n", e.what());
        return 1;
    }
    return 0;
}
