// Feeds arbitrary bytes to the fxp/fxb reader as a file. The first byte
// chooses a program file or a bank file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "tests/fuzz/fuzz_patch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool one_program = data[0] & 1;
    static const std::string path =
        "/tmp/kv_fuzz_fx_" + std::to_string(static_cast<long long>(getpid())) + ".fx";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
    fuzz::FuzzPatch patch;
    LoadFxFile(patch, one_program, path);
    std::remove(path.c_str());
    return 0;
}
