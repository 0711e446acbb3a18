#include "platform/software_dc.h"

#include <algorithm>
#include <cmath>

#include "platform/fonts.h"
#include "platform/gdi_bitmap.h"
#include "platform/paint_tile.h"
#include "platform/system_colours.h"

SoftwareDC::SoftwareDC(uint32_t* pixels, int32_t width, int32_t height, bool bottom_up)
    : pixels_(pixels), width_(width), height_(height), bottom_up_(bottom_up), clip_{0, 0, width, height} {}

KvPoint SoftwareDC::SetViewportOrg(KvPoint origin) {
    const KvPoint old = viewport_;
    viewport_ = origin;
    return old;
}

KvRect SoftwareDC::GetClipBox() {
    if (clip_.IsEmpty()) return {};
    return clip_.Offset(-viewport_.x, -viewport_.y);
}

bool SoftwareDC::RectVisible(const KvRect& logical) {
    return !rect_intersect(logical.Offset(viewport_.x, viewport_.y), clip_).IsEmpty();
}

void SoftwareDC::IntersectClipRect(const KvRect& logical) {
    clip_ = rect_intersect(clip_, logical.Offset(viewport_.x, viewport_.y));
}

uint32_t* SoftwareDC::word(int32_t dx, int32_t dy) const {
    if (dx < 0 || dy < 0 || dx >= width_ || dy >= height_) return nullptr;
    const int32_t row = bottom_up_ ? height_ - 1 - dy : dy;
    return pixels_ + static_cast<size_t>(row) * static_cast<size_t>(width_) + static_cast<size_t>(dx);
}

uint32_t SoftwareDC::PixelAt(int32_t x, int32_t y) const {
    const uint32_t* w = word(x, y);
    return w ? *w : 0;
}

void SoftwareDC::CopyFrom(CDC& source, int32_t x, int32_t y, int32_t cx, int32_t cy) {
    auto* src = dynamic_cast<SoftwareDC*>(&source);
    if (!src && source.TilePixels()) {
        // Another kind of context on the tile: read the tile's words.
        source.Flush();
        SoftwareDC tile(source.TilePixels(), PaintTile::kSize, PaintTile::kSize, true);
        tile.SetViewportOrg(source.GetViewportOrg());
        CopyFrom(tile, x, y, cx, cy);
        return;
    }
    if (!src || cx <= 0 || cy <= 0) return;
    for (int32_t j = 0; j < cy; ++j) {
        for (int32_t i = 0; i < cx; ++i) {
            const int32_t dx = x + i + viewport_.x, dy = y + j + viewport_.y;
            if (!clip_.Contains({dx, dy})) continue;
            const uint32_t* from = src->word(x + i + src->viewport_.x, y + j + src->viewport_.y);
            uint32_t* to = word(dx, dy);
            if (from && to) *to = *from;
        }
    }
}

void SoftwareDC::plot(int32_t dx, int32_t dy, uint32_t rgb, int width) {
    const int32_t lo = -(width - 1) / 2, hi = width / 2;
    for (int32_t j = lo; j <= hi; ++j)
        for (int32_t i = lo; i <= hi; ++i) {
            if (!clip_.Contains({dx + i, dy + j})) continue;
            if (uint32_t* w = word(dx + i, dy + j)) *w = rgb;
        }
}

void SoftwareDC::Polyline(const KvPoint* points, int count, uint32_t colour, int width) {
    const uint32_t rgb = swap_red_blue(colour) & 0xFFFFFFu;
    width = std::max(width, 1);
    for (int k = 0; k + 1 < count; ++k) {
        int32_t x0 = points[k].x + viewport_.x, y0 = points[k].y + viewport_.y;
        const int32_t x1 = points[k + 1].x + viewport_.x, y1 = points[k + 1].y + viewport_.y;
        const int32_t ax = std::abs(x1 - x0), ay = -std::abs(y1 - y0);
        const int32_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        int32_t err = ax + ay;
        // Each segment stops before its end point, as GDI's lines do.
        while (x0 != x1 || y0 != y1) {
            plot(x0, y0, rgb, width);
            const int32_t e2 = 2 * err;
            if (e2 >= ay) {
                err += ay;
                x0 += sx;
            }
            if (e2 <= ax) {
                err += ax;
                y0 += sy;
            }
        }
    }
}

void SoftwareDC::Polygon(const KvPoint* points, int count, uint32_t pen, uint32_t brush) {
    if (count < 2) return;
    // Fill: the pixels whose centres lie inside by the even-odd rule.
    int32_t top = points[0].y, bottom = points[0].y;
    for (int k = 1; k < count; ++k) {
        top = std::min(top, points[k].y);
        bottom = std::max(bottom, points[k].y);
    }
    const uint32_t fill = swap_red_blue(brush) & 0xFFFFFFu;
    std::vector<double> crossings;
    for (int32_t y = top; y < bottom; ++y) {
        const double cy = y + 0.5;
        crossings.clear();
        for (int k = 0; k < count; ++k) {
            const KvPoint a = points[k], b = points[(k + 1) % count];
            if ((a.y <= cy) == (b.y <= cy)) continue;
            crossings.push_back(a.x + (cy - a.y) * (b.x - a.x) / static_cast<double>(b.y - a.y));
        }
        std::sort(crossings.begin(), crossings.end());
        for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
            const auto x0 = static_cast<int32_t>(std::ceil(crossings[i] - 0.5));
            const auto x1 = static_cast<int32_t>(std::ceil(crossings[i + 1] - 0.5));
            for (int32_t x = x0; x < x1; ++x) plot(x + viewport_.x, y + viewport_.y, fill, 1);
        }
    }
    // Outline: every edge, closing back to the first point.
    std::vector<KvPoint> ring(points, points + count);
    ring.push_back(points[0]);
    Polyline(ring.data(), static_cast<int>(ring.size()), pen, 1);
    plot(points[0].x + viewport_.x, points[0].y + viewport_.y, swap_red_blue(pen) & 0xFFFFFFu, 1);
}

