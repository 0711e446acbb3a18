#pragma once
// 2-D vectors of doubles and the distance of a point from a segment, for
// hit-testing polylines.
#include "common/geometry.h"

struct KvVector2 {
    double x = 0, y = 0;
};

struct VectorProjection {
    KvVector2 along;        // v projected on the direction
    KvVector2 across;       // v minus that
    double along_length = 0;
    double across_length = 0;
};

// The projection of v on the direction (NaN parts for a zero direction).
VectorProjection ProjectVector(KvVector2 v, KvVector2 direction);
// The distance of p from the infinite line through a and b; NaN when a == b.
double DistanceToLine(KvPoint a, KvPoint b, KvPoint p);
// True when p lies within half the width (at least 1) of the segment a-b.
// A segment of zero length is never hit.
bool PointNearSegment(KvPoint a, KvPoint b, KvPoint p, int32_t width);
