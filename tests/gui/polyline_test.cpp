// Polylines: fitting, hit widths, translucent and selected drawing (the
// smooth path and the plain pen), the vector helpers and wire routing.
#include <gtest/gtest.h>

#include <cmath>

#include "document/container.h"
#include "document/cug.h"
#include "document/line.h"
#include "document/module_registry.h"
#include "document/plug.h"
#include "gui/line_wnd.h"
#include "gui/multi_line.h"
#include "gui/vector2d.h"
#include "platform/gdiplus.h"
#include "platform/software_dc.h"
#include "tests/gui/gui_fixtures.h"

namespace polyline_test {

using namespace gui_test;

namespace {

// The old value is saved in the initialiser, before the body overwrites it, and is restored even
// when a failed ASSERT leaves the test early.
struct GdiplusFlag {
    explicit GdiplusFlag(bool on) : was(gdiplus_available()) { set_gdiplus_available(on); }
    ~GdiplusFlag() { set_gdiplus_available(was); }
    bool was;
};

}  // namespace

// The smallest coordinates are x 10 and y 20, so the points shift by -7 and -17, and (40, 30)
// becomes (33, 13). The rectangle moves the opposite way, by +7 and +17, which keeps the line
// where it was: 100 + 40 = 107 + 33. Its size is the largest point plus a margin of 3, here 33 + 3
// and 53 + 3. A second fit finds 3 already and shifts nothing.
TEST(Polylines, FittingPutsTheSmallestCoordinateAt3) {
    MultiLine line;
    line.SetRect({100, 50, 100, 50});
    line.Start(40, 30);
    line.AddPoint(10, 70);
    line.AddPoint(25, 20);
    line.FitToPoints();
    EXPECT_EQ(line.points(), (std::vector<KvPoint>{{33, 13}, {3, 53}, {18, 3}}));
    EXPECT_EQ(line.GetRect(), (KvRect{100 + 7, 50 + 17, 100 + 7 + 36, 50 + 17 + 56}));
    const KvRect before = line.GetRect();
    line.FitToPoints();
    EXPECT_EQ(line.GetRect(), before);
    EXPECT_EQ(line.points()[1], (KvPoint{3, 53}));
    EXPECT_TRUE(line.HasFlag(VF_OWNED));
    EXPECT_EQ(line.GetLayer(), 0);
}

TEST(Polylines, HitsAlongSegmentsWithinHalfTheWidthPlusTwo) {
    MultiLine line;
    line.Start(0, 10);
    line.AddPoint(40, 10);
    line.FitToPoints();  // points (3, 3)-(43, 3)
    struct Case {
        KvPoint p;
        bool hit;
    };
    // The line lies at y = 3 and ends at x = 43. One pixel off it is a hit and two are a miss,
    // above, below and past the end alike: 44 hits, 45 does not.
    const Case cases[] = {{{20, 3}, true}, {{20, 4}, true}, {{20, 2}, true}, {{20, 5}, false},
                          {{20, 1}, false}, {{44, 3}, true}, {{45, 3}, false}};
    for (const Case& c : cases) {
        KvPoint p = c.p;
        EXPECT_EQ(line.HitTest(p), c.hit) << c.p.x << "," << c.p.y;
    }
    // One point makes no segment, so even the point itself is missed.
    MultiLine dot;
    dot.Start(5, 5);
    dot.FitToPoints();
    KvPoint p{3, 3};
    EXPECT_FALSE(dot.HitTest(p));
}

TEST(Polylines, VectorHelpers) {
    // The vector (3, 4) splits into (3, 0) along the axis and (0, 4) across it. The length of the
    // axis, 2, does not scale the result.
    const VectorProjection p = ProjectVector({3, 4}, {2, 0});
    EXPECT_DOUBLE_EQ(p.along.x, 3);
    EXPECT_DOUBLE_EQ(p.across.y, 4);
    EXPECT_DOUBLE_EQ(p.along_length, 3);
    EXPECT_DOUBLE_EQ(p.across_length, 4);
    // From (10, 0) to the diagonal through the origin is 10 / sqrt(2), which equals sqrt(50).
    EXPECT_DOUBLE_EQ(DistanceToLine({0, 0}, {10, 10}, {10, 0}), std::sqrt(50.0));
    // Two equal points give no direction, and the result is NaN. An ordered comparison with NaN is
    // false, so a caller cannot rely on a limit check to notice it.
    EXPECT_TRUE(std::isnan(DistanceToLine({1, 1}, {1, 1}, {2, 2})));
    EXPECT_FALSE(PointNearSegment({1, 1}, {1, 1}, {1, 1}, 3));
    // The last argument acts as a full width, reaching half of it to each side: 3 takes in a
    // distance of 1 but not 2, while 4 takes in 2.
    EXPECT_TRUE(PointNearSegment({0, 0}, {10, 0}, {5, 1}, 3));
    EXPECT_FALSE(PointNearSegment({0, 0}, {10, 0}, {5, 2}, 3));
    EXPECT_TRUE(PointNearSegment({0, 0}, {10, 0}, {5, 2}, 4));
}

TEST(Polylines, TranslucentUnlessSelectedThenOpaqueAndTwiceAsWide) {
    struct Case {
        bool smooth, selected;
        uint32_t centre;       // on the line
        bool two_rows;         // drawn two pixels wide
    };
    // Over black, 0x8F in each channel is white at 143 / 255. The plain pen has no translucent
    // form, so there selection shows in the width alone.
    const Case cases[] = {{true, false, 0x8F8F8F, false}, {true, true, 0xFFFFFF, true},
                          {false, false, 0xFFFFFF, false}, {false, true, 0xFFFFFF, true}};
    for (const Case& c : cases) {
        GdiplusFlag flag(c.smooth);
        RectDocOb doc;
        ListBox root;
        auto* line = new MultiLine;
        line->SetDocOb(&doc);
        line->set_colour(0xFFFFFF);
        line->Start(5, 10);
        line->AddPoint(45, 10);
        doc.rects[0] = {0, 0, 0, 0};
        root.AddChild(line);
        root.Open();
        // Selected after Open, so the change has to reach a line that is already on show.
        if (c.selected) doc.SetSelected(true, false);
        SoftwareSurface s(60, 30);
        root.Paint(s);
        const KvRect r = line->GetRect();
        const int32_t y = r.top + 3;
        EXPECT_EQ(s.PixelAt(r.left + 20, y), c.centre) << c.smooth << c.selected;
        // A pen two pixels wide has no middle row, so the extra row may fall above or below;
        // either counts.
        const bool second = s.PixelAt(r.left + 20, y - 1) != 0 || s.PixelAt(r.left + 20, y + 1) != 0;
        EXPECT_EQ(second, c.two_rows) << c.smooth << c.selected;
        root.Close();
    }
}

TEST(Polylines, FewerThanTwoPointsDrawNothing) {
    GdiplusFlag flag(false);
    ListBox root;
    auto* line = new MultiLine;
    line->set_colour(0xFFFFFF);
    // A start without any AddPoint leaves a single point, and the plain pen is forced so that the
    // result does not depend on the smooth path.
    line->Start(5, 5);
    root.AddChild(line);
    root.Open();
    SoftwareSurface s(20, 20);
    root.Paint(s);
    int lit = 0;
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 20; ++x) lit += s.PixelAt(x, y) != 0;
    EXPECT_EQ(lit, 0);
    root.Close();
}

