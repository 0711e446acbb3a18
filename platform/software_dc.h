#pragma once
// A device context over a 32-bit pixel buffer (words 0x00RRGGBB), rows
// bottom-up like a DIB section or top-down. It keeps a viewport origin and a
// rectangular clip box and draws lines, fills and translucent paths itself;
// text is measured with the platform's fonts but not drawn.
#include <cstdint>
#include <vector>

#include "platform/dc.h"

class SoftwareDC : public CDC {
public:
    SoftwareDC(uint32_t* pixels, int32_t width, int32_t height, bool bottom_up);

    KvPoint GetViewportOrg() override { return viewport_; }
    KvPoint SetViewportOrg(KvPoint origin) override;
    KvRect GetClipBox() override;
    bool RectVisible(const KvRect& logical) override;
    void ResetClip() override { clip_ = {0, 0, width_, height_}; }
    void IntersectClipRect(const KvRect& logical) override;
    int GetBitsPerPixel() override { return 32; }
    void CopyFrom(CDC& source, int32_t x, int32_t y, int32_t cx, int32_t cy) override;
    void Polyline(const KvPoint* points, int count, uint32_t colour, int width) override;
    bool PolylineSmooth(const KvPoint* points, int count, float width, uint32_t argb) override;
    void Polygon(const KvPoint* points, int count, uint32_t pen, uint32_t brush) override;
    void FillSolidRect(const KvRect& logical, uint32_t colour) override;
    void DrawBitmap(const GdiBitmap& bitmap, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx,
                    int32_t sy) override;
    void* SelectFont(void* font) override;
    uint32_t SetTextColor(uint32_t colour) override;
    uint32_t SetBkColor(uint32_t colour) override;
    int SetBkMode(int mode) override;
    uint32_t SetTextAlign(uint32_t align) override;
    void TextAt(int32_t, int32_t, const std::string&) override {}
    KvSize GetTextExtent(const std::string& text) override;
    uint32_t* TilePixels() override;

    // The word at a device point, 0 outside the surface.
    uint32_t PixelAt(int32_t x, int32_t y) const;
    uint32_t* pixels() const { return pixels_; }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    void* font() const { return font_; }
    uint32_t text_colour() const { return text_colour_; }
    uint32_t bk_colour() const { return bk_colour_; }
    int bk_mode() const { return bk_mode_; }
    uint32_t text_align() const { return text_align_; }

private:
    uint32_t* word(int32_t dx, int32_t dy) const;
    void plot(int32_t dx, int32_t dy, uint32_t rgb, int width);

    uint32_t* pixels_;
    int32_t width_, height_;
    bool bottom_up_;
    KvPoint viewport_{};
    KvRect clip_;  // device coordinates
    void* font_ = nullptr;
    uint32_t text_colour_ = 0;
    uint32_t bk_colour_ = 0xFFFFFF;
    int bk_mode_ = KV_OPAQUE;
    uint32_t text_align_ = 0;
};

// A software surface that owns its pixels (top-down), for targets of any size.
struct SoftwareSurfaceStore {
    std::vector<uint32_t> words;
};

class SoftwareSurface : private SoftwareSurfaceStore, public SoftwareDC {
public:
    SoftwareSurface(int32_t width, int32_t height, uint32_t fill = 0);
};
