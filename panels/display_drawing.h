#pragma once
// What the drawn displays share: the window's client area and skin, the
// display colours (black ground, dark green grids, green traces), lines
// and the height of the "tty" font.
#include <cstdint>
#include <string>

#include "common/geometry.h"

class CDC;
class CWnd;
class SkinInfo;

namespace display {

// Windows colours 0x00BBGGRR.
constexpr uint32_t rgb(int r, int g, int b) {
    return static_cast<uint32_t>(r & 0xFF) | static_cast<uint32_t>(g & 0xFF) << 8 |
           static_cast<uint32_t>(b & 0xFF) << 16;
}
inline constexpr uint32_t kBlack = rgb(0, 0, 0);
inline constexpr uint32_t kGrid = rgb(0, 100, 0);
inline constexpr uint32_t kTrace = rgb(0, 255, 0);
inline constexpr uint32_t kWhite = rgb(255, 255, 255);

// Text alignments (as GDI numbers them).
inline constexpr uint32_t kAlignLeftTop = 0;
inline constexpr uint32_t kAlignCentreTop = 6;

struct area {
    int32_t w;
    int32_t h;
    SkinInfo* skin;
};

// The client size of a host window; the fallback when it has none (yet).
KvSize client_size(CWnd* window, KvSize fallback);

// The client size and skin of a host window; the fallback size when the
// window has none (yet). The client area is filled black.
area begin_paint(CWnd* window, CDC& dc, KvSize fallback);

// Coordinates are kept within this distance of the origin, far outside any
// window and with room for the marks drawn around a point.
inline constexpr int32_t kPixelLimit = 1 << 20;

// A drawing coordinate from a computed one, however large or non-finite:
// clamped to +-kPixelLimit, NaN at `nan_value`.
int32_t to_pixel(double v, int32_t nan_value);

// A 1-pixel solid line; like GDI, the end point is not drawn.
void line(CDC& dc, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour);

// The character height of the font selected into the context.
int32_t char_height(CDC& dc);

// printf into a short text.
std::string format(const char* pattern, double value);

}  // namespace display
