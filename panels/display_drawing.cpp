/*
 * Gives the drawn displays a usable size, a black ground and coordinates fit for integer drawing
 * calls. begin_paint takes its size from client_size, so both fall back in the same cases.
 */
#include "panels/display_drawing.h"

#include <cmath>
#include <cstdio>

#include "gui/visual_ob.h"
#include "platform/dc.h"
#include "platform/wnd.h"

namespace display {

KvSize client_size(CWnd* window, KvSize fallback) {
    auto* visual = dynamic_cast<CVisualOb*>(window);
    const KvRect client = visual ? visual->GetClientRect() : KvRect{};
    // One empty side is enough to use the whole fallback: a client area of 0 by 50 does not keep
    // its 50.
    if (client.Width() <= 0 || client.Height() <= 0) return fallback;
    return {client.Width(), client.Height()};
}

area begin_paint(CWnd* window, CDC& dc, KvSize fallback) {
    const KvSize size = client_size(window, fallback);
    dc.FillSolidRect({0, 0, size.cx, size.cy}, kBlack);
    auto* visual = dynamic_cast<CVisualOb*>(window);
    return {size.cx, size.cy, visual ? visual->GetSkin() : nullptr};
}

int32_t to_pixel(double v, int32_t nan_value) {
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    // Otherwise 3e9 becomes 1048576 and -2.7 becomes -2.
    if (std::isnan(v)) return nan_value;
    if (v > kPixelLimit) return kPixelLimit;
    if (v < -kPixelLimit) return -kPixelLimit;
    return static_cast<int32_t>(v);
}

void line(CDC& dc, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour) {
    const KvPoint points[2] = {{x0, y0}, {x1, y1}};
    dc.Polyline(points, 2, colour, 1);
}

int32_t char_height(CDC& dc) { return dc.GetTextExtent("0").cy; }

std::string format(const char* pattern, double value) {
    char text[64];
    // Longer results are cut to 63 characters and the terminator.
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

}  // namespace display
