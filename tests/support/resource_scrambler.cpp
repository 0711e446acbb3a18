#include "tests/support/resource_scrambler.h"

#include "document/patch_source.h"

void scramble_resource(std::vector<uint8_t>& bytes) {
    for (size_t pos = 0; pos < bytes.size();) {
        const uint8_t stored = static_cast<uint8_t>(bytes[pos] ^ kPatchScrambleKey);
        bytes[pos] = stored;
        pos += (stored & 1u) ? 3 : 1;
    }
}

std::vector<uint8_t> scrambled(std::vector<uint8_t> bytes) {
    scramble_resource(bytes);
    return bytes;
}
