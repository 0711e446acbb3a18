#pragma once
// An open polyline: anti-aliased through GDI+ when it is available, with a
// plain pen otherwise; hit along its segments. Its rectangle is fitted
// around its points (3 pixels to spare on every side). Translucent (alpha
// 143) unless selected, when it is opaque and twice as wide.
#include <vector>

#include "gui/paint_object.h"

class MultiLine : public CPaintObject {
public:
    MultiLine();
    // Repaints the area it covered.
    ~MultiLine() override;

    void Open() override;
    void DrawSelf(CDC& dc) override;
    bool HitTest(KvPoint& point) override;
    int32_t GetLayer() override { return 0; }

    // Drops all points; (x, y) becomes the only one.
    void Start(int32_t x, int32_t y);
    void AddPoint(int32_t x, int32_t y);
    // Moves the rectangle around the points (which become relative to it).
    void FitToPoints();

    const std::vector<KvPoint>& points() const { return points_; }
    void set_colour(uint32_t colour) { colour_ = colour; }
    uint32_t colour() const { return colour_; }
    void set_width(int32_t width) { width_ = width; }
    int32_t width() const { return width_; }

protected:
    std::vector<KvPoint>& mutable_points() { return points_; }

private:
    std::vector<KvPoint> points_;
    uint32_t colour_ = 0;
    int32_t width_ = 1;
};
