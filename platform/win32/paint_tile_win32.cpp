#include <windows.h>

#include <mutex>

#include "platform/paint_tile.h"
#include "platform/win32/gdi_dc.h"

namespace {
std::recursive_mutex& tile_lock() {
    static std::recursive_mutex lock;
    return lock;
}
int g_refs = 0;
HBITMAP g_bitmap = nullptr;
HPALETTE g_palette = nullptr;
uint32_t* g_pixels = nullptr;

void make_tile() {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = PaintTile::kSize;
    info.bmiHeader.biHeight = PaintTile::kSize;  // bottom-up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    g_bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    g_pixels = g_bitmap ? static_cast<uint32_t*>(bits) : nullptr;
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    g_palette = CreateHalftonePalette(mem);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
}

void free_tile() {
    if (g_bitmap) DeleteObject(g_bitmap);
    if (g_palette) DeleteObject(g_palette);
    g_bitmap = nullptr;
    g_palette = nullptr;
    g_pixels = nullptr;
}
}  // namespace

PaintTile::Hold::Hold() { tile_lock().lock(); }
PaintTile::Hold::~Hold() { tile_lock().unlock(); }

void PaintTile::AddRef() {
    Hold hold;
    if (g_refs++ == 0) make_tile();
}

void PaintTile::Release() {
    Hold hold;
    if (g_refs <= 0) return;
    if (--g_refs == 0) free_tile();
}

int PaintTile::RefCount() {
    Hold hold;
    return g_refs;
}
uint32_t* PaintTile::Pixels() { return g_pixels; }
void* PaintTile::Palette() { return g_palette; }
void* PaintTile::Bitmap() { return g_bitmap; }

std::unique_ptr<CDC> PaintTile::MakeDC() {
    if (!g_bitmap) return nullptr;
    return std::make_unique<GdiMemoryDC>(g_bitmap);
}
