#pragma once
// A device context: the drawing calls the panel uses, in logical
// coordinates (device = logical + viewport origin), limited by a clip box.
// Implemented over GDI on Windows and by a software surface over a pixel
// buffer everywhere (see software_dc.h).
#include <cstdint>
#include <string>

#include "common/geometry.h"

enum : int { KV_TRANSPARENT = 1, KV_OPAQUE = 2 };

class GdiBitmap;

class CDC {
public:
    virtual ~CDC() = default;

    virtual KvPoint GetViewportOrg() = 0;
    // Returns the previous origin.
    virtual KvPoint SetViewportOrg(KvPoint origin) = 0;
    KvPoint OffsetViewportOrg(int32_t dx, int32_t dy) {
        const KvPoint old = GetViewportOrg();
        SetViewportOrg({old.x + dx, old.y + dy});
        return old;
    }

    // Bounding box of the clip region, logical; empty when nothing is visible.
    virtual KvRect GetClipBox() = 0;
    virtual bool RectVisible(const KvRect& logical) = 0;
    // The clip region becomes the whole surface.
    virtual void ResetClip() = 0;
    virtual void IntersectClipRect(const KvRect& logical) = 0;

    virtual int GetBitsPerPixel() = 0;
    // Palettes matter only below 16 bits per pixel. Returns the previous one.
    virtual void* SelectPalette(void* palette, bool force_background) { return nullptr; }
    virtual void RealizePalette() {}

    // A source copy of cx x cy pixels from `source` at logical (x, y) to
    // logical (x, y) here. Both must be of the same kind (a software surface
    // also copies from any context that draws into the paint tile);
    // otherwise nothing.
    virtual void CopyFrom(CDC& source, int32_t x, int32_t y, int32_t cx, int32_t cy) = 0;

    // Lines through the points with a solid pen of that Windows colour
    // (0x00BBGGRR) and width; the last point is not drawn.
    virtual void Polyline(const KvPoint* points, int count, uint32_t colour, int width) = 0;
    // An anti-aliased translucent path through the points (GDI+): pen width
    // in world units, colour 0xAARRGGBB, rounded joins. False when it could
    // not be drawn.
    virtual bool PolylineSmooth(const KvPoint* points, int count, float width, uint32_t argb) = 0;
    // A closed polygon filled with a solid brush (alternate fill) and
    // outlined with a one-pixel solid pen, both Windows colours.
    virtual void Polygon(const KvPoint* points, int count, uint32_t pen, uint32_t brush) = 0;
    virtual void FillSolidRect(const KvRect& logical, uint32_t colour) = 0;
    // A source copy of w x h pixels of the bitmap from (sx, sy) to logical
    // (x, y), through a memory context holding the bitmap.
    virtual void DrawBitmap(const GdiBitmap& bitmap, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx,
                            int32_t sy) = 0;

    // Text. Fonts are the platform's font handles (platform/fonts.h).
    virtual void* SelectFont(void* font) = 0;
    virtual uint32_t SetTextColor(uint32_t colour) = 0;
    // The colour behind text drawn in the opaque mode; returns the previous.
    virtual uint32_t SetBkColor(uint32_t colour) = 0;
    virtual int SetBkMode(int mode) = 0;
    virtual uint32_t SetTextAlign(uint32_t align) = 0;
    virtual void TextAt(int32_t x, int32_t y, const std::string& text) = 0;
    virtual KvSize GetTextExtent(const std::string& text) = 0;

    // The paint tile's pixel memory when this context draws into the tile
    // (platform/paint_tile.h), else null.
    virtual uint32_t* TilePixels() = 0;
    // Finishes drawing that the system may still hold back (before the
    // pixels are read directly).
    virtual void Flush() {}
};
