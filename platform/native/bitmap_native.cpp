#include <cstdio>

#include "platform/bitmap_file.h"
#include "platform/gdi_bitmap.h"
#include "platform/plugin_module.h"
#include "platform/system_colours.h"

bool load_bitmap_file(const std::string& path, BitmapPixels& out) {
    out = {};
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
    return read_bmp_bytes(bytes.data(), bytes.size(), out);
}

namespace {
class NativeGdiBitmap : public GdiBitmap {
public:
    NativeGdiBitmap(int32_t w, int32_t h, std::vector<uint32_t> p) : GdiBitmap(w, h, std::move(p)) {}
    void* handle() const override { return const_cast<NativeGdiBitmap*>(this); }
};
}  // namespace

std::unique_ptr<GdiBitmap> GdiBitmap::Create(int32_t width, int32_t height, const std::vector<uint32_t>& rgb) {
    if (width <= 0 || height <= 0 || rgb.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
        return nullptr;
    return std::make_unique<NativeGdiBitmap>(width, height, rgb);
}

// The colour table's four button colours become the system's (the picture's
// other colours stay).
std::unique_ptr<GdiBitmap> GdiBitmap::LoadMappedResource(int32_t id) {
    const auto bytes = plugin_module().ResourceBytes(id, kBitmapResourceType);
    BitmapPixels picture;
    if (!bytes || !read_dib_bytes(bytes->data(), bytes->size(), picture)) return nullptr;
    const struct {
        uint32_t from;
        int to;
    } map[] = {{0x000000u, KV_COLOR_BTNTEXT},
               {0x808080u, KV_COLOR_BTNSHADOW},
               {0xC0C0C0u, KV_COLOR_BTNFACE},
               {0xFFFFFFu, KV_COLOR_BTNHIGHLIGHT}};
    for (uint32_t& p : picture.pixels)
        for (const auto& m : map)
            if (p == m.from) {
                p = swap_red_blue(system_colour(m.to));
                break;
            }
    return Create(picture.width, picture.height, picture.pixels);
}
