// The module box: its rows, its size, its tooltip, the arrow keys that
// nudge the selected boxes, and the module's notifications.
#include <gtest/gtest.h>

#include <memory>

#include "document/control.h"
#include "document/document_link.h"
#include "gui/ctl_wnd.h"
#include "gui/group.h"
#include "gui/my_view.h"
#include "gui/visual_state.h"
#include "tests/gui/gui_fixtures.h"

using namespace gui_test;

namespace {

// A visual of a fixed preferred size.
class Sized : public ColourBox {
public:
    explicit Sized(KvSize s) : ColourBox(0), size(s) {}
    KvSize GetPreferredSize() override { return size; }
    KvSize size;
};

class SnapApp : public ApplicationLink {
public:
    void ShowHelpTopic(const std::string&) override {}
    void RequestRefresh(CDocOb*) override {}
    void CancelRefresh(CDocOb*) override {}
    int32_t GetGridSize() const override { return snap ? 8 : 1; }
    bool GetSnap() const override { return snap; }
    void SetSnap(bool on) override { snap = on; }
    bool snap = true;
};

class FakeDocument : public DocumentLink {
public:
    void SetModified(bool) override {}
    void Notify(int32_t, CDocOb*) override {}
    void OpenWindow(CDocOb*, int32_t, const std::string&, int32_t) override {}
    ApplicationLink* Application() override { return &app; }
    SnapApp app;
};

// A module whose decoration adds visuals of the given sizes.
class Module : public RectDocOb {
public:
    explicit Module(std::vector<KvSize> rows = {}) : rows_(std::move(rows)) {}
    void DecorateView(CVisualOb& box) override {
        for (KvSize s : rows_) box.AddOwnedChild(new Sized(s));
    }
    std::vector<KvSize> rows_;
};

}  // namespace

TEST(ModuleBox, OneRowPerDecorationAndTheSizeOfItsContentsPlusTheBorder) {
    visual_state() = {};
    Module m({{40, 14}, {32, 32}, {60, 20}});
    m.rects[VIEW_PANEL] = {30, 40, 35, 45};
    ListBox view;
    view.view_id = VIEW_PANEL;
    auto* box = new Ctl_Wnd(&m);
    view.AddOwnedChild(box);
    view.Open();
    ASSERT_TRUE(box->rows());
    EXPECT_EQ(box->rows()->GetRowCount(), 3);
    EXPECT_EQ(box->GetRect(), (KvRect{30, 40, 30 + 60 + 1, 40 + 14 + 32 + 20 + 1}));
    EXPECT_EQ(m.rects[VIEW_PANEL], box->GetRect()) << "kept by the module";
    EXPECT_EQ(box->flags() & 0x224500u, 0x224500u);
    view.Close();
    EXPECT_TRUE(view.children.empty());
}

TEST(ModuleBox, WithFlag0x20AStoredLargerRectangleKeepsItsSize) {
    Module m({{40, 14}});
    m.rects[VIEW_PANEL] = {0, 0, 200, 90};
    ListBox view;
    view.view_id = VIEW_PANEL;
    auto* box = new Ctl_Wnd(&m);
    box->SetFlags(VF_THICK_BORDER, true);
    view.AddOwnedChild(box);
    view.Open();
    EXPECT_EQ(box->GetRect(), (KvRect{0, 0, 200, 90}));
    Module small({{40, 14}});
    small.rects[VIEW_PANEL] = {0, 0, 10, 10};
    auto* other = new Ctl_Wnd(&small);
    view.AddOwnedChild(other);
    other->Open();
    EXPECT_EQ(other->GetRect(), (KvRect{0, 0, 41, 15}));
}

TEST(ModuleBox, TheTooltipIsTheHintAndTheValueOfAControl) {
    CControl control;
    control.SetDatatype(3);
    control.SetValueText(-1, "2.5");
    const std::string value = control.GetValueText(-999);
    ASSERT_FALSE(value.empty());
    Ctl_Wnd box(&control);
    control.SetHint("Cutoff");
    EXPECT_EQ(box.GetToolTipText(), "Cutoff : " + value);
    control.SetHint("");
    EXPECT_EQ(box.GetToolTipText(), value);
    Module plain;
    Ctl_Wnd other(&plain);
    EXPECT_EQ(other.GetToolTipText(), "");
    box.SetDocOb(nullptr);
}

TEST(ModuleBox, ArrowKeysMoveTheSelectedBoxesByOnePixelWhateverTheSnapping) {
    visual_state() = {};
    FakeDocument doc;
    Module a({{40, 14}}), b({{40, 14}}), c({{40, 14}});
    a.document = b.document = c.document = &doc;
    a.rects[VIEW_PANEL] = {16, 16, 20, 20};
    b.rects[VIEW_PANEL] = {64, 16, 70, 20};
    c.rects[VIEW_PANEL] = {64, 64, 70, 70};
    Module patch;  // the view's document object, as the editor's is the patch
    patch.document = &doc;
    ListBox view(&patch);
    view.view_id = VIEW_PANEL;
    auto* root = new CMyView;
    view.AddOwnedChild(root);
    auto* box_a = new Ctl_Wnd(&a);
    auto* box_b = new Ctl_Wnd(&b);
    auto* box_c = new Ctl_Wnd(&c);
    for (Ctl_Wnd* box : {box_a, box_b, box_c}) root->AddChild(box);
    view.Open();
    a.SetSelected(true, false);
    b.SetSelected(true, false);
    ASSERT_EQ(root->GetGridSize(), 8);
    box_a->OnKeyDown(0x27, 1, 0);  // right
    box_a->OnKeyDown(0x28, 1, 0);  // down
    EXPECT_EQ(box_a->GetRect().TopLeft(), (KvPoint{17, 17}));
    EXPECT_EQ(box_b->GetRect().TopLeft(), (KvPoint{65, 17}));
    EXPECT_EQ(box_c->GetRect().TopLeft(), (KvPoint{64, 64})) << "not selected";
    box_b->OnKeyDown(0x25, 1, 0);  // left
    box_b->OnKeyDown(0x26, 1, 0);  // up
    EXPECT_EQ(box_a->GetRect().TopLeft(), (KvPoint{16, 16}));
    EXPECT_TRUE(doc.app.snap) << "snapping is on again";
    EXPECT_EQ(root->GetGridSize(), 8);
    view.Close();
}

TEST(ModuleBox, FollowsTheModulesRectangleButNotItsName) {
    visual_state() = {};
    Module m({{40, 14}});
    m.rects[VIEW_PANEL] = {0, 0, 10, 10};
    ListBox view;
    view.view_id = VIEW_PANEL;
    auto* box = new Ctl_Wnd(&m);
    view.AddOwnedChild(box);
    view.Open();
    view.invalidated.clear();
    m.Notify(NC_NAME, 0);
    EXPECT_TRUE(view.invalidated.empty()) << "a new name does not repaint the box through it";
    m.SetRect(VIEW_PANEL, {50, 60, 91, 75});
    EXPECT_EQ(box->GetRect(), (KvRect{50, 60, 91, 75}));
    m.Notify(NC_SELECTION, 1);
    EXPECT_FALSE(view.invalidated.empty()) << "selectable: a selection repaints it";
    view.Close();
}
