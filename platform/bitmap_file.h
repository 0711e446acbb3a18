#pragma once
// Bitmap (".bmp") files read into 32-bit pixels: rows top to bottom, words
// 0x00RRGGBB. The system's loader on Windows, a small reader of our own
// elsewhere. Sizes are checked: each side at most kMaxBitmapSide.
#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t kMaxBitmapSide = 16384;

struct BitmapPixels {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int32_t x, int32_t y) const {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
};

// False when the file cannot be opened or is not a bitmap this loader takes.
bool load_bitmap_file(const std::string& path, BitmapPixels& out);
// The portable reader (used natively; tests run it on every platform).
bool read_bmp_bytes(const uint8_t* bytes, size_t size, BitmapPixels& out);
// A bitmap resource: the same picture without the file's 14-byte header
// (its info header, palette and rows).
bool read_dib_bytes(const uint8_t* bytes, size_t size, BitmapPixels& out);

// The bytes a file's header is read from: its file and largest info header.
constexpr size_t kBmpHeadBytes = 14 + 124;
// Whether a ".bmp" file's header claims no more pixels than the file can
// hold, checked before the system's loader makes the picture: uncompressed
// rows must all be stored; a run-length picture takes at least two bytes
// per row and per 255 pixels. `head` holds the file's first bytes (up to
// kBmpHeadBytes), `file_size` the length of the whole file.
bool bmp_size_justified(const uint8_t* head, size_t head_size, uint64_t file_size);
