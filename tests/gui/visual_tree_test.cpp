// The visual tree: hit testing, tab order, snapped moves, keeping children
// reachable, double clicks, the process-wide pointers, notifications and
// menus.
#include <gtest/gtest.h>

#include "document/generic_parameter.h"
#include "gui/border.h"
#include "gui/visual_state.h"
#include "platform/keyboard.h"
#include "platform/software_dc.h"
#include "platform/system_colours.h"
#include "tests/document/test_parameter.h"
#include "tests/gui/gui_fixtures.h"

namespace visual_tree_test {

using namespace gui_test;

namespace {

// Milliseconds, read through test_clock. StateGuard resets neither this nor g_shift, so a test
// that uses them sets its own start and puts Shift back.
uint32_t g_now = 0;
uint32_t test_clock() { return g_now; }
bool g_shift = false;
bool test_shift() { return g_shift; }

// Clears the process-wide visual state and installs the fake clock and Shift key, then undoes
// both. Each test declares it first, so it is destroyed last, after the local visuals have been
// torn down.
struct StateGuard {
    StateGuard() {
        visual_state() = {};
        set_visual_clock(test_clock);
        set_shift_key_source(test_shift);
    }
    ~StateGuard() {
        visual_state() = {};
        set_visual_clock(nullptr);
        set_shift_key_source(nullptr);
    }
};

// The parent owns the box, so the returned pointer goes stale once the parent deletes it. Boxes
// join the tail of the child list unless front is true, which puts them at the head.
ColourBox* add_box(ListBox& parent, KvRect r, uint32_t colour = 0, bool front = false) {
    auto* b = new ColourBox(colour);
    b->SetRect(r);
    parent.AddOwnedChild(b, front);
    return b;
}

}  // namespace

// Both nonzero flag values let the pointer through the group itself while its child stays
// reachable. With 0x80, (15, 15) finds the child at 10..20, but (40, 40), inside the group and
// outside the child, falls through to the root.
TEST(VisualTree, HitTestsFallThroughGroupsThatHitTheirChildren) {
    StateGuard g;
    struct Case {
        uint32_t group_flags;
        KvPoint point;
        const char* found;  // "child", "group", "root"
    };
    const Case cases[] = {
        {0, {15, 15}, "child"},     {0, {40, 40}, "group"},       {0x80, {15, 15}, "child"},
        {0x80, {40, 40}, "root"},   {0x20000, {40, 40}, "root"},  {0x20000, {15, 15}, "child"},
        {0x80, {200, 200}, "root"},
    };
    for (const Case& c : cases) {
        ListBox root;
        root.SetRect({0, 0, 300, 300});
        auto* group = new ListBox;
        group->SetFlags(c.group_flags, true);
        group->SetRect({0, 0, 100, 100});
        root.AddOwnedChild(group);
        ColourBox* child = add_box(*group, {10, 10, 20, 20});
        root.Open();
        CVisualOb* hit = root.FindVisualAt(c.point);
        const char* name = hit == child ? "child" : hit == group ? "group" : hit == &root ? "root" : "?";
        EXPECT_STREQ(name, c.found) << "flags " << c.group_flags << " at " << c.point.x;
    }
}

TEST(VisualTree, HeadOfTheListIsFoundAndPaintedOnTop) {
    StateGuard g;
    ListBox root;
    root.SetRect({0, 0, 40, 40});
    // The boxes overlap from 10 to 30, so (15, 15) shows that the head wins the hit test and is
    // painted last. (5, 5) lies in the red box alone and (35, 5) in neither, where the surface
    // keeps its 0.
    add_box(root, {0, 0, 30, 30}, 0x0000FF);         // red, tail
    ColourBox* front = add_box(root, {10, 10, 40, 40}, 0xFF0000, true);  // blue, head
    root.Open();
    EXPECT_EQ(root.FindVisualAt({15, 15}), front);
    SoftwareSurface surface(40, 40);
    root.Paint(surface);
    EXPECT_EQ(surface.PixelAt(15, 15), rgb(0xFF0000));
    EXPECT_EQ(surface.PixelAt(5, 5), rgb(0x0000FF));
    EXPECT_EQ(surface.PixelAt(35, 5), 0u);
}

TEST(VisualTree, TabOrderWrapsAndShiftGoesBack) {
    StateGuard g;
    ListBox root;
    auto* panel = new ListBox;
    root.AddOwnedChild(panel);
    ColourBox* a = add_box(*panel, {0, 0, 10, 10});
    ColourBox* b = add_box(*panel, {0, 0, 10, 10});
    ColourBox* c = add_box(*panel, {0, 0, 10, 10});
    // Gets no tab index. Tabbing from here goes to the lowest index, and tabbing on from c wraps
    // to a, although this box follows c in the list.
    ColourBox* none = add_box(*panel, {0, 0, 10, 10});
    a->set_tab_index(0);
    b->set_tab_index(1);
    c->set_tab_index(2);
    root.Open();
    struct Case {
        ColourBox* from;
        uint32_t key;
        bool shift;
        ColourBox* to;
    };
    // Key 9 is Tab; 13, Enter, steps forward like it. Shift reverses the step, and both ends wrap:
    // c goes on to a, a goes back to c.
    const Case cases[] = {{b, 9, false, c}, {b, 9, true, a}, {c, 9, false, a}, {a, 9, true, c},
                          {a, 13, false, b}, {none, 9, false, a}};
    for (const Case& k : cases) {
        g_shift = k.shift;
        k.from->SetFocus();
        EXPECT_TRUE(k.from->HandleTabKey(k.key));
        EXPECT_EQ(visual_state().focus, k.to);
    }
    EXPECT_FALSE(a->HandleTabKey('x'));
    g_shift = false;
}

// Index 3 is the highest inside inner, so the search goes on one level up, where inner has index 0
// and after has 1. In the wrapping test above the panel is given no index, and the order stays
// inside it.
TEST(VisualTree, TabOrderClimbsToTheParentsLevel) {
    StateGuard g;
    ListBox root;
    auto* inner = new ListBox;
    inner->set_tab_index(0);
    root.AddOwnedChild(inner);
    auto* after = new ColourBox(0);
    after->set_tab_index(1);
    root.AddOwnedChild(after);
    ColourBox* last_inside = add_box(*inner, {0, 0, 5, 5});
    last_inside->set_tab_index(3);
    root.Open();
    last_inside->SetFocus();
    last_inside->TabToNext(true);
    EXPECT_EQ(visual_state().focus, after);
}

TEST(VisualTree, MovesSnapTheCentreAndTopToTheGrid) {
    StateGuard g;
    struct Case {
        KvRect start;
        int32_t dx, dy;
        KvRect end;
    };
    // The horizontal centre and the top edge are rounded down to a multiple of 8, and the size is
    // kept. Row four shows that even a zero move snaps a box that is off the grid. In the last row
    // the 16 wide box has its centre at 0, so its left edge is -8.
    const Case cases[] = {
        {{0, 0, 16, 10}, 3, 3, {0, 0, 16, 10}},     // centre 8 + 3 -> 8; top 3 -> 0
        {{0, 0, 16, 10}, 8, 8, {8, 8, 24, 18}},
        {{0, 0, 16, 10}, 15, 0, {8, 0, 24, 10}},     // centre 23 -> 16
        {{4, 4, 14, 14}, 0, 0, {3, 0, 13, 10}},      // centre 9 -> 8, top 4 -> 0
        {{0, 16, 16, 26}, -1, -1, {-8, 8, 8, 18}},   // centre 7 -> 0, top 15 -> 8
    };
    for (const Case& c : cases) {
        ListBox parent;
        parent.grid = 8;
        ColourBox* box = add_box(parent, c.start);
        box->MoveBy(c.dx, c.dy);
        EXPECT_EQ(box->GetRect(), c.end);
    }
}

TEST(VisualTree, DraggingMovesTheSelectedSiblingsAndMarksTheDocument) {
    StateGuard g;
    struct Doc : DocumentLink {
        void SetModified(bool m) override { modified = m; }
        void Notify(int32_t, CDocOb*) override {}
        void OpenWindow(CDocOb*, int32_t, const std::string&, int32_t) override {}
        ApplicationLink* Application() override { return nullptr; }
        bool modified = false;
    } document;
    ListBox parent;
    parent.grid = 8;
    RectDocOb da, db, dc;
    // Selection lives in the document objects, not in the visuals: a and b move together because
    // da and db are selected, while c stays. The move marks the document through this link.
    for (RectDocOb* d : {&da, &db, &dc}) d->document = &document;
    da.SetSelected(true, false);
    db.SetSelected(true, false);
    auto* a = new ColourBox(0, &da);
    auto* b = new ColourBox(0, &db);
    auto* c = new ColourBox(0, &dc);
    for (ColourBox* v : {a, b, c}) {
        parent.AddOwnedChild(v);
        v->SetRect({0, 0, 16, 16});
    }
    parent.Open();
    // The drag distance is counted from here: (12, 7) - (4, 4) = (8, 3). On the grid of 8 the
    // centre goes from 8 to 16 and the top from 3 back to 0, which gives {8, 0, 24, 16}.
    visual_state().last_pointer = {4, 4};
    a->OnMouseMove(0, 4 + 8, 4 + 3);
    EXPECT_EQ(a->GetRect(), (KvRect{8, 0, 24, 16}));
    EXPECT_EQ(b->GetRect(), (KvRect{8, 0, 24, 16}));
    EXPECT_EQ(c->GetRect(), (KvRect{0, 0, 16, 16}));
    EXPECT_TRUE(document.modified);
    // The document objects are declared after parent and so destroyed before it. Closing now
    // deletes the owned boxes while their objects still exist.
    parent.Close();
}

TEST(VisualTree, KeepChildInsideLeavesTwentyPixelsReachable) {
    StateGuard g;
    struct Case {
        KvRect child;
        KvRect after;
    };
    // The child is moved, not resized. Sideways it may hang out while 20 pixels remain: a right
    // edge at -60 moves to 20, a left edge at 290 to 300 - 20 = 280. The top edge may not go above
    // 0 or below 200 - 20 = 180.
    const Case cases[] = {
        {{10, 10, 50, 50}, {10, 10, 50, 50}},
        {{-100, 10, -60, 50}, {-20, 10, 20, 50}},       // right edge 20 inside
        {{290, 10, 330, 50}, {280, 10, 320, 50}},       // left edge 20 from the right
        {{10, -30, 50, 10}, {10, 0, 50, 40}},           // top edge inside
        {{10, 295, 50, 335}, {10, 180, 50, 220}},       // top 20 above the bottom
    };
    for (const Case& c : cases) {
        ListBox parent;
        parent.SetRect({0, 0, 300, 200});
        ColourBox* box = add_box(parent, c.child);
        parent.KeepChildInside(box);
        EXPECT_EQ(box->GetRect(), c.after);
    }
}

TEST(VisualTree, ShiftChildrenToOriginStartsFromTheFirstChild) {
    StateGuard g;
    ListBox parent;
    // The shift is the smallest left and the smallest top, taken separately: 1400 from b and 1200
    // from a. All coordinates lie above 1000, so a minimum search that began at a small constant
    // instead of the first child would fail here.
    ColourBox* a = add_box(parent, {1500, 1200, 1510, 1210});
    ColourBox* b = add_box(parent, {1400, 1300, 1420, 1310});
    parent.ShiftChildrenToOrigin();
    EXPECT_EQ(a->GetRect(), (KvRect{100, 0, 110, 10}));
    EXPECT_EQ(b->GetRect(), (KvRect{0, 100, 20, 110}));
    EXPECT_EQ(parent.GetChildrenExtent(), (KvPoint{110, 110}));
}

TEST(VisualTree, APressWithin200MsIsAlsoADoubleClick) {
    StateGuard g;
    ListBox parent;
    ColourBox* a = add_box(parent, {0, 0, 10, 10});
    ColourBox* b = add_box(parent, {0, 0, 10, 10});
    g_now = 100000;
    a->OnLButtonDown(0, 1, 1);
    g_now += 199;
    // This press comes 199 ms after the one on a, yet it counts: the time is shared between
    // visuals, not kept for each. A gap of exactly 200 ms, as in the next press, is too long.
    b->OnLButtonDown(0, 1, 1);
    EXPECT_EQ(b->double_clicks, 1);
    g_now += 200;
    b->OnLButtonDown(0, 1, 1);
    EXPECT_EQ(b->double_clicks, 1);
    EXPECT_EQ(a->double_clicks, 0);
}

TEST(VisualTree, ActivationGivesTheFocusToTheLowestSelectableVisual) {
    StateGuard g;
    ListBox root;
    auto* outer = new ListBox;
    outer->SetFlags(VF_SELECTABLE, true);
    root.AddOwnedChild(outer);
    ColourBox* leaf = add_box(*outer, {0, 0, 5, 5});
    leaf->SetFlags(VF_SELECTABLE, true);
    root.Open();
    leaf->OnLButtonDown(0, 1, 1);
    EXPECT_EQ(visual_state().focus, leaf);
}

TEST(VisualTree, DeletingAVisualClearsEveryPointerToIt) {
    StateGuard g;
    MenuRecorder menus;
    ListBox root;
    ColourBox* v = add_box(root, {0, 0, 10, 10});
    root.Open();
    v->SetFocus();
    v->SetCapture();
    VisualState& s = visual_state();
    s.key_target = v;
    s.menu_target = v;
    ASSERT_EQ(s.capture, v);
    // The parent owns the box, so it has to leave the child list before the test deletes it, or it
    // would be deleted twice.
    root.RemoveChild(v);
    delete v;
    EXPECT_EQ(s.focus, nullptr);
    EXPECT_EQ(s.capture, nullptr);
    EXPECT_EQ(s.key_target, nullptr);
    EXPECT_EQ(s.menu_target, nullptr);
    EXPECT_FALSE(route_menu_command(root, 34930));
}

TEST(VisualTree, MenuCommandsReachTheMenuTargetInItsSpaceOnce) {
    StateGuard g;
    struct CommandBox : ColourBox {
        CommandBox() : ColourBox(0) {}
        void OnCommand(int32_t id, int32_t x, int32_t y) override {
            last = {x, y};
            this->id = id;
        }
        KvPoint last{};
        int32_t id = 0;
    };
    ListBox root;
    auto* target = new CommandBox;
    target->SetRect({30, 40, 60, 60});
    root.AddOwnedChild(target);
    root.Open();
    visual_state().menu_target = target;
    // The command gets this position in the target's own space: (35, 45) less the origin (30, 40)
    // is (5, 5). Routing also clears the target, so a second command finds none and returns false.
    visual_state().last_pointer = {35, 45};
    EXPECT_TRUE(route_menu_command(root, 34930));
    EXPECT_EQ(target->id, 34930);
    EXPECT_EQ(target->last, (KvPoint{5, 5}));
    EXPECT_EQ(visual_state().menu_target, nullptr);
    EXPECT_FALSE(route_menu_command(root, 34930));
}

TEST(VisualTree, RepeatedRectanglesRepaintOnceAndMovesRepaintBothAreas) {
    StateGuard g;
    ListBox parent;
    parent.Open();
    auto* box = new ColourBox(0);
    parent.AddOwnedChild(box);
    box->Open();
    // Drops whatever adding and opening the box recorded, so that the counts below belong to
    // SetRect alone.
    parent.invalidated.clear();
    box->SetRect({10, 10, 20, 20});
    box->SetRect({10, 10, 20, 20});
    ASSERT_EQ(parent.invalidated.size(), 1u);
    parent.invalidated.clear();
    // Old and new area are joined into one rectangle: 10..20 and 30..40 give 10..40, including the
    // gap between them.
    box->SetRect({30, 10, 40, 20});
    ASSERT_EQ(parent.invalidated.size(), 1u);
    EXPECT_EQ(parent.invalidated[0], (KvRect{10, 10, 40, 20}));
}

TEST(VisualTree, RectangleNotificationsApplyOnlyForTheirViewAndObject) {
    StateGuard g;
    ListBox parent;
    parent.view_id = 128;
    RectDocOb doc, other;
    auto* box = new ColourBox(0, &doc);
    parent.AddOwnedChild(box);
    parent.Open();
    doc.rects[128] = {5, 5, 15, 15};
    // This call names a view other than the parent's 128, the next one another object. The
    // rectangle is taken over only when both match.
    box->Notify(&doc, NC_RECT, 256);
    box->Notify(&other, NC_RECT, 128);
    EXPECT_EQ(box->last_rect(), (KvRect{}));
    box->Notify(&doc, NC_RECT, 128);
    EXPECT_EQ(box->last_rect(), (KvRect{5, 5, 15, 15}));
    // Through the object's notifier.
    doc.SetRect(128, {1, 1, 2, 2});
    EXPECT_EQ(box->last_rect(), (KvRect{1, 1, 2, 2}));
    parent.Close();
}

TEST(VisualTree, SelectionNotificationsRepaintOnlySelectableVisuals) {
    StateGuard g;
    ListBox parent;
    RectDocOb da, db;
    auto* plain = new ColourBox(0, &da);
    auto* selectable = new ColourBox(0, &db);
    selectable->SetFlags(VF_SELECTABLE, true);
    parent.AddOwnedChild(plain);
    parent.AddOwnedChild(selectable);
    parent.Open();
    parent.invalidated.clear();
    da.SetSelected(true, false);
    EXPECT_TRUE(parent.invalidated.empty());
    db.SetSelected(true, false);
    EXPECT_EQ(parent.invalidated.size(), 1u);
    parent.Close();
}

TEST(VisualTree, AVisualForgetsADocumentObjectThatGoes) {
    StateGuard g;
    ListBox parent;
    auto* doc = new RectDocOb;
    auto* box = new ColourBox(0, doc);
    parent.AddOwnedChild(box);
    parent.Open();
    // The box is still open and listening here. It has to drop its pointer, or closing it later
    // would reach into freed memory.
    delete doc;
    EXPECT_EQ(box->GetDocOb(), nullptr);
    parent.Close();  // stops listening to nothing
}

TEST(VisualTree, EnumPopupOffersOneItemPerValueUpToTheRoutedRange) {
    StateGuard g;
    MenuRecorder menus;
    struct Case {
        const char* list;
        size_t items;
        const char* first;
    };
    // Items stand for consecutive values. "x=2,y" gives four because 0 and 1 get items too and y
    // counts on from 2 to 3. The 501 values of the range are cut to 200 items, so the last id is
    // 35126.
    const Case cases[] = {{"a,b,c,d", 4, "a"}, {"x=2,y", 4, ""}, {"range 0,500", 200, "0"}};
    for (const Case& c : cases) {
        TestParameter p("Choice", 0, "0", c.list);
        ColourBox box(0);
        box.PopupEnumMenu(0, 0, p);
        ASSERT_FALSE(menus.menus.empty());
        const auto& items = menus.menus.back();
        EXPECT_EQ(items.size(), c.items) << c.list;
        EXPECT_EQ(items.front().id, 34927u);
        EXPECT_EQ(items.front().text, c.first);
        EXPECT_EQ(items.back().id, 34927u + c.items - 1);
        EXPECT_EQ(visual_state().menu_target, &box);
        // The next round's box may lie at the same address, so a pointer left here could pass that
        // round's check without being set again.
        visual_state().menu_target = nullptr;
    }
}

TEST(VisualTree, ContextMenusAskTheDocumentObjectOrPassToTheParent) {
    StateGuard g;
    MenuRecorder menus;
    struct MenuDoc : RectDocOb {
        void AddContextMenuItems(CMenu* menu, int32_t, int32_t, int32_t) override { menu->AppendItem(7, "Seven"); }
    } doc;
    ListBox root(&doc);
    root.SetRect({0, 0, 100, 100});
    doc.rects[0] = {0, 0, 100, 100};
    auto* passes = new ColourBox(0);
    // The point (15, 15) lies in this box, which passes the request up. The root asks its own
    // document object for the items and becomes the menu target, so the chosen command goes to the
    // root.
    passes->SetFlags(VF_MENU_UP, true);
    passes->SetRect({10, 10, 20, 20});
    root.AddOwnedChild(passes);
    root.Open();
    root.ShowContextMenu({500, 500}, {15, 15});
    ASSERT_EQ(menus.menus.size(), 1u);
    ASSERT_EQ(menus.menus[0].size(), 1u);
    EXPECT_EQ(menus.menus[0][0].text, "Seven");
    EXPECT_EQ(visual_state().menu_target, &root);
    root.Close();
}

TEST(VisualTree, BorderSizesFollowTheChild) {
    StateGuard g;
    struct Case {
        bool thick;
        KvRect given;
        KvRect border, child;
    };
    // The border takes 1 pixel, or 3 when thick, from width and height. A rectangle below the
    // preferred size grows to it: from 5, a width of 40 + 3 ends at 48. A larger one is kept and
    // the child fills it, 100 - 1 = 99. The child's rectangle is relative to the border, so it
    // starts at 0.
    const Case cases[] = {
        {false, {0, 0, 10, 10}, {0, 0, 41, 21}, {0, 0, 40, 20}},
        {true, {5, 5, 10, 10}, {5, 5, 48, 28}, {0, 0, 40, 20}},
        {false, {0, 0, 100, 50}, {0, 0, 100, 50}, {0, 0, 99, 49}},
    };
    for (const Case& c : cases) {
        CBorder border;
        border.SetFlags(VF_THICK_BORDER, c.thick);
        EXPECT_EQ(border.GetPreferredSize(), (KvSize{10, 10}));
        struct Fixed : ColourBox {
            Fixed() : ColourBox(0) {}
            KvSize GetPreferredSize() override { return {40, 20}; }
        };
        auto* child = new Fixed;
        border.AddOwnedChild(child);
        EXPECT_EQ(border.GetPreferredSize(), (KvSize{40 + border.BorderWidth(), 20 + border.BorderWidth()}));
        border.SetRect(c.given);
        EXPECT_EQ(border.GetRect(), c.border);
        EXPECT_EQ(child->GetRect(), c.child);
        border.Open();
    }
}

TEST(VisualTree, BorderDrawsItsBevelOutsideThePanel) {
    StateGuard g;
    ListBox root;
    root.view_id = 256;
    auto* border = new CBorder;
    border->SetRect({0, 0, 10, 8});
    root.AddOwnedChild(border);
    root.Open();
    SoftwareSurface s(10, 8);
    root.Paint(s);
    // The right edge has the shadow colour, the left and top edges a fixed grey, and the inside
    // stays unpainted. The grey has three equal bytes, so it needs no rgb().
    EXPECT_EQ(s.PixelAt(9, 3), rgb(system_colour(KV_COLOR_BTNSHADOW)));
    EXPECT_EQ(s.PixelAt(0, 3), 0xB4B4B4u);
    EXPECT_EQ(s.PixelAt(4, 0), 0xB4B4B4u);
    EXPECT_EQ(s.PixelAt(4, 4), 0u);
    root.view_id = 128;
    SoftwareSurface panel(10, 8);
    root.Paint(panel);
    EXPECT_EQ(panel.PixelAt(0, 3), 0u);
    root.Close();
}

TEST(VisualTree, OwnedChildrenAreDeletedWhenTheParentClosesOthersAreClosed) {
    StateGuard g;
    ListBox root;
    auto* owned = new ColourBox(0);
    // Lives on the stack, so it is added without ownership: Close deletes the owned box and drops
    // it from the list, but leaves this one in.
    ColourBox kept(0);
    root.AddOwnedChild(owned);
    root.AddChild(&kept);
    root.Open();
    EXPECT_TRUE(kept.IsOpen());
    root.Close();
    EXPECT_EQ(root.children.size(), 1u);
    EXPECT_FALSE(kept.IsOpen());
    // kept is destroyed before root; without this call the root's list would still point to it.
    root.RemoveChild(&kept);
}

}  // namespace visual_tree_test
