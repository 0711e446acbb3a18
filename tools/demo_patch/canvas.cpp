#include "tools/demo_patch/canvas.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kGrid = 4;  // samples a pixel side

double channel(uint32_t rgb, int shift) { return static_cast<double>((rgb >> shift) & 0xFF); }

uint32_t pack(double r, double g, double b) {
    auto c = [](double v) { return static_cast<uint32_t>(std::clamp(std::lround(v), 0L, 255L)); };
    return (c(r) << 16) | (c(g) << 8) | c(b);
}

// Degrees clockwise from straight up, 0 to 360.
double bearing(double dx, double dy) {
    double a = std::atan2(dx, -dy) * 180.0 / kPi;
    if (a < 0) a += 360.0;
    return a;
}

double distance_to_segment(double x, double y, double x0, double y0, double x1, double y1) {
    const double dx = x1 - x0, dy = y1 - y0;
    const double length2 = dx * dx + dy * dy;
    const double t = length2 > 0 ? std::clamp(((x - x0) * dx + (y - y0) * dy) / length2, 0.0, 1.0) : 0.0;
    return std::hypot(x - (x0 + t * dx), y - (y0 + t * dy));
}

}  // namespace

Canvas::Canvas(int32_t width, int32_t height, uint32_t clear)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * static_cast<size_t>(height), clear) {}

void Canvas::fill(const Shape& shape, uint32_t rgb, double opacity) {
    fill(shape, [rgb](double, double) { return rgb; }, opacity);
}

void Canvas::fill(const Shape& shape, const Shade& shade, double opacity) {
    auto first = [](double v, int32_t limit) { return std::clamp(static_cast<int32_t>(std::floor(v)), 0, limit); };
    auto last = [](double v, int32_t limit) { return std::clamp(static_cast<int32_t>(std::ceil(v)), 0, limit); };
    for (int32_t y = first(shape.top, height_); y < last(shape.bottom, height_); ++y)
        for (int32_t x = first(shape.left, width_); x < last(shape.right, width_); ++x) {
            int inside = 0;
            for (int j = 0; j < kGrid; ++j)
                for (int i = 0; i < kGrid; ++i)
                    inside += shape.inside(x + (i + 0.5) / kGrid, y + (j + 0.5) / kGrid) ? 1 : 0;
            if (inside) blend(x, y, shade(x + 0.5, y + 0.5), opacity * inside / (kGrid * kGrid));
        }
}

void Canvas::draw(const Canvas& other, int32_t x0, int32_t y0) {
    for (int32_t y = 0; y < other.height_; ++y)
        for (int32_t x = 0; x < other.width_; ++x) {
            if (x0 + x < 0 || y0 + y < 0 || x0 + x >= width_ || y0 + y >= height_) continue;
            const uint32_t p = other.pixel(x, y);
            blend(x0 + x, y0 + y, p & 0xFFFFFFu, (255.0 - static_cast<double>(p >> 24)) / 255.0);
        }
}

// "Over": the new colour at `alpha` on top of what the pixel holds.
void Canvas::blend(int32_t x, int32_t y, uint32_t rgb, double alpha) {
    if (alpha <= 0) return;
    uint32_t& d = pixels_[index(x, y)];
    const double below = (255.0 - static_cast<double>(d >> 24)) / 255.0;
    const double out = alpha + below * (1.0 - alpha);
    auto over = [&](int shift) { return (channel(rgb, shift) * alpha + channel(d, shift) * below * (1.0 - alpha)) / out; };
    const uint32_t colour = pack(over(16), over(8), over(0));
    const auto transparency = static_cast<uint32_t>(std::clamp(std::lround(255.0 * (1.0 - out)), 0L, 255L));
    d = colour | (transparency << 24);
}

Shape everywhere() { return {[](double, double) { return true; }, -1e9, -1e9, 1e9, 1e9}; }

Shape disc(double cx, double cy, double radius) {
    return {[=](double x, double y) { return std::hypot(x - cx, y - cy) <= radius; }, cx - radius, cy - radius,
            cx + radius, cy + radius};
}

Shape ring_sector(double cx, double cy, double inner, double outer, double from, double to) {
    auto inside = [=](double x, double y) {
        const double r = std::hypot(x - cx, y - cy);
        if (r < inner || r > outer) return false;
        // Measured from `from`, so that a sector may pass straight up.
        const double a = std::fmod(bearing(x - cx, y - cy) - from + 720.0, 360.0);
        return a <= to - from;
    };
    return {inside, cx - outer, cy - outer, cx + outer, cy + outer};
}

Shape capsule(double x0, double y0, double x1, double y1, double half_width) {
    return {[=](double x, double y) { return distance_to_segment(x, y, x0, y0, x1, y1) <= half_width; },
            std::min(x0, x1) - half_width, std::min(y0, y1) - half_width, std::max(x0, x1) + half_width,
            std::max(y0, y1) + half_width};
}

Shape rounded_rect(double left, double top, double right, double bottom, double radius) {
    auto inside = [=](double x, double y) {
        if (x < left || x > right || y < top || y > bottom) return false;
        const double cx = std::clamp(x, left + radius, right - radius);
        const double cy = std::clamp(y, top + radius, bottom - radius);
        return std::hypot(x - cx, y - cy) <= radius;
    };
    return {inside, left, top, right, bottom};
}

Shape triangle(double x0, double y0, double x1, double y1, double x2, double y2) {
    auto inside = [=](double x, double y) {
        auto side = [&](double ax, double ay, double bx, double by) { return (bx - ax) * (y - ay) - (by - ay) * (x - ax); };
        const double a = side(x0, y0, x1, y1), b = side(x1, y1, x2, y2), c = side(x2, y2, x0, y0);
        return (a >= 0 && b >= 0 && c >= 0) || (a <= 0 && b <= 0 && c <= 0);
    };
    return {inside, std::min({x0, x1, x2}), std::min({y0, y1, y2}), std::max({x0, x1, x2}), std::max({y0, y1, y2})};
}

double along_x(double cx, double distance, double angle) { return cx + distance * std::sin(angle * kPi / 180.0); }
double along_y(double cy, double distance, double angle) { return cy - distance * std::cos(angle * kPi / 180.0); }

uint32_t mix(uint32_t a, uint32_t b, double t) {
    auto m = [&](int shift) { return channel(a, shift) + (channel(b, shift) - channel(a, shift)) * t; };
    return pack(m(16), m(8), m(0));
}

Shade vertical_gradient(uint32_t top, uint32_t bottom, double y0, double y1) {
    return [=](double, double y) { return mix(top, bottom, std::clamp((y - y0) / (y1 - y0), 0.0, 1.0)); };
}
