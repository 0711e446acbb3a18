// Layout containers: the grid's gap and fill rules, loose groups, the
// auto-sized group of a container's controls and the control frame.
#include <gtest/gtest.h>

#include "gui/control_frame2.h"
#include "gui/control_group_auto_size.h"
#include "gui/group.h"
#include "gui/group_loose.h"
#include "gui/visual_state.h"
#include "platform/keyboard.h"
#include "platform/software_dc.h"
#include "tests/gui/gui_fixtures.h"

namespace layout_test {

using namespace gui_test;

namespace {

// A box of a fixed preferred size, owned by its container.
class Sized : public ColourBox {
public:
    // VF_OWNED is added to whatever flags the caller gives, so the container deletes the box; a
    // test that takes one out again has to delete it.
    Sized(int32_t w, int32_t h, uint32_t flags = 0, uint32_t colour = 0) : ColourBox(colour), size{w, h} {
        SetFlags(flags | VF_OWNED, true);
    }
    KvSize GetPreferredSize() override { return size; }
    KvSize size;
};

// Kept outside the tests because the key source is a plain function, which cannot capture a test's
// local.
bool g_shift = false;
bool test_shift() { return g_shift; }

// A document object that makes a box for the panel and panel visuals.
class PanelDoc : public RectDocOb {
public:
    CVisualOb* CreateView(int32_t view) override {
        // Other views get null. The group's test depends on 128: a child announced by notification
        // is shown only through the box made here.
        if (view != 128) return nullptr;
        return new ColourBox(0x00FF00, this);
    }
    void AddPanelVisuals(CVisualOb& frame) override {
        if (makes_visual) frame.AddChild(new Sized(33, 44, VF_OWNED, 0xFF));
    }
    bool makes_visual = false;
};

}  // namespace

// AddChildAt takes the row before the column. A gap follows each row and column, the last
// included: 4 below a row and 2 right of a column. The width is 10 + 2 = 12 and the height 62; the
// empty row 1 adds nothing but its gap.
TEST(GridLayout, AnEmptyRowBetweenTwoHasHeightZeroPlusItsGap) {
    CGroup g;
    auto* a = new Sized(10, 20);
    auto* b = new Sized(10, 30);
    g.AddChildAt(a, 0, 0);
    g.AddChildAt(b, 2, 0);
    EXPECT_EQ(g.GetRowCount(), 3);
    EXPECT_EQ(g.GetPreferredSize(), (KvSize{10 + 2, 20 + 4 + 0 + 4 + 30 + 4}));
    EXPECT_EQ(g.row_heights(), (std::vector<int32_t>{20, 0, 30}));
    // One pixel is less than the preferred size, so the group grows to it and places its children.
    // The second box then starts at 20 + 4 + 0 + 4 = 28.
    g.SetRect({0, 0, 1, 1});
    EXPECT_EQ(b->GetRect(), (KvRect{0, 28, 10, 58}));
    EXPECT_FALSE(a->HasFlag(VF_AUTO_DETACH));
}

TEST(GridLayout, NarrowChildrenAreLeftAlignedCentredOrWidened) {
    struct Case {
        uint32_t flags;
        KvRect want;
    };
    // Row 1 starts at 20 + 4 = 24, so every case has that top. Centring 30 in a column of 50
    // leaves (50 - 30) / 2 = 10 on the left. With both flags the fill wins, and the box spans 0 to
    // 50.
    const Case cases[] = {{0, {0, 24, 30, 44}}, {VF_CENTRE, {10, 24, 40, 44}}, {VF_FILL_WIDTH, {0, 24, 50, 44}},
                          {VF_FILL_WIDTH | VF_CENTRE, {0, 24, 50, 44}}};
    for (const Case& c : cases) {
        CGroup g;
        auto* wide = new Sized(50, 20);
        auto* narrow = new Sized(30, 20, c.flags);
        g.AddChildAt(wide, 0, 0);
        g.AddChildAt(narrow, 1, 0);
        g.SetRect({0, 0, 10, 10});
        EXPECT_EQ(g.column_widths(), (std::vector<int32_t>{50}));
        EXPECT_EQ(narrow->GetRect(), c.want) << c.flags;
    }
}

TEST(GridLayout, ShortChildrenAreCentredVerticallyUnlessTheyFillTheRow) {
    CGroup g;
    auto* tall = new Sized(10, 40);
    auto* short_one = new Sized(10, 10);
    auto* filler = new Sized(10, 10, VF_FILL_HEIGHT);
    g.AddChildAt(tall, 0, 0);
    g.AddChildAt(short_one, 0, 1);
    g.AddChildAt(filler, 0, 2);
    // The row is as high as its tallest child, 40. The short box gets (40 - 10) / 2 = 15 above it,
    // while the filler is stretched from 0 to 40. Each column is 10 wide plus a gap of 2, hence
    // the left edges 12 and 24.
    g.SetRect({0, 0, 1, 1});
    EXPECT_EQ(short_one->GetRect(), (KvRect{12, 15, 22, 25}));
    EXPECT_EQ(filler->GetRect(), (KvRect{24, 0, 34, 40}));
}

TEST(GridLayout, TooSmallGrowsAndExtraGoesToTheLastFillingColumnOnly) {
    CGroup g;
    auto* a = new Sized(20, 10, VF_FILL_WIDTH);
    auto* b = new Sized(20, 10, VF_FILL_WIDTH);
    auto* c = new Sized(20, 10);
    g.AddChildAt(a, 0, 0);
    g.AddChildAt(b, 0, 1);
    g.AddChildAt(c, 0, 2);
    // The grid needs 3 * (20 + 2) = 66 by 10 + 4 = 14. Given 5 by 5, it keeps its top left corner
    // and grows to the right and down.
    g.SetRect({5, 5, 10, 10});
    EXPECT_EQ(g.GetRect(), (KvRect{5, 5, 5 + 66, 5 + 14}));
    // 166 - 66 leaves 100 to give away. Columns 0 and 1 both hold a filling child, but only the
    // later one gets it: 20 + 100 = 120. Column 2 is pushed on to 20 + 2 + 120 + 2 = 144.
    g.SetRect({0, 0, 166, 14});
    EXPECT_EQ(g.column_widths(), (std::vector<int32_t>{20, 120, 20}));
    EXPECT_EQ(a->GetRect(), (KvRect{0, 0, 20, 10}));
    EXPECT_EQ(b->GetRect(), (KvRect{22, 0, 142, 10}));
    EXPECT_EQ(c->GetRect(), (KvRect{144, 0, 164, 10}));
    // A pure move does not lay out again.
    b->SetRect({0, 0, 1, 1});
    // The size is still 166 by 14, only the corner differs. The odd rectangle just given to the
    // second box would be overwritten if the grid placed its children anew.
    g.SetRect({10, 10, 176, 24});
    EXPECT_EQ(b->GetRect(), (KvRect{0, 0, 1, 1}));
    // Without gaps only the children count: 3 * 20 = 60 wide and 10 high.
    g.SetSpacing(0, 0);
    EXPECT_EQ(g.GetPreferredSize(), (KvSize{60, 10}));
}

TEST(GridLayout, RemovingAChildRemovesItsCell) {
    CGroup g;
    auto* a = new Sized(20, 10);
    g.AddChildAt(a, 0, 0);
    g.AddChildAt(new Sized(5, 5, VF_OWNED), 0, 1);
    // Removing hands the box back undeleted in spite of its owned flag, so the test deletes it.
    // The other box stays with the group.
    g.RemoveChild(a);
    EXPECT_EQ(g.cells().size(), 1u);
    delete a;
}

TEST(GridLayout, GridLinesRunBelowEveryRowInTheMiddleOfTheGap) {
    ListBox root;
    auto* g = new CGroup;
    g->SetFlags(VF_OWNED, true);
    g->SetHorizontalLines(true);
    g->AddChildAt(new Sized(20, 10, VF_OWNED), 0, 0);
    g->AddChildAt(new Sized(20, 10, VF_OWNED), 1, 0);
    root.AddChild(g);
    // Row 0 covers 0 to 10 and its line is at 12. Row 1 starts at 14 and ends at 24, so its line
    // is at 24 + 2 = 26, although no row follows.
    g->SetRect({0, 0, 1, 1});
    root.Open();
    SoftwareSurface s(30, 40);
    root.Paint(s);
    // Column 21 lies in the gap to the right of the 20 pixel wide boxes, so the boxes cannot have
    // coloured it.
    EXPECT_EQ(s.PixelAt(21, 12), 0xC8C8C8u);  // 10 + 4 / 2
    EXPECT_EQ(s.PixelAt(21, 26), 0xC8C8C8u);
    EXPECT_EQ(s.PixelAt(21, 13), 0u);
}

TEST(GridLayout, FocusGoesToTheLowestTabStopOrWithShiftTheHighest) {
    // The focus is kept in state shared by all tests, so it is cleared before and after; a pointer
    // left there would outlive its visual.
    visual_state() = {};
    set_shift_key_source(test_shift);
    ListBox root;
    auto* g = new CGroup;
    root.AddOwnedChild(g);
    auto* a = new Sized(5, 5);
    auto* b = new Sized(5, 5);
    a->set_tab_index(4);
    b->set_tab_index(2);
    g->AddChildAt(a, 0, 0);
    g->AddChildAt(b, 0, 1);
    // This box keeps its default tab index and must not be chosen in either direction.
    g->AddChildAt(new Sized(5, 5), 0, 2);
    root.Open();
    g_shift = false;
    g->SetFocus();
    EXPECT_EQ(visual_state().focus, b);
    g_shift = true;
    g->SetFocus();
    EXPECT_EQ(visual_state().focus, a);
    GroupLoose empty;
    // With no child to pass the focus to, the group keeps it.
    empty.SetFocus();
    EXPECT_EQ(visual_state().focus, &empty);
    g_shift = false;
    // Takes the test's function out again, so that later tests do not read g_shift.
    set_shift_key_source(nullptr);
    root.Close();
    // The focus still points at the local group, which is about to be destroyed.
    visual_state() = {};
}

TEST(LooseLayout, MeasuresTheChildrenWhereTheyAre) {
    GroupLoose loose;
    EXPECT_EQ(loose.GetPreferredSize(), (KvSize{0, 0}));
    auto* a = new Sized(30, 10, VF_OWNED);
    a->SetRect({5, 50, 6, 51});
    auto* b = new Sized(10, 10, VF_OWNED);
    b->SetRect({40, 3, 41, 4});
    loose.AddChild(a);
    loose.AddChild(b);
    // The size runs from the group's origin to the farthest edges, using each child's stored
    // corner and its preferred size. The first box reaches 5 + 30 = 35 and 50 + 10 = 60, the
    // second 40 + 10 = 50 and 13, giving 50 by 60.
    EXPECT_EQ(loose.GetPreferredSize(), (KvSize{50, 60}));
    loose.SetRect({0, 0, 50, 60});
    // Laying out keeps the corner and replaces the 1 by 1 size with the preferred 30 by 10.
    EXPECT_EQ(a->GetRect(), (KvRect{5, 50, 35, 60}));
    control_group group(nullptr);
    EXPECT_TRUE(group.HasFlag(VF_OWNED | VF_HIT_CHILDREN));
    auto* c = new Sized(10, 10, VF_OWNED);
    c->SetRect({20, 20, 21, 21});
    group.AddChild(c);
    // Measured in the same way, 20 + 10 in both directions, but this group does not resize its
    // children when it is laid out.
    EXPECT_EQ(group.GetPreferredSize(), (KvSize{30, 30}));
    group.SetRect({0, 0, 30, 30});
    EXPECT_EQ(c->GetRect(), (KvRect{20, 20, 21, 21}));  // left alone
}

TEST(AutoSizedGroup, ShowsItsChildrenFromTheirUnionsCorner) {
    ListBox root;
    root.SetRect({0, 0, 200, 200});
    auto* auto_group = new control_group_auto_size;
    root.AddOwnedChild(auto_group);
    auto_group->SetRect({10, 10, 11, 11});
    auto* a = new ColourBox(0x0000FF);
    a->SetFlags(VF_OWNED, true);
    a->SetRect({200, 100, 250, 180});
    auto* b = new ColourBox(0x00FF00);
    b->SetFlags(VF_OWNED, true);
    b->SetRect({250, 100, 300, 120});
    auto_group->AddChild(a);
    auto_group->AddChild(b);
    // The union of both boxes is 200, 100 to 300, 180, so the size is 100 by 80, and its corner
    // becomes the scroll origin.
    EXPECT_EQ(auto_group->GetPreferredSize(), (KvSize{100, 80}));
    EXPECT_EQ(auto_group->GetScrollOrigin(), (KvPoint{200, 100}));
    auto_group->Refit();
    // Refitting changes the size only; the group's own corner stays at 10, 10.
    EXPECT_EQ(auto_group->GetRect(), (KvRect{10, 10, 110, 90}));
    EXPECT_EQ(auto_group->GetViewId(), 128);
    root.Open();
    SoftwareSurface s(200, 200);
    root.Paint(s);
    EXPECT_EQ(s.PixelAt(10, 10), rgb(0x0000FF));
    // The second box starts at 250, 100. Taking off the origin 200, 100 and adding the group's
    // corner 10, 10 puts it at 60, 10. It is 20 high, so at 60, 40 there is neither box.
    EXPECT_EQ(s.PixelAt(60, 10), rgb(0x00FF00));
    EXPECT_EQ(s.PixelAt(60, 40), 0u);
    EXPECT_EQ(root.FindVisualAt({15, 15}), a);
    // This is 270, 150 in the children's coordinates: right of the first box and below the second.
    // The group itself is not hit, so the root is found.
    EXPECT_EQ(root.FindVisualAt({80, 60}), &root);  // no child there
    root.Close();
}

TEST(AutoSizedGroup, RefitsOnMovesAddedAndDeletedChildren) {
    ListBox root;
    root.SetRect({0, 0, 500, 500});
    PanelDoc container;  // the watched container
    PanelDoc da, db;
    da.rects[128] = {100, 100, 120, 120};
    db.rects[128] = {150, 130, 170, 150};
    auto* group = new control_group_auto_size;
    root.AddOwnedChild(group);
    group->WatchContainer(&container);
    group->AddOwnedChild(new ColourBox(0, &da));
    group->AddOwnedChild(new ColourBox(0, &db));
    root.Open();
    group->Refit();
    // The children take their rectangles from their documents' entry for view 128. The union is
    // 100, 100 to 170, 150, which is 70 by 50.
    EXPECT_EQ(group->GetRect(), (KvRect{0, 0, 70, 50}));
    // 35: a child moved.
    db.SetRect(128, {150, 130, 200, 150});
    EXPECT_EQ(group->GetRect(), (KvRect{0, 0, 100, 50}));
    // 17 from the watched container: a new child's panel view.
    PanelDoc dc;
    dc.rects[128] = {10, 10, 20, 20};
    container.Notify(NC_CHILD_ADDED, notify_arg(&dc));
    // The group has asked the new document for its box. The union now runs from 10, 10 to 200,
    // 150, so both the size and the scroll origin change.
    EXPECT_EQ(group->GetRect(), (KvRect{0, 0, 190, 140}));
    EXPECT_EQ(group->GetScrollOrigin(), (KvPoint{10, 10}));
    // 17 from another notifier is ignored.
    PanelDoc stranger, dd;
    dd.rects[128] = {0, 0, 5, 5};
    // The group hears this notifier too, so what is tested is the comparison with the watched
    // container, not a missing link.
    stranger.AddListener(group);
    stranger.Notify(NC_CHILD_ADDED, notify_arg(&dd));
    EXPECT_EQ(group->GetRect(), (KvRect{0, 0, 190, 140}));
    stranger.RemoveListener(group);
    // 16: a child document went.
    container.Notify(NC_CHILD_GONE, notify_arg(&db));
    // The second document still exists here; the notification alone removes its box. What remains
    // is 10, 10 to 120, 120.
    EXPECT_EQ(group->GetRect(), (KvRect{0, 0, 110, 110}));
    root.Close();
}

TEST(ControlFrame, TakesItsModulesVisualOr20By20) {
    ListBox root;
    PanelDoc none;
    auto* empty = new control_frame2(&none);
    root.AddChild(empty);
    EXPECT_EQ(empty->GetPreferredSize(), (KvSize{20, 20}));
    PanelDoc maker;
    maker.makes_visual = true;
    // Only the corner of this rectangle is kept. The size comes from the module's visual: 7 + 33 =
    // 40 and 8 + 44 = 52.
    maker.rects[0] = {7, 8, 9, 10};
    auto* frame = new control_frame2(&maker);
    root.AddChild(frame);
    EXPECT_TRUE(frame->HasFlag(VF_OWNED | VF_AUTO_SIZE | VF_HIT_CHILDREN));
    root.Open();
    // The module's visual is looked for after opening, and the test stops here if there is none,
    // because the lines below use it.
    ASSERT_TRUE(frame->child());
    EXPECT_EQ(frame->GetPreferredSize(), (KvSize{33, 44}));
    EXPECT_EQ(frame->GetRect(), (KvRect{7, 8, 40, 52}));
    EXPECT_EQ(frame->child()->GetRect(), (KvRect{0, 0, 33, 44}));
    EXPECT_EQ(empty->GetRect(), (KvRect{0, 0, 20, 20}));
    // The frame does not take over its module's selection.
    maker.SetSelected(true, false);
    EXPECT_FALSE(frame->IsSelected());
    root.Close();
}

}  // namespace layout_test
