// Feeds arbitrary bytes to the RIFF walker as a memory image. The first
// byte chooses where the image starts (0 to 15 bytes in) and whether the
// wanted chunks are copied or only counted.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "common/cfile.h"
#include "modules/files/riff_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t at = data[0] & 15u;
    const bool copy = (data[0] & 16u) != 0;
    CMemFile file(data + 1, size - 1);
    file.Seek(static_cast<int64_t>(at), CFile::begin);
    void* blocks[4] = {};
    int32_t counts[4] = {-1, -1, -1, -1};
    int32_t offsets[4] = {-1, -1, -1, -1};
    CRiffFile riff;
    const char* wanted[4][2] = {{"WAVE", "fmt "}, {"WAVE", "data"}, {"sdta", "smpl"}, {"pdta", "phdr"}};
    const int32_t records[4] = {2, 1, 2, 38};
    for (int i = 0; i < 4; ++i)
        riff.add_match(riff_match("f", wanted[i][0], wanted[i][1], copy ? &blocks[i] : nullptr, &counts[i],
                                  records[i], &offsets[i]));
    int32_t form = 0;
    if (riff.riff_open_cfile(file, &form) == 0) riff.riff_read_chunks();
    // A copied block holds exactly its count of records (touch every byte).
    unsigned sum = 0;
    for (int i = 0; i < 4; ++i) {
        if (!blocks[i]) continue;
        const auto* p = static_cast<const uint8_t*>(blocks[i]);
        for (int32_t k = 0; k < counts[i] * records[i]; ++k) sum += p[k];
        std::free(blocks[i]);
    }
    return sum == 0xFFFFFFFFu ? 1 : 0;
}
