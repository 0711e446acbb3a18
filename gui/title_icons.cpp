/*
 * Holds two small character pictures and paints them, scaled, straight into the pixels of a paint
 * tile. An id selects a picture, a character in it selects a colour, and title_icon_pixel joins
 * both steps behind a range check. The drawing loop asks it once for each destination pixel left
 * after clipping.
 */
#include "gui/title_icons.h"

#include "gui/paint_tile_access.h"

namespace {

// 16 x 16 pictures: '.' transparent, 'k' black, 'w' white, 'g' grey, 'b'
// blue, 'r' red, 'y' yellow.
const char* const kContainer[16] = {
    "................", "................", ".kkkkkkkkkkkkkk.", ".kbbbbbbbbbbbbk.",
    ".kbbbbbbbbbbbbk.", ".kkkkkkkkkkkkkk.", ".kwwwwwwwwwwwwk.", ".kwkkkkwwkkkkwk.",
    ".kwkggkwwkggkwk.", ".kwkkkkwwkkkkwk.", ".kwwwwwwwwwwwwk.", ".kwwwwkkkkwwwwk.",
    ".kwwwwkggkwwwwk.", ".kwwwwkkkkwwwwk.", ".kkkkkkkkkkkkkk.", "................",
};
const char* const kMark[16] = {
    "................", "..rr........rr..", ".rrrr......rrrr.", "..rrrr....rrrr..",
    "...rrrr..rrrr...", "....rrrrrrrr....", ".....rrrrrr.....", "......rrrr......",
    "......rrrr......", ".....rrrrrr.....", "....rrrrrrrr....", "...rrrr..rrrr...",
    "..rrrr....rrrr..", ".rrrr......rrrr.", "..rr........rr..", "................",
};

const char* const* picture(int32_t id) {
    if (id == kContainerIcon) return kContainer;
    if (id == kMarkIcon) return kMark;
    return nullptr;
}

// The wider signed type leaves room for -1 as "transparent", which no 32-bit colour can equal.
int64_t colour_of(char c) {
    switch (c) {
        case 'k': return 0x000000;
        case 'w': return 0xFFFFFF;
        case 'g': return 0x808080;
        case 'b': return 0x2050C0;
        case 'r': return 0xD02020;
        case 'y': return 0xF0D020;
        default: return -1;
    }
}

}  // namespace

bool title_icon_exists(int32_t id) { return picture(id) != nullptr; }

int64_t title_icon_pixel(int32_t id, int32_t px, int32_t py) {
    const char* const* p = picture(id);
    if (!p || px < 0 || py < 0 || px >= 16 || py >= 16) return -1;
    return colour_of(p[py][px]);
}

void draw_title_icon(CDC& dc, int32_t id, int32_t x, int32_t y, int32_t size) {
    if (!title_icon_exists(id) || size <= 0) return;
    TileTarget t;
    if (!tile_target(dc, t)) return;
    // Clipping comes first because the loop writes to the rows directly. Source positions still
    // count from x and y, so a partly clipped icon shows the matching part of its picture.
    const KvRect dest = rect_intersect({x, y, x + size, y + size}, t.clip);
    for (int32_t ly = dest.top; ly < dest.bottom; ++ly) {
        uint32_t* row = t.row(ly);
        for (int32_t lx = dest.left; lx < dest.right; ++lx) {
            // Since lx - x stays below size, the index stays within 0 to 15. At size 32, offset 31
            // reads column 15; at size 8, offset 7 reads column 14 and every second column is
            // skipped.
            const int64_t c = title_icon_pixel(id, (lx - x) * 16 / size, (ly - y) * 16 / size);
            if (c >= 0) row[lx] = static_cast<uint32_t>(c);
        }
    }
}
