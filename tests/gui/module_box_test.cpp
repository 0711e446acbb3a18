// The module box: its rows, its size, its tooltip, the arrow keys that
// nudge the selected boxes, and the module's notifications.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "document/control.h"
#include "document/cug.h"
#include "document/document_link.h"
#include "document/line.h"
#include "document/module_registry.h"
#include "document/panel_services.h"
#include "document/plug.h"
#include "gui/ctl_wnd.h"
#include "gui/group.h"
#include "gui/gui_panel_services.h"
#include "gui/my_view.h"
#include "gui/visual_state.h"
#include "gui/widgets/plug_wnd.h"
#include "tests/gui/gui_fixtures.h"

namespace module_box_test {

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
    // The step follows the snap switch: 8 pixels with snapping on and 1 with it off. The arrow key
    // test needs this to tell a nudge from a snapped move.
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
    // Points into the document itself, so the application lives exactly as long as the document.
    ApplicationLink* Application() override { return &app; }
    SnapApp app;
};

// A module whose decoration adds visuals of the given sizes.
class Module : public RectDocOb {
public:
    explicit Module(std::vector<KvSize> rows = {}) : rows_(std::move(rows)) {}
    void DecorateView(CVisualOb& box) override {
        // Each visual is new and owned by the box, so the module keeps only the sizes and can
        // decorate more than one box.
        for (KvSize s : rows_) box.AddOwnedChild(new Sized(s));
    }
    std::vector<KvSize> rows_;
};

// Sets the global panel services for one scope. The destructor clears them even when a failed
// ASSERT leaves the test early, so later tests do not inherit them.
struct PanelLayer {
    PanelLayer() { set_panel_services(&gui_panel_services()); }
    ~PanelLayer() { set_panel_services(nullptr); }
};

// The codes a wire hears.
struct WireProbe : Notifiable {
    // Only the code is kept; the sender and the argument do not matter to the test.
    void OnNotify(Notifier*, int32_t code, intptr_t) override { codes.push_back(code); }
    std::vector<int32_t> codes;
};

}  // namespace

TEST(ModuleBox, OneRowPerDecorationAndTheSizeOfItsContentsPlusTheBorder) {
    visual_state() = {};
    Module m({{40, 14}, {32, 32}, {60, 20}});
    // The stored 5 by 5 is too small and only its corner survives. The box is as wide as the
    // widest row, 60, and as high as all rows together, 14 + 32 + 20 = 66, with 1 added each way
    // for the border.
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
    // All the bits of the mask must be set; other flags may have either value.
    EXPECT_EQ(box->flags() & 0x224500u, 0x224500u);
    view.Close();
    // Closing the view deletes the box it owns, so the box pointer must not be used from here on.
    EXPECT_TRUE(view.children.empty());
}

TEST(ModuleBox, WithFlag0x20AStoredLargerRectangleKeepsItsSize) {
    Module m({{40, 14}});
    m.rects[VIEW_PANEL] = {0, 0, 200, 90};
    ListBox view;
    view.view_id = VIEW_PANEL;
    auto* box = new Ctl_Wnd(&m);
    // Set before the box joins the view, so that it already counts when the size is worked out.
    // The contents need only 41 by 15, yet the stored 200 by 90 stays.
    box->SetFlags(VF_THICK_BORDER, true);
    view.AddOwnedChild(box);
    view.Open();
    EXPECT_EQ(box->GetRect(), (KvRect{0, 0, 200, 90}));
    Module small({{40, 14}});
    small.rects[VIEW_PANEL] = {0, 0, 10, 10};
    auto* other = new Ctl_Wnd(&small);
    view.AddOwnedChild(other);
    // The view was open before this box was added, so the box is opened by itself. Its stored 10
    // by 10 is less than the contents need and grows to 40 + 1 by 14 + 1.
    other->Open();
    EXPECT_EQ(other->GetRect(), (KvRect{0, 0, 41, 15}));
}

TEST(ModuleBox, TheTooltipIsTheHintAndTheValueOfAControl) {
    CControl control;
    control.SetDatatype(3);
    control.SetValueText(-1, "2.5");
    const std::string value = "2.50";  // as the panel shows it
    Ctl_Wnd box(&control);
    // With a hint the text is the hint, a separator and the value. Once the hint is empty the
    // separator goes as well, leaving just the value.
    control.SetHint("Cutoff");
    EXPECT_EQ(box.GetToolTipText(), "Cutoff : " + value);
    control.SetHint("");
    EXPECT_EQ(box.GetToolTipText(), value);
    // A module that is not a control has no value to show, so its text is empty.
    Module plain;
    Ctl_Wnd other(&plain);
    EXPECT_EQ(other.GetToolTipText(), "");
    // Parts the box from the control while both still exist.
    box.SetDocOb(nullptr);
}

