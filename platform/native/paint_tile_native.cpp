#include <mutex>
#include <vector>

#include "platform/paint_tile.h"
#include "platform/software_dc.h"

namespace {
std::recursive_mutex& tile_lock() {
    static std::recursive_mutex lock;
    return lock;
}
int g_refs = 0;
std::vector<uint32_t>* g_pixels = nullptr;
}  // namespace

PaintTile::Hold::Hold() { tile_lock().lock(); }
PaintTile::Hold::~Hold() { tile_lock().unlock(); }

void PaintTile::AddRef() {
    Hold hold;
    if (g_refs++ == 0) g_pixels = new std::vector<uint32_t>(static_cast<size_t>(kSize) * kSize, 0);
}

void PaintTile::Release() {
    Hold hold;
    if (g_refs <= 0) return;
    if (--g_refs == 0) {
        delete g_pixels;
        g_pixels = nullptr;
    }
}

int PaintTile::RefCount() {
    Hold hold;
    return g_refs;
}
uint32_t* PaintTile::Pixels() { return g_pixels ? g_pixels->data() : nullptr; }
void* PaintTile::Palette() { return nullptr; }
void* PaintTile::Bitmap() { return nullptr; }

std::unique_ptr<CDC> PaintTile::MakeDC() {
    if (!g_pixels) return nullptr;
    return std::make_unique<SoftwareDC>(g_pixels->data(), kSize, kSize, true);
}
