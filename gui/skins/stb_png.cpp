#include "gui/skins/stb_png.h"

#include <climits>
#include <cstring>

#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 16384
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace {
// 64 M pixels (256 MB decoded) at most.
constexpr int64_t kMaxPngPixels = int64_t{1} << 26;
}  // namespace

bool stb_png_decode(const uint8_t* bytes, size_t size, int32_t& width, int32_t& height, std::vector<uint8_t>& rgba) {
    width = height = 0;
    rgba.clear();
    if (!bytes || size == 0 || size > static_cast<size_t>(INT_MAX)) return false;
    int w = 0, h = 0, channels = 0;
    // The header first: no decoding of pictures larger than a skin can use.
    if (!stbi_info_from_memory(bytes, static_cast<int>(size), &w, &h, &channels)) return false;
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384 || static_cast<int64_t>(w) * h > kMaxPngPixels) return false;
    stbi_uc* data = stbi_load_from_memory(bytes, static_cast<int>(size), &w, &h, &channels, 4);
    if (!data) return false;
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) {
        stbi_image_free(data);
        return false;
    }
    rgba.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(data);
    width = w;
    height = h;
    return true;
}
