/*
 * Holds a list of points and keeps the visual's rectangle wrapped around them. Points are added
 * relative to the current rectangle; fitting then moves the rectangle and shifts the points the
 * other way, so the line stays where it was. Painting and hit testing both work on the fitted
 * points.
 */
#include "gui/multi_line.h"

#include <algorithm>

#include "gui/vector2d.h"
#include "platform/dc.h"
#include "platform/gdiplus.h"
#include "platform/system_colours.h"

MultiLine::MultiLine() { SetFlags(VF_OWNED, true); }

MultiLine::~MultiLine() {
    InvalidateAll();
    Close();
}

void MultiLine::Open() {
    FitToPoints();
    CPaintObject::Open();
}

void MultiLine::Start(int32_t x, int32_t y) {
    points_.clear();
    points_.push_back({x, y});
}

void MultiLine::AddPoint(int32_t x, int32_t y) { points_.push_back({x, y}); }

void MultiLine::FitToPoints() {
    if (points_.empty()) return;
    KvRect box{points_[0].x, points_[0].y, points_[0].x, points_[0].y};
    for (const KvPoint& p : points_) {
        box.left = std::min(box.left, p.x);
        box.top = std::min(box.top, p.y);
        box.right = std::max(box.right, p.x);
        box.bottom = std::max(box.bottom, p.y);
    }
    // Points (10,10) and (50,30) give the box 7,7 to 53,33 and become (3,3) and (43,23). A second
    // fit finds a box starting at 0,0 and changes nothing, so repeated calls are harmless.
    box = {box.left - 3, box.top - 3, box.right + 3, box.bottom + 3};
    for (KvPoint& p : points_) p = {p.x - box.left, p.y - box.top};
    const KvRect r = GetRect();
    SetRect(box.Offset(r.left, r.top));
}

void MultiLine::DrawSelf(CDC& dc) {
    const bool selected = IsSelected();
    const int32_t w = selected ? 2 * width_ : width_;
    const uint32_t alpha = selected ? 255u : 143u;
    if (points_.size() < 2) return;
    std::vector<KvPoint> back(points_.rbegin(), points_.rend());
    if (gdiplus_available()) {
        // GDI+ wants red in the high byte, so the colour is swapped: 0x0000FF unselected becomes
        // 0x8FFF0000. The plain pen below has no alpha.
        const uint32_t argb = (alpha << 24) | (swap_red_blue(colour_) & 0xFFFFFFu);
        dc.PolylineSmooth(back.data(), static_cast<int>(back.size()), static_cast<float>(w), argb);
    } else {
        dc.Polyline(back.data(), static_cast<int>(back.size()), colour_, w);
    }
}

bool MultiLine::HitTest(KvPoint& point) {
    if (!CPaintObject::HitTest(point)) return false;
    // Writing i + 1 on the left keeps the unsigned test right for an empty list. A line of width 2
    // passes a tolerance of 4, selected or not.
    for (size_t i = 0; i + 1 < points_.size(); ++i)
        if (PointNearSegment(points_[i], points_[i + 1], point, width_ + 2)) return true;
    return false;
}
