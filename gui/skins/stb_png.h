#pragma once
// The PNG decoder (stb_image, PNG only) behind one call: RGBA bytes, rows top
// to bottom. False when the stream is not a whole image, a side exceeds
// 16384 pixels or the picture holds more than 2^26 pixels.
#include <cstddef>
#include <cstdint>
#include <vector>

bool stb_png_decode(const uint8_t* bytes, size_t size, int32_t& width, int32_t& height, std::vector<uint8_t>& rgba);
