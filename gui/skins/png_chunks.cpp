#include "gui/skins/png_chunks.h"

#include <cstring>

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

uint32_t be32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           p[3];
}

bool is_type(const uint8_t* p, const char* name) { return std::memcmp(p, name, 4) == 0; }

// Samples per pixel of a colour type; 0 for a type PNG does not define.
int samples_per_pixel(uint8_t colour_type) {
    switch (colour_type) {
        case 0: return 1;  // grey
        case 2: return 3;  // RGB
        case 3: return 1;  // palette index
        case 4: return 2;  // grey and alpha
        case 6: return 4;  // RGBA
        default: return 0;
    }
}

bool read_header(const uint8_t* data, uint32_t length, PngHeader& out) {
    if (length != 13) return false;
    const uint32_t w = be32(data), h = be32(data + 4);
    if (w == 0 || h == 0 || w > static_cast<uint32_t>(kMaxPngSide) || h > static_cast<uint32_t>(kMaxPngSide))
        return false;
    if (static_cast<int64_t>(w) * h > kMaxPngPixels) return false;
    out.width = static_cast<int32_t>(w);
    out.height = static_cast<int32_t>(h);
    out.bit_depth = data[8];
    out.colour_type = data[9];
    return samples_per_pixel(out.colour_type) > 0 && out.bit_depth > 0 && out.bit_depth <= 16;
}

// The image data must inflate to at least every pixel's bits (filter bytes
// and interlacing only add to that).
bool data_can_fill(const PngHeader& h) {
    const uint64_t bits = static_cast<uint64_t>(h.width) * static_cast<uint64_t>(h.height) *
                          static_cast<uint64_t>(samples_per_pixel(h.colour_type)) * h.bit_depth;
    return h.image_data_bytes > 0 && bits / 8 <= h.image_data_bytes * kMaxInflateRatio;
}

}  // namespace

bool png_stream_fits(const uint8_t* bytes, size_t size, PngHeader& out) {
    out = PngHeader{};
    if (!bytes || size < sizeof kSignature || std::memcmp(bytes, kSignature, sizeof kSignature) != 0) return false;
    bool have_header = false;
    size_t at = sizeof kSignature;
    for (;;) {
        // Length and type; the walk ends at IEND, whose data and check
        // word the decoder never needs.
        if (size - at < 8) return false;
        const uint32_t length = be32(bytes + at);
        const uint8_t* type = bytes + at + 4;
        at += 8;
        if (is_type(type, "IEND")) return have_header && data_can_fill(out);
        // The data and its check word.
        if (length > size - at || size - at - length < 4) return false;
        if (is_type(type, "IHDR")) {
            if (have_header || !read_header(bytes + at, length, out)) return false;
            have_header = true;
        } else if (is_type(type, "IDAT")) {
            if (!have_header) return false;
            out.image_data_bytes += length;
        }
        at += static_cast<size_t>(length) + 4;
    }
}
