#pragma once
// PNG images decoded into skin pixels: one 32-bit word per pixel, rows top to
// bottom, blue in bits 0-7, green 8-15, red 16-23 and the transparency
// (255 minus alpha; 0 opaque) in 24-31. Grey images are widened to RGB.
// Each side is at most 16384 pixels; the decoder reads only the bytes given.
#include <cstdint>
#include <string>
#include <vector>

// False (outputs emptied) when the bytes are not a whole PNG image.
bool PngReadMemory(const uint8_t* bytes, size_t size, int32_t& width, int32_t& height, std::vector<uint32_t>& pixels);
bool PngReadFile(const std::string& path, int32_t& width, int32_t& height, std::vector<uint32_t>& pixels);
