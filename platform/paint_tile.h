#pragma once
// The paint tile: one 128 x 128, 32-bit, bottom-up pixel buffer per process
// (a DIB section with a halftone palette on Windows), shared by every
// window-backed visual. It exists while at least one holder has a reference.
// Pixel (x, y) of a context that has the tile selected, with viewport
// origin (vx, vy), is word (127 - vy - y) x 128 + vx + x. Windows of
// several instances are made, painted and destroyed on several threads:
// references change under a lock, and a painter holds the tile (Hold)
// while it paints through it.
#include <cstdint>
#include <memory>

class CDC;

class PaintTile {
public:
    static constexpr int32_t kSize = 128;

    // While it lives, no other thread paints through the tile, and the tile
    // is not freed.
    class Hold {
    public:
        Hold();
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
    };

    // The first reference makes the tile, the last one frees it.
    static void AddRef();
    static void Release();
    static int RefCount();
    // Null while there is no tile.
    static uint32_t* Pixels();
    // The halftone palette (null natively and while there is no tile).
    static void* Palette();
    // The native bitmap handle (null natively).
    static void* Bitmap();
    // A memory context compatible with the screen with the tile selected;
    // null while there is no tile.
    static std::unique_ptr<CDC> MakeDC();
};
