/*
 * Cuts a context's clip box to the tile in logical coordinates: with the viewport at 10,20 the
 * tile spans -10,-20 to 118,108.
 */
#include "gui/paint_tile_access.h"

#include "platform/dc.h"
#include "platform/paint_tile.h"

bool tile_target(CDC& dc, TileTarget& out) {
    out = {};
    uint32_t* pixels = dc.TilePixels();
    if (!pixels) return false;
    const KvPoint v = dc.GetViewportOrg();
    const KvRect tile{-v.x, -v.y, PaintTile::kSize - v.x, PaintTile::kSize - v.y};
    const KvRect clip = rect_intersect(dc.GetClipBox(), tile);
    if (clip.IsEmpty()) return false;
    out.pixels = pixels;
    out.vx = v.x;
    out.vy = v.y;
    out.clip = clip;
    return true;
}
