#pragma once
// A device context over a GDI DC (Windows only). GdiDC does not own the DC;
// GdiMemoryDC makes a memory DC compatible with the screen, selects a bitmap
// into it and gives both back when it goes; GdiPaintDC wraps BeginPaint and
// EndPaint.
#include "platform/dc.h"

class GdiDC : public CDC {
public:
    explicit GdiDC(void* hdc) : hdc_(hdc) {}

    KvPoint GetViewportOrg() override;
    KvPoint SetViewportOrg(KvPoint origin) override;
    KvRect GetClipBox() override;
    bool RectVisible(const KvRect& logical) override;
    void ResetClip() override;
    void IntersectClipRect(const KvRect& logical) override;
    int GetBitsPerPixel() override;
    void* SelectPalette(void* palette, bool force_background) override;
    void RealizePalette() override;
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
    void TextAt(int32_t x, int32_t y, const std::string& text) override;
    KvSize GetTextExtent(const std::string& text) override;
    uint32_t* TilePixels() override;
    void Flush() override;

    void* hdc() const { return hdc_; }

protected:
    void* hdc_;
};

class GdiMemoryDC : public GdiDC {
public:
    // A memory DC compatible with the screen with `bitmap` selected.
    explicit GdiMemoryDC(void* bitmap);
    ~GdiMemoryDC() override;
    GdiMemoryDC(const GdiMemoryDC&) = delete;
    GdiMemoryDC& operator=(const GdiMemoryDC&) = delete;

private:
    void* old_bitmap_ = nullptr;
};

class GdiPaintDC : public GdiDC {
public:
    explicit GdiPaintDC(void* hwnd);
    ~GdiPaintDC() override;
    GdiPaintDC(const GdiPaintDC&) = delete;
    GdiPaintDC& operator=(const GdiPaintDC&) = delete;

private:
    void* hwnd_;
    alignas(8) unsigned char paint_struct_[128];
};
