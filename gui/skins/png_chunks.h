#pragma once
// The walk over a PNG stream's chunks before it reaches the decoder: every
// chunk up to IEND must lie inside the bytes given, the header's picture
// must be within the skin's bounds (each side 1..16384 pixels, at most 2^26
// pixels), and the image data must be enough to inflate to that picture.
// So the decoder never allocates more than the stream's bytes can justify.
#include <cstddef>
#include <cstdint>

struct PngHeader {
    int32_t width = 0;
    int32_t height = 0;
    uint8_t bit_depth = 0;
    uint8_t colour_type = 0;
    uint64_t image_data_bytes = 0;  // the lengths of all IDAT chunks
};

constexpr int32_t kMaxPngSide = 16384;
constexpr int64_t kMaxPngPixels = int64_t{1} << 26;  // 256 MB decoded

// Bytes one compressed byte of image data can inflate to at most (a
// 258-byte match coded in two 1-bit codes).
constexpr uint64_t kMaxInflateRatio = 1032;

// True when the stream passes the walk; the header read goes to `out`.
bool png_stream_fits(const uint8_t* bytes, size_t size, PngHeader& out);
