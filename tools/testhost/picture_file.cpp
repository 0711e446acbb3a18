/*
 * Checks the size, unpacks each word into red, green and blue bytes, and hands the rows to
 * stb_image_write.
 */
#include "tools/testhost/picture_file.h"

#include "tools/writers/stb_image_write_static.h"

bool write_picture_png(const std::string& path, int width, int height, const std::vector<uint32_t>& rgb) {
    // Both factors are widened before multiplying, so a large picture can't overflow int here.
    if (width <= 0 || height <= 0 || rgb.size() < static_cast<size_t>(width) * static_cast<size_t>(height)) return false;
    std::vector<uint8_t> bytes;
    bytes.reserve(rgb.size() * 3);
    for (uint32_t p : rgb) {
        bytes.push_back(static_cast<uint8_t>(p >> 16));
        bytes.push_back(static_cast<uint8_t>(p >> 8));
        bytes.push_back(static_cast<uint8_t>(p));
    }
    return stbi_write_png(path.c_str(), width, height, 3, bytes.data(), width * 3) != 0;
}
