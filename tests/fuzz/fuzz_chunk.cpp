// Feeds arbitrary bytes to the program chunk reader. The first byte
// chooses: bit 0 one program or the bank, bits 1 to 6 the current program,
// bit 7 the control patch of the plug-in tests instead of the small patch.
// A chunk is applied whole or not at all: after a refused one the patch
// gives back the chunks it gave before.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tests/fuzz/fuzz_patch.h"

namespace {

template <class Patch>
bool load_whole_or_nothing(Patch& patch, const uint8_t* data, size_t size, bool one_program) {
    const std::vector<uint8_t> bank = MakeProgramChunk(patch, false);
    const std::vector<uint8_t> one = MakeProgramChunk(patch, true);
    const bool applied = LoadProgramChunk(patch, data, size, one_program);
    if (!applied && (MakeProgramChunk(patch, false) != bank || MakeProgramChunk(patch, true) != one))
        __builtin_trap();
    MakeProgramChunk(patch, one_program);
    return applied;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool one_program = data[0] & 1;
    const int32_t current = (data[0] >> 1) & 0x3F;
    if (data[0] & 0x80) {
        static fuzz::StoredPatch stored;
        CContainer* patch = stored.patch();
        if (!patch) __builtin_trap();
        static const std::vector<uint8_t> saved = MakeProgramChunk(*patch, false);
        patch->SetCurrentProgram(current);
        // What a chunk changed is put back for the next input.
        if (load_whole_or_nothing(*patch, data + 1, size - 1, one_program) || current != 0)
            LoadProgramChunk(*patch, saved.data(), saved.size(), false);
        return 0;
    }
    fuzz::FuzzPatch patch;
    patch.set_current(current);
    load_whole_or_nothing(patch, data + 1, size - 1, one_program);
    return 0;
}
