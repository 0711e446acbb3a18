// The scrolling panel's arithmetic without a window system: ranges and
// pages by the quarter rule with both bars, the modes, line, page, thumb
// and wheel steps and their limits, and origins that survive re-layouts.
#include <gtest/gtest.h>

#include "gui/scroll_decorator.h"
#include "gui/visual_state.h"
#include "platform/wnd.h"
#include "tests/gui/gui_fixtures.h"

namespace scroll_test {

using namespace gui_test;

namespace {

// A content visual with children and a preferred size of its own.
class Content : public ListBox {
public:
    KvSize GetPreferredSize() override { return preferred; }
    KvSize preferred{600, 500};
};

// A scrolling panel over a content whose one child ends exactly at reach. That child sets how far
// the content extends for the scroll ranges, independently of the preferred size of 600 x 500. The
// box is added before Open, so the first layout already sees it.
struct Scrolled {
    explicit Scrolled(KvPoint reach, int32_t mode = 0, KvRect rect = {0, 0, 250, 200}) {
        content = new Content;
        auto* corner = new ColourBox(0);
        corner->SetRect({reach.x - 10, reach.y - 10, reach.x, reach.y});
        content->AddOwnedChild(corner);
        scroll.set_scroll_mode(mode);
        scroll.AddChild(content);
        // The flag hands the content to the panel for deletion; the raw pointer is valid while the
        // panel keeps it.
        content->SetFlags(VF_OWNED, true);
        scroll.SetRect(rect);
        scroll.Open();
    }
    ScrollDecorator scroll;
    Content* content = nullptr;
};

// The bar sizes come from the platform, so expectations are computed from them and not written as
// constants.
const int32_t kBar = CWnd::VerticalScrollBarWidth();
const int32_t kBarHeight = CWnd::HorizontalScrollBarHeight();

}  // namespace

TEST(ScrollDecorator, BothBarsFollowTheQuarterRule) {
    Scrolled s({400, 300});
    // Both axes overhang, so each bar takes room from the other axis. With bars 16 wide the
    // horizontal overhang is 400 - 234 = 166, the page 166 / 4 = 41 and the maximum 207. Maximum
    // less page is the overhang again.
    const int32_t eh = 400 - (250 - kBar), ev = 300 - (200 - kBarHeight);
    const ScrollBarState& h = s.scroll.bar(KV_SB_HORZ);
    const ScrollBarState& v = s.scroll.bar(KV_SB_VERT);
    EXPECT_EQ(h.minimum, 0);
    EXPECT_EQ(h.maximum, eh + eh / 4);
    EXPECT_EQ(h.page, eh / 4);
    EXPECT_EQ(v.maximum, ev + ev / 4);
    EXPECT_EQ(v.page, ev / 4);
    EXPECT_TRUE(h.shown());
    EXPECT_TRUE(v.shown());
    EXPECT_EQ(s.content->GetRect(), (KvRect{0, 0, 600, 500})) << "the content takes its preferred size";
}

TEST(ScrollDecorator, BarsShowOnlyWhereTheContentOverhangs) {
    struct Case {
        KvPoint reach;
        bool horizontal, vertical;
    };
    // The view is 250 x 200. A reach of (240, 195) fits it whole and must show no bars, although
    // it might not fit once room for both bars was taken off: a bar takes room where it is needed.
    const Case cases[] = {
        {{200, 150}, false, false},
        {{400, 150}, true, false},  // only wider: no room taken for a vertical bar
        {{200, 300}, false, true},
        {{240, 195}, false, false},
    };
    for (const Case& c : cases) {
        Scrolled s(c.reach);
        EXPECT_EQ(s.scroll.bar(KV_SB_HORZ).shown(), c.horizontal) << c.reach.x << "," << c.reach.y;
        EXPECT_EQ(s.scroll.bar(KV_SB_VERT).shown(), c.vertical) << c.reach.x << "," << c.reach.y;
    }
}

TEST(ScrollDecorator, ModeOneScrollsOnlyOnceScrolled) {
    Scrolled s({400, 300}, 1);
    EXPECT_FALSE(s.scroll.bar(KV_SB_HORZ).shown());
    EXPECT_FALSE(s.scroll.bar(KV_SB_VERT).shown());
    // The overhang alone shows no bars in this mode; a non-zero origin followed by an update
    // brings them in.
    s.scroll.ScrollTo(5, 5);
    s.scroll.UpdateScrollBars();
    EXPECT_EQ(s.scroll.content_size(), (KvSize{600, 500}));
    EXPECT_TRUE(s.scroll.bar(KV_SB_VERT).shown());
}

TEST(ScrollDecorator, LineStepsStopAtZeroAndAtTheLimit) {
    Scrolled s({400, 300});
    const int32_t limit = s.scroll.bar(KV_SB_VERT).limit();
    s.scroll.ScrollBy(KV_SB_VERT, SC_LINE_UP, 0);
    EXPECT_EQ(s.scroll.GetScrollOrigin(), (KvPoint{0, 0}));
    s.scroll.ScrollBy(KV_SB_VERT, SC_LINE_DOWN, 0);
    EXPECT_EQ(s.scroll.GetScrollOrigin(), (KvPoint{0, 10}));
    // A line is 10 pixels, so these steps ask for 1000 more, far past an overhang of 100 plus the
    // bar's height. The origin and the bar have to stop at the same value.
    for (int i = 0; i < 100; ++i) s.scroll.ScrollBy(KV_SB_VERT, SC_LINE_DOWN, 0);
    EXPECT_EQ(s.scroll.GetScrollOrigin().y, limit);
    EXPECT_EQ(s.scroll.bar(KV_SB_VERT).position, limit);
    s.scroll.ScrollBy(KV_SB_HORZ, SC_LINE_DOWN, 0);
    EXPECT_EQ(s.scroll.GetScrollOrigin(), (KvPoint{10, limit}));
}

TEST(ScrollDecorator, PagesStepByOneLessThanThePageAndTheThumbGoesWhereItIsDragged) {
    Scrolled s({400, 300});
    const ScrollBarState& h = s.scroll.bar(KV_SB_HORZ);
    s.scroll.ScrollBy(KV_SB_HORZ, SC_PAGE_DOWN, 0);
    // With bars 16 wide the page is 41 and the step 40, so one column stays in sight as a guide.
    EXPECT_EQ(s.scroll.GetScrollOrigin().x, h.page - 1);
    s.scroll.ScrollBy(KV_SB_HORZ, SC_PAGE_UP, 0);
    EXPECT_EQ(s.scroll.GetScrollOrigin().x, 0);
    // For a thumb drag the last argument is an absolute position, not a distance. The large value
    // further down shows that it is clamped to the limit.
    s.scroll.ScrollBy(KV_SB_HORZ, SC_THUMB_TRACK, 77);
    EXPECT_EQ(s.scroll.GetScrollOrigin().x, 77);
    s.scroll.ScrollBy(KV_SB_HORZ, SC_THUMB_POSITION, 5);  // the end of a drag: no step
    EXPECT_EQ(s.scroll.GetScrollOrigin().x, 77);
    s.scroll.ScrollBy(KV_SB_HORZ, SC_THUMB_TRACK, 100000);
    EXPECT_EQ(s.scroll.GetScrollOrigin().x, h.limit());
}

TEST(ScrollDecorator, TheWheelStopsOnePixelShortOfTheLimitAndNeverBelowZero) {
    Scrolled s({400, 300});
    const int32_t limit = s.scroll.bar(KV_SB_VERT).limit();
    s.scroll.ScrollWheel(-120);  // towards the user: down the content
    // One notch moves 120 pixels. If the limit is 116, say, the first notch already stops at 115,
    // whereas line steps can reach the limit itself.
    EXPECT_EQ(s.scroll.GetScrollOrigin().y, 120 < limit ? 120 : limit - 1);
    for (int i = 0; i < 10; ++i) s.scroll.ScrollWheel(-120);
    EXPECT_EQ(s.scroll.GetScrollOrigin().y, limit - 1);
    for (int i = 0; i < 10; ++i) s.scroll.ScrollWheel(120);
    EXPECT_EQ(s.scroll.GetScrollOrigin().y, 0);
    // No vertical range: the position stays at 0.
    Scrolled flat({400, 150});
    ASSERT_FALSE(flat.scroll.bar(KV_SB_VERT).shown());
    // With a limit of 0, stopping one short would give -1; the position must stay at 0 in both
    // directions.
    flat.scroll.ScrollWheel(-120);
    flat.scroll.ScrollWheel(120);
    EXPECT_EQ(flat.scroll.GetScrollOrigin(), (KvPoint{0, 0}));
    EXPECT_EQ(flat.scroll.bar(KV_SB_VERT).position, 0);
}

TEST(ScrollDecorator, AnOriginFromALargerLayoutStaysOnlyNegativesAreClamped) {
    Scrolled s({400, 300});
    // The two axes show the two rules: -30 becomes 0, while 900 lies past the range and is kept.
    // The origin and the bar's position can therefore differ, and one cannot stand in for the
    // other.
    s.scroll.ScrollTo(-30, 900);
    s.scroll.UpdateScrollBars();
    EXPECT_EQ(s.scroll.GetScrollOrigin(), (KvPoint{0, 900}));
    EXPECT_EQ(s.scroll.bar(KV_SB_VERT).position, s.scroll.bar(KV_SB_VERT).limit()) << "the bar itself is clamped";
}

TEST(ScrollDecorator, PressesAndPointsAreInContentCoordinates) {
    visual_state() = {};
    Scrolled s({400, 300});
    struct Presses : ColourBox {
        Presses() : ColourBox(0) {}
        void HandleLButtonDown(uint32_t, int32_t x, int32_t y) override { at.push_back({x, y}); }
        std::vector<KvPoint> at;
    };
    auto* target = new Presses;
    target->SetRect({0, 100, 50, 150});
    s.content->AddOwnedChild(target, true);
    s.scroll.ScrollTo(0, 120);
    // The target covers content rows 100 to 150, so (10, 130) hits it and maps to 130 - 100 = 30.
    // Adding the origin of 120 a second time would give 250 and miss.
    EXPECT_EQ(s.scroll.FindVisualAt({10, 130}), target);
    EXPECT_EQ(s.scroll.MapPointTo(target, {10, 130}), (KvPoint{10, 30}));
}

TEST(ScrollDecorator, PreferredSizeIsRoomForTheBarsOrTheContentInModeThree) {
    Scrolled s({400, 300});
    EXPECT_EQ(s.scroll.GetPreferredSize(), (KvSize{kBar, kBarHeight}));
    s.scroll.set_scroll_mode(3);
    EXPECT_EQ(s.scroll.GetPreferredSize(), (KvSize{600, 500}));
    // A side is capped at 1000. The capped side needs a bar, and that bar takes its room from the
    // other side: 1500 x 400 gives 1000 wide and 400 plus the height of the horizontal bar.
    s.content->preferred = {1500, 400};
    EXPECT_EQ(s.scroll.GetPreferredSize(), (KvSize{1000, 400 + kBarHeight}));
    s.content->preferred = {300, 2000};
    EXPECT_EQ(s.scroll.GetPreferredSize(), (KvSize{300 + kBar, 1000}));
}

}  // namespace scroll_test
