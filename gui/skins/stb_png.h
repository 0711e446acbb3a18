#pragma once
// The PNG decoder (stb_image, PNG only) behind one call: RGBA bytes, rows top
// to bottom. False when the stream is not a whole image or fails the walk
// over its chunks (png_chunks.h): chunks past its bytes, a side above 16384
// pixels, more than 2^26 pixels, or too little image data for them.
#include <cstddef>
#include <cstdint>
#include <vector>

bool stb_png_decode(const uint8_t* bytes, size_t size, int32_t& width, int32_t& height, std::vector<uint8_t>& rgba);
