#pragma once
// A picture painted from shapes with smooth edges, in skin pixels
// (0xTTRRGGBB, the top byte a transparency: 0 opaque, 255 clear). Each
// pixel's share of a shape is counted on a 4 x 4 grid inside it, and the
// shape's colour is laid over the pixel by that share.
//
//   Canvas c(40, 40);
//   c.fill(disc(20, 20, 12), 0x404850);
//   c.fill(capsule(20, 20, 20, 9, 1.5), 0xF0F0F0);
//   std::vector<uint32_t> pixels = c.pixels();
#include <cstdint>
#include <functional>
#include <vector>

// Whether a point (in pixels, 0,0 the top-left corner of the picture) lies
// inside a shape, and the box (left, top, right, bottom) outside which no
// point does.
struct Shape {
    std::function<bool(double x, double y)> inside;
    double left, top, right, bottom;
};
// The whole plane.
Shape everywhere();
// The colour (0xRRGGBB) of a shape at a point.
using Shade = std::function<uint32_t(double x, double y)>;

class Canvas {
public:
    // Every pixel `clear` at first (fully transparent black unless given).
    Canvas(int32_t width, int32_t height, uint32_t clear = 0xFF000000u);

    // Lays the shape over the picture in one colour, or in its shade, at
    // `opacity` (0..1).
    void fill(const Shape& shape, uint32_t rgb, double opacity = 1.0);
    void fill(const Shape& shape, const Shade& shade, double opacity = 1.0);
    // Every pixel of `other` over this picture, its top-left corner at x, y.
    void draw(const Canvas& other, int32_t x, int32_t y);

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    uint32_t pixel(int32_t x, int32_t y) const { return pixels_[index(x, y)]; }
    const std::vector<uint32_t>& pixels() const { return pixels_; }

private:
    size_t index(int32_t x, int32_t y) const { return static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x); }
    void blend(int32_t x, int32_t y, uint32_t rgb, double alpha);

    int32_t width_, height_;
    std::vector<uint32_t> pixels_;
};

// Shapes. Angles are in degrees, clockwise from straight up.
Shape disc(double cx, double cy, double radius);
// The ring between two radii, from angle `from` clockwise to `to`.
Shape ring_sector(double cx, double cy, double inner, double outer, double from, double to);
// A line with round ends, `half_width` either side of its middle.
Shape capsule(double x0, double y0, double x1, double y1, double half_width);
Shape rounded_rect(double left, double top, double right, double bottom, double radius);
Shape triangle(double x0, double y0, double x1, double y1, double x2, double y2);

// The point at `distance` from cx, cy in the direction `angle`.
double along_x(double cx, double distance, double angle);
double along_y(double cy, double distance, double angle);

// Colours: a mix of two (t = 0 gives a, 1 gives b), and a vertical
// gradient from `top` at y0 to `bottom` at y1.
uint32_t mix(uint32_t a, uint32_t b, double t);
Shade vertical_gradient(uint32_t top, uint32_t bottom, double y0, double y1);
