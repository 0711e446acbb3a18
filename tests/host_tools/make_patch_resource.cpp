// Writes the test library's patch resource, scrambled, to the file named by
// its argument. Built for the build machine and run while cross builds are
// made.
#include <cstdio>

#include "tests/support/resource_patch.h"
#include "tests/support/resource_scrambler.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_patch_resource <output file>\n");
        return 2;
    }
    const std::vector<uint8_t> bytes = scrambled(resource_test_patch());
    FILE* f = std::fopen(argv[1], "wb");
    if (!f) return 1;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok ? 0 : 1;
}
