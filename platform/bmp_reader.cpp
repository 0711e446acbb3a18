// The portable reader of ".bmp" files: uncompressed 1, 4, 8, 24 and 32 bits
// per pixel (bitfields with the usual masks taken as 32-bit BGRA), bottom-up
// or top-down. Every size is checked before anything is allocated or read.
#include <cstring>

#include "platform/bitmap_file.h"

namespace {

uint32_t u32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

int32_t i32(const uint8_t* p) { return static_cast<int32_t>(u32(p)); }

}  // namespace

bool bmp_size_justified(const uint8_t* head, size_t head_size, uint64_t file_size) {
    if (!head || head_size < 26 || head[0] != 'B' || head[1] != 'M') return false;
    const uint32_t header_size = u32(head + 14);
    int64_t width = 0, height = 0;
    uint32_t bpp = 0, compression = 0;
    if (header_size == 12) {  // the old core header: 16-bit sides, never compressed
        width = u16(head + 18);
        height = u16(head + 20);
        bpp = u16(head + 24);
    } else if (header_size >= 16 && head_size >= 30) {
        width = i32(head + 18);
        height = i32(head + 22);
        bpp = u16(head + 28);
        if (header_size >= 20 && head_size >= 34) compression = u32(head + 30);
    } else {
        return false;
    }
    if (height < 0) height = -height;  // top-down rows
    if (width <= 0 || height <= 0 || width > kMaxBitmapSide || height > kMaxBitmapSide) return false;
    if (14ull + header_size > file_size) return false;
    const uint64_t data_bytes = file_size - 14 - header_size;
    // Bit fields are plain rows (in the 64-byte header of the other family
    // the same numbers mean compression).
    const bool rows = compression == 0 || ((compression == 3 || compression == 6) && header_size != 64);
    if (rows) {
        const uint64_t bits = bpp == 0 || bpp > 32 ? 32 : bpp;
        const uint64_t stride = ((static_cast<uint64_t>(width) * bits + 31) / 32) * 4;
        return stride * static_cast<uint64_t>(height) <= data_bytes;
    }
    const uint64_t per_code = static_cast<uint64_t>(width > 255 ? width : 255);
    return static_cast<uint64_t>(width) * static_cast<uint64_t>(height) <= (data_bytes / 2 + 1) * per_code;
}

bool read_bmp_bytes(const uint8_t* bytes, size_t size, BitmapPixels& out) {
    out = {};
    if (!bytes || size < 54 || bytes[0] != 'B' || bytes[1] != 'M') return false;
    const uint32_t data_offset = u32(bytes + 10);
    const uint32_t header_size = u32(bytes + 14);
    if (header_size < 40 || 14ull + header_size > size) return false;
    const int32_t width = static_cast<int32_t>(u32(bytes + 18));
    const int32_t raw_height = static_cast<int32_t>(u32(bytes + 22));
    const uint16_t bpp = u16(bytes + 28);
    const uint32_t compression = u32(bytes + 30);
    uint32_t colours_used = u32(bytes + 46);
    if (raw_height == INT32_MIN) return false;
    const bool top_down = raw_height < 0;
    const int32_t height = top_down ? -raw_height : raw_height;
    if (width <= 0 || height <= 0 || width > kMaxBitmapSide || height > kMaxBitmapSide) return false;
    if (compression != 0 && !(compression == 3 && bpp == 32)) return false;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return false;

    uint32_t palette[256] = {};
    if (bpp <= 8) {
        const uint32_t max_colours = 1u << bpp;
        if (colours_used == 0 || colours_used > max_colours) colours_used = max_colours;
        const uint64_t palette_at = 14ull + header_size;
        if (palette_at + 4ull * colours_used > size) return false;
        for (uint32_t i = 0; i < colours_used; ++i) palette[i] = u32(bytes + palette_at + 4 * i) & 0xFFFFFFu;
    }
    const uint64_t stride = ((static_cast<uint64_t>(width) * bpp + 31) / 32) * 4;
    if (data_offset > size || stride * static_cast<uint64_t>(height) > size - data_offset) return false;

    out.width = width;
    out.height = height;
    out.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    for (int32_t y = 0; y < height; ++y) {
        const int32_t stored_row = top_down ? y : height - 1 - y;
        const uint8_t* row = bytes + data_offset + stride * static_cast<uint64_t>(stored_row);
        uint32_t* dst = out.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int32_t x = 0; x < width; ++x) {
            uint32_t c = 0;
            switch (bpp) {
                case 32: c = u32(row + 4 * x) & 0xFFFFFFu; break;
                case 24: c = row[3 * x] | (row[3 * x + 1] << 8) | (row[3 * x + 2] << 16); break;
                case 8: c = palette[row[x]]; break;
                case 4: c = palette[(row[x / 2] >> ((x & 1) ? 0 : 4)) & 0xF]; break;
                case 1: c = palette[(row[x / 8] >> (7 - (x & 7))) & 1]; break;
            }
            dst[x] = c;
        }
    }
    return true;
}

bool read_dib_bytes(const uint8_t* bytes, size_t size, BitmapPixels& out) {
    out = {};
    if (!bytes || size < 40) return false;
    const uint32_t header_size = u32(bytes);
    const uint16_t bpp = u16(bytes + 14);
    const uint32_t compression = u32(bytes + 16);
    const uint32_t colours_used = u32(bytes + 32);
    if (header_size < 40 || header_size > size) return false;
    // The rows follow the header, the bit masks of a 40-byte header with bit
    // fields, and the palette.
    uint64_t offset = 14ull + header_size;
    if (compression == 3 && header_size == 40) offset += 12;
    if (bpp <= 8) {
        const uint32_t max_colours = 1u << bpp;
        offset += 4ull * (colours_used == 0 || colours_used > max_colours ? max_colours : colours_used);
    }
    if (offset > 14ull + size) return false;
    std::vector<uint8_t> file(14 + size);
    file[0] = 'B';
    file[1] = 'M';
    const uint64_t file_size = file.size();
    for (int i = 0; i < 4; ++i) {
        file[2 + i] = static_cast<uint8_t>(file_size >> (8 * i));
        file[10 + i] = static_cast<uint8_t>(offset >> (8 * i));
    }
    std::memcpy(file.data() + 14, bytes, size);
    return read_bmp_bytes(file.data(), file.size(), out);
}
