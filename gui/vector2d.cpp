/*
 * Splits a vector into parts along and across a direction, and uses the across part as the
 * distance in a hit test for segments.
 */
#include "gui/vector2d.h"

#include <algorithm>
#include <cmath>
#include <limits>

VectorProjection ProjectVector(KvVector2 v, KvVector2 d) {
    VectorProjection r;
    const double len2 = d.x * d.x + d.y * d.y;
    const double k = len2 > 0 ? (v.x * d.x + v.y * d.y) / len2 : std::numeric_limits<double>::quiet_NaN();
    r.along = {d.x * k, d.y * k};
    r.across = {v.x - r.along.x, v.y - r.along.y};
    r.along_length = std::hypot(r.along.x, r.along.y);
    r.across_length = std::hypot(r.across.x, r.across.y);
    return r;
}

double DistanceToLine(KvPoint a, KvPoint b, KvPoint p) {
    const KvVector2 u{static_cast<double>(b.x - a.x), static_cast<double>(b.y - a.y)};
    const KvVector2 w{static_cast<double>(p.x - a.x), static_cast<double>(p.y - a.y)};
    return ProjectVector(w, u).across_length;
}

bool PointNearSegment(KvPoint a, KvPoint b, KvPoint p, int32_t width) {
    const int32_t h = std::max(width / 2, 1);
    // The line behind DistanceToLine has no ends, so this box, grown by h, cuts off points beyond
    // the segment. A width of 5 gives h = 2.
    if (p.x < std::min(a.x, b.x) - h || p.x > std::max(a.x, b.x) + h) return false;
    if (p.y < std::min(a.y, b.y) - h || p.y > std::max(a.y, b.y) + h) return false;
    const double d = DistanceToLine(a, b, p);
    // NaN fails both comparisons, which is how a zero-length segment ends up as not hit.
    return d >= -h && d <= h;
}
