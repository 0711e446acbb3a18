// Feeds arbitrary bytes to the program chunk reader of a small patch. The
// first byte chooses one program or the bank and the current program; the
// patch is written out again after every chunk.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/fuzz_patch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    fuzz::FuzzPatch patch;
    patch.set_current(data[0] >> 1);
    const bool one_program = data[0] & 1;
    LoadProgramChunk(patch, data + 1, size - 1, one_program);
    MakeProgramChunk(patch, one_program);
    return 0;
}
