#pragma once
// Points, sizes and rectangles in integer pixels, with the few operations the
// document and the panel share. A rectangle holds its left and top edges and
// excludes its right and bottom ones.
#include <algorithm>
#include <cstdint>

struct KvPoint {
    int32_t x = 0, y = 0;
    bool operator==(const KvPoint&) const = default;
};

struct KvSize {
    int32_t cx = 0, cy = 0;
    bool operator==(const KvSize&) const = default;
};

struct KvRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const KvRect&) const = default;

    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    KvPoint TopLeft() const { return {left, top}; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool Contains(KvPoint p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    KvRect Offset(int32_t dx, int32_t dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    // The same size with its top-left corner at 0,0.
    KvRect AtOrigin() const { return {0, 0, right - left, bottom - top}; }
};

inline KvRect rect_of(int32_t x, int32_t y, int32_t w, int32_t h) { return {x, y, x + w, y + h}; }

// The smallest rectangle holding both; an empty one adds nothing.
inline KvRect rect_union(const KvRect& a, const KvRect& b) {
    if (a.IsEmpty()) return b;
    if (b.IsEmpty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

// The common part; empty (all zero) when there is none.
inline KvRect rect_intersect(const KvRect& a, const KvRect& b) {
    KvRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
             std::min(a.bottom, b.bottom)};
    if (r.IsEmpty()) return {};
    return r;
}
