#pragma once
// PNG files for the tests, written with stb_image_write.
#include <cstdint>
#include <vector>

std::vector<uint8_t> png_encode_rgba(int32_t width, int32_t height, const std::vector<uint8_t>& rgba);
