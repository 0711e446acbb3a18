// Feeds arbitrary bytes to the archive reader: a run of object references of
// any registered class (module documents, pins and wires among them), a run
// of texts and counts, or a skin block (images as PNG streams, or raw pixels
// when bit 2 of the mode is set) read by a skin manager of its own.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "document/archive/archive.h"
#include "document/load_version.h"
#include "gui/skins/skin_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // Objects read are deleted after the archive: later references may
    // still lead to them while it reads.
    std::vector<std::unique_ptr<CObject>> read;
    MemorySource src(data + 1, size - 1);
    CArchive ar(src);
    try {
        if (data[0] & 2) {
            SkinManager skins;
            SkinManager::SetInstance(&skins);
            LoadVersionScope version((data[0] & 4) ? 94960 : 94994);
            try {
                skins.Serialize(ar);
            } catch (...) {
                SkinManager::SetInstance(nullptr);
                throw;
            }
            SkinManager::SetInstance(nullptr);
        } else if (data[0] & 1) {
            for (int i = 0; i < 64; ++i) {
                ar.ReadString();
                ar.ReadCount();
            }
        } else {
            for (int i = 0; i < 64 && ar.BytesRemaining() > 0; ++i) {
                bool created = false;
                CObject* o = ar.ReadObject(nullptr, &created);
                if (created) read.emplace_back(o);
            }
        }
    } catch (const CArchiveException&) {
    }
    return 0;
}
