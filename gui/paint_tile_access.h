#pragma once
// Direct writes into the paint tile. A context qualifies only when it draws
// into the tile; the clip box is then cut to the tile, so no write can land
// outside its 128 x 128 words whatever the caller's viewport and clip.
#include <cstdint>

#include "common/geometry.h"

class CDC;

struct TileTarget {
    uint32_t* pixels = nullptr;
    int32_t vx = 0, vy = 0;  // viewport origin
    KvRect clip;             // logical, inside the tile
    // The word of logical point (x, y); (x, y) must lie in `clip`.
    uint32_t* row(int32_t y) const { return pixels + static_cast<size_t>(127 - vy - y) * 128u + static_cast<size_t>(vx); }
};

// False when the context does not draw into the tile or nothing of its clip
// box lies on the tile.
bool tile_target(CDC& dc, TileTarget& out);
