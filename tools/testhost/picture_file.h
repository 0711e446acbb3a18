#pragma once
// A picture (0x00RRGGBB words, rows top to bottom) written as a PNG file.
#include <cstdint>
#include <string>
#include <vector>

bool write_picture_png(const std::string& path, int width, int height, const std::vector<uint32_t>& rgb);
