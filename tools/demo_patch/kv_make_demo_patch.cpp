// Writes the demo patch document: kv_make_demo_patch <out.dat>
#include <cstdio>
#include <exception>
#include <fstream>

#include "document/module_registry.h"
#include "tools/demo_patch/demo_patch.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kv_make_demo_patch <out.dat>\n");
        return 2;
    }
    try {
        const std::vector<uint8_t> bytes = demo_patch::write_document(GetModuleRegistry());
        std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::fprintf(stderr, "kv_make_demo_patch: can't write %s\n", argv[1]);
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kv_make_demo_patch: %s\n", e.what());
        return 1;
    }
    return 0;
}
