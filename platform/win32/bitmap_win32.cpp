#include <windows.h>

#include <commctrl.h>

#include <cstdio>

#include "platform/bitmap_file.h"
#include "platform/gdi_bitmap.h"
#include "platform/gdi_objects.h"

namespace {
// The system's loader makes the whole picture the header claims: the claim
// is checked against the file first.
bool header_fits_file(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    uint8_t head[kBmpHeadBytes];
    const size_t got = std::fread(head, 1, sizeof head, f);
    const bool sized = _fseeki64(f, 0, SEEK_END) == 0;
    const long long length = sized ? _ftelli64(f) : -1;
    std::fclose(f);
    return length > 0 && bmp_size_justified(head, got, static_cast<uint64_t>(length));
}
}  // namespace

bool load_bitmap_file(const std::string& path, BitmapPixels& out) {
    out = {};
    if (!header_fits_file(path)) return false;
    auto* bitmap = static_cast<HBITMAP>(
        LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    if (!bitmap) return false;
    BITMAP info{};
    bool ok = GetObjectA(bitmap, sizeof info, &info) != 0 && info.bmWidth > 0 && info.bmHeight > 0 &&
              info.bmWidth <= kMaxBitmapSide && info.bmHeight <= kMaxBitmapSide;
    if (ok) {
        BITMAPINFO header{};
        header.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        header.bmiHeader.biWidth = info.bmWidth;
        header.bmiHeader.biHeight = -info.bmHeight;  // top-down rows
        header.bmiHeader.biPlanes = 1;
        header.bmiHeader.biBitCount = 32;
        header.bmiHeader.biCompression = BI_RGB;
        out.width = info.bmWidth;
        out.height = info.bmHeight;
        out.pixels.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), 0);
        HDC screen = GetDC(nullptr);
        ok = GetDIBits(screen, bitmap, 0, static_cast<UINT>(out.height), out.pixels.data(), &header, DIB_RGB_COLORS) ==
             out.height;
        ReleaseDC(nullptr, screen);
        for (uint32_t& p : out.pixels) p &= 0xFFFFFFu;
    }
    DeleteObject(bitmap);
    if (!ok) out = {};
    return ok;
}

namespace {
class Win32GdiBitmap : public GdiBitmap {
public:
    Win32GdiBitmap(HBITMAP b, int32_t w, int32_t h, std::vector<uint32_t> p) : GdiBitmap(w, h, std::move(p)), bitmap_(b) {
        gdi_object_created();
    }
    ~Win32GdiBitmap() override {
        DeleteObject(bitmap_);
        gdi_object_deleted();
    }
    void* handle() const override { return bitmap_; }

private:
    HBITMAP bitmap_;
};
}  // namespace

std::unique_ptr<GdiBitmap> GdiBitmap::Create(int32_t width, int32_t height, const std::vector<uint32_t>& rgb) {
    if (width <= 0 || height <= 0 || rgb.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
        return nullptr;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap) return nullptr;
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~static_cast<size_t>(3);
    auto* row = static_cast<uint8_t*>(bits);
    for (int32_t y = 0; y < height; ++y, row += stride)
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t c = rgb[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
            row[3 * x] = static_cast<uint8_t>(c);
            row[3 * x + 1] = static_cast<uint8_t>(c >> 8);
            row[3 * x + 2] = static_cast<uint8_t>(c >> 16);
        }
    GdiFlush();
    return std::make_unique<Win32GdiBitmap>(bitmap, width, height, rgb);
}

namespace {
// The library that holds this code (its resources).
HINSTANCE resource_module() {
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&resource_module), &module);
    return module;
}
}  // namespace

std::unique_ptr<GdiBitmap> GdiBitmap::LoadMappedResource(int32_t id) {
    HINSTANCE module = resource_module();
    if (!module || !FindResourceA(module, MAKEINTRESOURCEA(id), RT_BITMAP)) return nullptr;
    HBITMAP bitmap = CreateMappedBitmap(module, id, 0, nullptr, 0);
    if (!bitmap) return nullptr;
    // The pixels too, for the software surface.
    BITMAP info{};
    bool ok = GetObjectA(bitmap, sizeof info, &info) != 0 && info.bmWidth > 0 && info.bmHeight > 0 &&
              info.bmWidth <= kMaxBitmapSide && info.bmHeight <= kMaxBitmapSide;
    std::vector<uint32_t> pixels;
    if (ok) {
        BITMAPINFO header{};
        header.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        header.bmiHeader.biWidth = info.bmWidth;
        header.bmiHeader.biHeight = -info.bmHeight;  // top-down rows
        header.bmiHeader.biPlanes = 1;
        header.bmiHeader.biBitCount = 32;
        header.bmiHeader.biCompression = BI_RGB;
        pixels.assign(static_cast<size_t>(info.bmWidth) * static_cast<size_t>(info.bmHeight), 0);
        HDC screen = GetDC(nullptr);
        ok = GetDIBits(screen, bitmap, 0, static_cast<UINT>(info.bmHeight), pixels.data(), &header, DIB_RGB_COLORS) ==
             info.bmHeight;
        ReleaseDC(nullptr, screen);
        for (uint32_t& p : pixels) p &= 0xFFFFFFu;
    }
    if (!ok) {
        DeleteObject(bitmap);
        return nullptr;
    }
    return std::make_unique<Win32GdiBitmap>(bitmap, info.bmWidth, info.bmHeight, std::move(pixels));
}