bool SoftwareDC::PolylineSmooth(const KvPoint* points, int count, float width, uint32_t argb) {
    if (count < 2) return true;
    // Coverage: every pixel whose centre lies within half the pen width of a
    // segment is blended once with the pen's colour and alpha.
    const double half = std::max(0.5, static_cast<double>(width) / 2.0);
    KvRect box{points[0].x, points[0].y, points[0].x, points[0].y};
    for (int k = 1; k < count; ++k) {
        box.left = std::min(box.left, points[k].x);
        box.top = std::min(box.top, points[k].y);
        box.right = std::max(box.right, points[k].x);
        box.bottom = std::max(box.bottom, points[k].y);
    }
    const int32_t grow = static_cast<int32_t>(std::ceil(half)) + 1;
    box = {box.left - grow, box.top - grow, box.right + grow + 1, box.bottom + grow + 1};
    box = rect_intersect(box.Offset(viewport_.x, viewport_.y), clip_);
    const uint32_t a = argb >> 24;
    for (int32_t dy = box.top; dy < box.bottom; ++dy)
        for (int32_t dx = box.left; dx < box.right; ++dx) {
            const double px = dx - viewport_.x, py = dy - viewport_.y;
            bool hit = false;
            for (int k = 0; k + 1 < count && !hit; ++k) {
                const double ax = points[k].x, ay = points[k].y;
                const double bx = points[k + 1].x - ax, by = points[k + 1].y - ay;
                const double len2 = bx * bx + by * by;
                double t = len2 > 0 ? ((px - ax) * bx + (py - ay) * by) / len2 : 0.0;
                t = std::clamp(t, 0.0, 1.0);
                const double ex = px - (ax + t * bx), ey = py - (ay + t * by);
                hit = ex * ex + ey * ey <= half * half;
            }
            if (!hit) continue;
            uint32_t* w = word(dx, dy);
            if (!w) continue;
            uint32_t out = 0;
            for (int shift = 0; shift <= 16; shift += 8) {
                const uint32_t s = (argb >> shift) & 0xFF, d = (*w >> shift) & 0xFF;
                out |= ((s * a + d * (255 - a) + 127) / 255) << shift;
            }
            *w = out;
        }
    return true;
}

void SoftwareDC::FillSolidRect(const KvRect& logical, uint32_t colour) {
    const KvRect r = rect_intersect(logical.Offset(viewport_.x, viewport_.y), clip_);
    const uint32_t rgb = swap_red_blue(colour) & 0xFFFFFFu;
    for (int32_t dy = r.top; dy < r.bottom; ++dy)
        for (int32_t dx = r.left; dx < r.right; ++dx)
            if (uint32_t* w = word(dx, dy)) *w = rgb;
}

void SoftwareDC::DrawBitmap(const GdiBitmap& bitmap, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx,
                            int32_t sy) {
    // The part of the source inside the bitmap, then inside the clip box.
    const KvRect src = rect_intersect(rect_of(sx, sy, w, h), {0, 0, bitmap.width(), bitmap.height()});
    const KvRect dest = rect_intersect(src.Offset(x - sx + viewport_.x, y - sy + viewport_.y), clip_);
    const std::vector<uint32_t>& px = bitmap.pixels();
    const int32_t ox = sx - x - viewport_.x, oy = sy - y - viewport_.y;
    for (int32_t dy = dest.top; dy < dest.bottom; ++dy)
        for (int32_t dx = dest.left; dx < dest.right; ++dx)
            if (uint32_t* to = word(dx, dy))
                *to = px[static_cast<size_t>(dy + oy) * static_cast<size_t>(bitmap.width()) + static_cast<size_t>(dx + ox)] &
                      0xFFFFFFu;
}

void* SoftwareDC::SelectFont(void* font) {
    void* old = font_;
    font_ = font;
    return old;
}

uint32_t SoftwareDC::SetTextColor(uint32_t colour) {
    const uint32_t old = text_colour_;
    text_colour_ = colour;
    return old;
}

uint32_t SoftwareDC::SetBkColor(uint32_t colour) {
    const uint32_t old = bk_colour_;
    bk_colour_ = colour;
    return old;
}

int SoftwareDC::SetBkMode(int mode) {
    const int old = bk_mode_;
    bk_mode_ = mode;
    return old;
}

uint32_t SoftwareDC::SetTextAlign(uint32_t align) {
    const uint32_t old = text_align_;
    text_align_ = align;
    return old;
}

KvSize SoftwareDC::GetTextExtent(const std::string& text) { return font_text_extent(font_, text); }

uint32_t* SoftwareDC::TilePixels() {
    const bool tile = pixels_ && pixels_ == PaintTile::Pixels() && width_ == PaintTile::kSize &&
                      height_ == PaintTile::kSize && bottom_up_;
    return tile ? pixels_ : nullptr;
}

SoftwareSurface::SoftwareSurface(int32_t width, int32_t height, uint32_t fill)
    : SoftwareSurfaceStore{std::vector<uint32_t>(static_cast<size_t>(std::max(width, 0)) *
                                                     static_cast<size_t>(std::max(height, 0)),
                                                 fill)},
      SoftwareDC(words.data(), width, height, false) {}
