/*
 * Decodes a PNG image from memory and repacks its pixels into the skin's word layout. The file
 * variant only gathers the bytes and hands them to the memory variant.
 */
#include "gui/skins/png_reader.h"

#include <cstdio>

#include "common/paths.h"
#include "gui/skins/stb_png.h"

bool PngReadMemory(const uint8_t* bytes, size_t size, int32_t& width, int32_t& height,
                   std::vector<uint32_t>& pixels) {
    width = height = 0;
    pixels.clear();
    std::vector<uint8_t> rgba;
    int32_t w = 0, h = 0;
    if (!stb_png_decode(bytes, size, w, h, rgba)) return false;
    pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (size_t i = 0; i < pixels.size(); ++i) {
        const uint8_t* p = &rgba[4 * i];
        // Swaps red and blue and inverts alpha: the bytes 255, 0, 0, 255 (opaque red) become
        // 0x00FF0000.
        pixels[i] = static_cast<uint32_t>(p[2]) | (static_cast<uint32_t>(p[1]) << 8) |
                    (static_cast<uint32_t>(p[0]) << 16) | (static_cast<uint32_t>(255 - p[3]) << 24);
    }
    // The size is set only after decoding succeeded, so a failure leaves 0 by 0 and no pixels.
    width = w;
    height = h;
    return true;
}

bool PngReadFile(const std::string& path, int32_t& width, int32_t& height, std::vector<uint32_t>& pixels) {
    width = height = 0;
    pixels.clear();
    std::FILE* f = std::fopen(host_path(path).c_str(), "rb");
    if (!f) return false;
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
    return PngReadMemory(bytes.data(), bytes.size(), width, height, pixels);
}