TEST(WireLines, RoutedStraightOrAroundByTheTwentyPixelRule) {
    std::unique_ptr<CDocOb> made(GetModuleRegistry().CreateModule("Container"));
    auto* box = dynamic_cast<CContainer*>(made.get());
    ASSERT_TRUE(box);
    auto* osc = static_cast<CUG*>(box->AddChild(GetModuleRegistry().CreateModule("Oscillator")));
    auto* vca = static_cast<CUG*>(box->AddChild(GetModuleRegistry().CreateModule("VCA")));
    CPlug2* out = osc->FindPlug("Audio Out");
    CPlug2* in = vca->FindPlug("Signal");
    ASSERT_TRUE(out && in);
    CLine2* wire = out->ConnectPins(in);
    ASSERT_TRUE(wire);
    struct Case {
        int32_t to_x;
        size_t points;
    };
    // The output pin sits at x = 100. An input at 121 is 21 to the right and gets a straight wire
    // of two points; at 120 the gap is 20 and the wire takes four, with a 10 pixel stub leaving
    // the output and another entering the input.
    for (const Case& c : {Case{121, 2}, Case{120, 4}}) {
        out->SetPosition(100, 50);
        in->SetPosition(c.to_x, 70);
        ListBox view;
        view.view_id = 256;
        auto* line = new CLineWnd(wire);
        // The view owns the line and deletes it on Close, while the wire belongs to the
        // container's side and serves both rounds.
        view.AddChild(line);
        view.Open();
        EXPECT_EQ(line->points().size(), c.points) << c.to_x;
        EXPECT_EQ(line->width(), 2);
        EXPECT_TRUE(line->HasFlag(VF_SELECTABLE | VF_OWNED));
        if (c.points == 4) {
            const auto& p = line->points();
            EXPECT_EQ(p[1].x - p[0].x, 10);
            EXPECT_EQ(p[3].x - p[2].x, 10);
        }
        // A move of a pin routes again.
        in->SetPosition(300, 70);
        // The gap is now 200, so the four-point route has to shrink to two: routing replaces the
        // old points and does not append to them.
        EXPECT_EQ(line->points().size(), 2u);
        view.Close();
    }
}

}  // namespace polyline_test