TEST(ModuleBox, ArrowKeysMoveTheSelectedBoxesByOnePixelWhateverTheSnapping) {
    visual_state() = {};
    FakeDocument doc;
    Module a({{40, 14}}), b({{40, 14}}), c({{40, 14}});
    // One document for all modules and the patch, so they share a single snap switch and grid.
    a.document = b.document = c.document = &doc;
    // The corners are multiples of the grid's 8. A snapped move would end on another multiple, so
    // 17 and 65 can only come from steps of one pixel.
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
    // Two of the three are selected, and a key sent to either must move both while the third
    // stays.
    a.SetSelected(true, false);
    b.SetSelected(true, false);
    ASSERT_EQ(root->GetGridSize(), 8);
    box_a->OnKeyDown(0x27, 1, 0);  // right
    box_a->OnKeyDown(0x28, 1, 0);  // down
    EXPECT_EQ(box_a->GetRect().TopLeft(), (KvPoint{17, 17}));
    EXPECT_EQ(box_b->GetRect().TopLeft(), (KvPoint{65, 17}));
    EXPECT_EQ(box_c->GetRect().TopLeft(), (KvPoint{64, 64})) << "not selected";
    // The keys now go to the other selected box. One step left and one up undo the earlier two, so
    // the first box is back at 16, 16.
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
    // Opening may have asked for repaints; they are dropped so that only the name's effect is
    // seen.
    view.invalidated.clear();
    m.Notify(NC_NAME, 0);
    EXPECT_TRUE(view.invalidated.empty()) << "a new name does not repaint the box through it";
    // The new rectangle is 41 by 15, just what the contents need, so the box takes it over
    // unchanged.
    m.SetRect(VIEW_PANEL, {50, 60, 91, 75});
    EXPECT_EQ(box->GetRect(), (KvRect{50, 60, 91, 75}));
    m.Notify(NC_SELECTION, 1);
    EXPECT_FALSE(view.invalidated.empty()) << "selectable: a selection repaints it";
    view.Close();
}

// In the structure view the box's pin labels keep their pins' connection
// points where the box is, and the module's selection reaches their wires.
TEST(ModuleBox, PinLabelsFollowTheBoxAndPassTheSelectionToTheWires) {
    // Declared first and so destroyed last: the services are still set while the modules, the wire
    // and the view are taken down.
    PanelLayer layer;
    visual_state() = {};
    // The cast is not checked at run time, so the name must belong to a module that really is a
    // CUG. The ASSERT below catches only a null result.
    auto make = [] { return std::unique_ptr<CUG>(static_cast<CUG*>(GetModuleRegistry().CreateModule("Level Adj"))); };
    std::unique_ptr<CUG> a = make(), b = make();
    ASSERT_TRUE(a && b);
    CPlug2* out = a->FindPlug("Output");
    CPlug2* in = b->FindPlug("Input 1");
    ASSERT_TRUE(out && in);
    // Declared after the two modules, so the wire is destroyed before the plugs it joins.
    auto wire = std::make_unique<CLine2>(out, in);
    WireProbe probe;
    wire->AddListener(&probe);
    a->SetRect(VIEW_STRUCTURE, {10, 20, 11, 21});
    ListBox view;
    view.view_id = VIEW_STRUCTURE;
    auto* root = new CMyView;
    view.AddOwnedChild(root);
    auto* box = dynamic_cast<Ctl_Wnd*>(a->CreateView(VIEW_STRUCTURE));
    ASSERT_TRUE(box);
    root->AddChild(box);
    view.Open();
    CPlugWnd* label = nullptr;
    // The labels sit in the box's rows, which are looked at after opening. The one for the output
    // is found by its pin, not by its place.
    for (const auto& cell : box->rows()->cells())
        if (auto* l = dynamic_cast<CPlugWnd*>(cell.visual); l && l->pin() == out) label = l;
    ASSERT_TRUE(label);
    // A copy taken before the box moves, used at the end to measure how far the pin went.
    const KvPoint at = out->GetPosition();
    EXPECT_EQ(at, label->ConnectionPoint());
    // The box's left edge is at 10.
    EXPECT_GT(at.x, 10) << "an output's point is at the box's right";

    // The order counts: the deselection changes something only because the step before it selected
    // the module.
    struct Step {
        const char* what;
        std::function<void()> act;
        int32_t code;  // the code the wire must hear
    } steps[] = {
        {"moved", [&] { box->SetRect(box->GetRect().Offset(30, 40)); }, NC_RECT},
        {"selected", [&] { a->SetSelected(true, false); }, NC_SELECTION},
        {"deselected", [&] { a->SetSelected(false, false); }, NC_SELECTION},
    };
    for (const Step& s : steps) {
        // Emptied before each step, so a code heard earlier cannot satisfy a later one. Both
        // selection steps expect the same code and would otherwise not be told apart.
        probe.codes.clear();
        s.act();
        // The code may be anywhere in the list, since a step is free to send others too.
        EXPECT_NE(std::find(probe.codes.begin(), probe.codes.end(), s.code), probe.codes.end()) << s.what;
    }
    // Only the first step moved the box, by 30 and 40, and the selection steps must leave the pin
    // where it was.
    EXPECT_EQ(out->GetPosition(), (KvPoint{at.x + 30, at.y + 40}));
    view.Close();
    // The probe was declared after the wire and is destroyed before it, so it must stop listening
    // first.
    wire->RemoveListener(&probe);
}

}  // namespace module_box_test
