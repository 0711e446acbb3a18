#include "gui/skins/stb_png.h"

#include <climits>
#include <cstring>

#include "gui/skins/png_chunks.h"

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

bool stb_png_decode(const uint8_t* bytes, size_t size, int32_t& width, int32_t& height, std::vector<uint8_t>& rgba) {
    width = height = 0;
    rgba.clear();
    if (!bytes || size == 0 || size > static_cast<size_t>(INT_MAX)) return false;
    // The chunks first: no decoding of a stream whose chunks run past its
    // bytes, of a picture larger than a skin can use, or of more pixels
    // than its image data can hold.
    PngHeader header;
    if (!png_stream_fits(bytes, size, header)) return false;
    int w = 0, h = 0, channels = 0;
    stbi_uc* data = stbi_load_from_memory(bytes, static_cast<int>(size), &w, &h, &channels, 4);
    if (!data) return false;
    if (w != header.width || h != header.height) {
        stbi_image_free(data);
        return false;
    }
    rgba.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(data);
    width = w;
    height = h;
    return true;
}
