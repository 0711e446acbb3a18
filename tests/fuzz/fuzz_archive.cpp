// Feeds arbitrary bytes to the archive reader: a run of object references of
// any registered class, or a run of texts and counts.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "document/archive/archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    MemorySource src(data + 1, size - 1);
    CArchive ar(src);
    try {
        if (data[0] & 1) {
            for (int i = 0; i < 64; ++i) {
                ar.ReadString();
                ar.ReadCount();
            }
        } else {
            for (int i = 0; i < 64 && ar.BytesRemaining() > 0; ++i) {
                bool created = false;
                CObject* o = ar.ReadObject(nullptr, &created);
                if (created) delete o;
            }
        }
    } catch (const CArchiveException&) {
    }
    return 0;
}
