// The panel widgets the control documents add to their module box, and
// the rotary switch's layout.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "document/module_registry.h"
#include "document/plug.h"
#include "gui/bmp_ctrl.h"
#include "gui/group.h"
#include "gui/group_loose.h"
#include "gui/it_visual_ob.h"
#include "gui/multi_line.h"
#include "gui/text_label.h"
#include "gui/widgets/my_browse_button.h"
#include "gui/widgets/my_button.h"
#include "gui/widgets/my_combobox.h"
#include "gui/widgets/my_edit.h"
#include "gui/widgets/my_slider_ctrl.h"
#include "panels/combo.h"
#include "panels/rotary_layout.h"
#include "panels/slider.h"
#include "panels/text_entry.h"

namespace control_views_test {

namespace {

constexpr float kPi = 3.14159265358979f;

// A module box of the panel view.
class PanelBox : public CGroup {
public:
    // A box whose view id is VIEW_PANEL, so DecorateView is tested against the panel rather than
    // another view.
    int32_t GetViewId() override { return VIEW_PANEL; }
};

// Lists the direct children in iteration order; the tests rely on that order when they take
// front() and back(). The iterator belongs to the caller and is freed here, while the returned
// pointers are only borrowed from the view.
std::vector<CVisualOb*> children(CVisualOb& v) {
    std::vector<CVisualOb*> out;
    std::unique_ptr<it_visual_ob> it(v.CreateChildIterator());
    for (it->First(); !it->IsDone(); it->Next()) out.push_back(it->Current());
    return out;
}

// The check is a dynamic_cast, so a class derived from T also passes, and a null pointer gives
// false. As a plain function, each instance can be stored by address in the case tables below.
template <class T>
bool is(CVisualOb* v) {
    return dynamic_cast<T*>(v) != nullptr;
}

// A list entry with a list of its own.
class ListedCombo : public Ctl_Combo {
public:
    // The base is constructed before list_, so the override of GetListText takes effect only once
    // this constructor has finished.
    explicit ListedCombo(std::string list) : Ctl_Combo(GetModuleRegistry().FindModule("List Entry")), list_(std::move(list)) {}
    std::string GetListText() override { return list_; }

private:
    std::string list_;
};

}  // namespace

TEST(ControlViews, SliderWidgetByAppearance) {
    // A null widget marks an appearance that adds no control and leaves the readout alone in the
    // box.
    const struct {
        const char* appearance;
        bool (*widget)(CVisualOb*);
        bool latched;
    } cases[] = {
        {"0", &is<CMySliderCtrl>, false}, {"1", &is<CMyBmpCtrl>, false}, {"3", &is<CMyBmpCtrl>, false},
        {"5", &is<CMyBmpCtrl>, true},     {"6", &is<CMyButton>, false},  {"9", &is<CMyBmpCtrl>, true},
        {"-1", nullptr, false},           {"42", nullptr, false},
    };
    for (const auto& c : cases) {
        Ctl_Slider s(GetModuleRegistry().FindModule("Slider"));
        s.FindPlug("Appearance")->SetValueText(c.appearance);
        PanelBox box;
        s.DecorateView(box);
        const std::vector<CVisualOb*> kids = children(box);
        // The readout is the last child, after the widget if there is one. The assertion ends the
        // test before front() or back() could be called on an empty vector.
        ASSERT_EQ(kids.size(), c.widget ? 2u : 1u) << c.appearance;
        EXPECT_TRUE(is<CMyEdit>(kids.back())) << "readout";
        if (!c.widget) continue;
        EXPECT_TRUE(c.widget(kids.front())) << c.appearance;
        EXPECT_EQ(kids.front()->tab_index(), 1);
        // Only the bitmap control is asked whether it latches, so the flag in the table has no
        // effect on rows whose widget is of another kind.
        if (auto* b = dynamic_cast<CMyBmpCtrl*>(kids.front())) {
            EXPECT_EQ(b->latched(), c.latched) << c.appearance;
        }
    }
    // With no widget for the appearance and the readout switched off, nothing at all may be added.
    Ctl_Slider quiet(GetModuleRegistry().FindModule("Slider"));
    quiet.FindPlug("Appearance")->SetValueText("-1");
    quiet.FindPlug("Show Readout")->SetValueText("0");
    PanelBox box;
    quiet.DecorateView(box);
    EXPECT_TRUE(children(box).empty());
}

TEST(ControlViews, ListEntryWidgetsByAppearance) {
    // Unlike the slider there is no separate readout: each appearance adds exactly one child, or
    // none where widget is null.
    const struct {
        const char* appearance;
        bool (*widget)(CVisualOb*);
    } cases[] = {
        {"0", &is<CMyCombobox>}, {"1", &is<CGroup>},      {"3", &is<CGroup>}, {"4", &is<CGroup>},
        {"5", &is<GroupLoose>},  {"6", &is<CMyBmpCtrl>},  {"7", &is<CGroup>}, {"8", nullptr},
    };
    for (const auto& c : cases) {
        Ctl_Combo combo(GetModuleRegistry().FindModule("List Entry"));
        combo.FindPlug("Appearance")->SetValueText(c.appearance);
        PanelBox box;
        combo.DecorateView(box);
        const std::vector<CVisualOb*> kids = children(box);
        ASSERT_EQ(kids.size(), c.widget ? 1u : 0u) << c.appearance;
        if (c.widget) {
            EXPECT_TRUE(c.widget(kids.front())) << c.appearance;
        }
    }
}

TEST(ControlViews, TextEntryIsAnEdit) {
    Ctl_Text t(GetModuleRegistry().FindModule("Text Entry"));
    PanelBox box;
    t.DecorateView(box);
    const std::vector<CVisualOb*> kids = children(box);
    ASSERT_EQ(kids.size(), 1u);
    EXPECT_TRUE(is<CMyEdit>(kids.front()));
}

// Twelve entries with a 12-pixel font: six labels on each side of the
// knob, which sweeps 11/12 of a turn from -5/24.
TEST(ControlViews, RotaryLayoutOfTwelveEntries) {
    // The arguments are the number of values, the number of entries and the font height. Six rows
    // of 12 make a column 72 high, and the radius is half of that, 36.
    const rotary_layout r = compute_rotary_layout(12, 12, 12.0f);
    EXPECT_TRUE(r.two_columns);
    EXPECT_EQ(r.per_column, 6);
    EXPECT_FLOAT_EQ(r.radius, 36.0f);
    EXPECT_FLOAT_EQ(r.row_height, 12.0f);
    // Twelve values share the full circle, so a step is 30 degrees. The knob starts at -75
    // degrees, which is -5/24 of a turn, and passes eleven steps, 330 degrees or 11/12 of a turn.
    EXPECT_FLOAT_EQ(r.step, kPi / 6.0f);
    EXPECT_NEAR(r.knob_start, -5.0f / 24.0f, 1e-6f);
    EXPECT_NEAR(r.knob_sweep, 11.0f / 12.0f, 1e-6f);
    ASSERT_EQ(r.labels.size(), 12u);
    // The outer rows are centred 2.5 rows from the middle, at 30. On a circle of radius 36 that
    // puts them at x = sqrt(1296 - 900), about 19.9.
    const float side = std::sqrt(36.0f * 36.0f - 30.0f * 30.0f);
    const struct {
        size_t i;
        // Labels run down the right column (0 to 5) and then up the left one (6 to 11), so entry 6
        // sits level with entry 5 and entry 11 level with entry 0.
        float x, y;
    } places[] = {{0, side, -30.0f}, {5, side, 30.0f}, {6, -side, 30.0f}, {11, -side, -30.0f}};
    for (const auto& p : places) {
        EXPECT_NEAR(r.labels[p.i].x, p.x, 1e-4f) << p.i;
        EXPECT_NEAR(r.labels[p.i].y, p.y, 1e-4f) << p.i;
    }
    for (size_t i = 0; i < 6; ++i) EXPECT_GT(r.labels[i].x, 0.0f) << i;
    for (size_t i = 6; i < 12; ++i) EXPECT_LT(r.labels[i].x, 0.0f) << i;
}

// Few entries stay in one column to the right; the values, not the
// entries, set the sweep (A=0, B=5: six values, two labels).
TEST(ControlViews, RotaryLayoutOfOneColumn) {
    const rotary_layout r = compute_rotary_layout(6, 2, 12.0f);
    EXPECT_FALSE(r.two_columns);
    EXPECT_EQ(r.labels.size(), 2u);
    EXPECT_FLOAT_EQ(r.radius, 35.0f);
    // asin(30/35) is about 59 degrees. Six values have five steps between them, covering -59 to
    // +59 degrees, so a step is about 23.6 degrees although there are only two labels.
    EXPECT_NEAR(r.start, -std::asin(30.0f / 35.0f), 1e-5f);
    EXPECT_NEAR(r.step * 5.0f, 2.0f * std::asin(30.0f / 35.0f), 1e-5f);
    // A single value has no interval to its neighbour, so step and sweep must come out as 0.
    const rotary_layout one = compute_rotary_layout(1, 1, 12.0f);
    EXPECT_FLOAT_EQ(one.step, 0.0f);
    EXPECT_FLOAT_EQ(one.knob_sweep, 0.0f);
}

// A leader line runs from 0.4 of the knob's width out along its entry's
// direction. Where the label radius would miss the label's row, the line
// bends onto the row and runs along it to the label.
TEST(ControlViews, RotaryLeaderLinesBendOntoTheLabelsRow) {
    const float a = -75.0f * kPi / 180.0f;  // the first of twelve entries
    const float b = 105.0f * kPi / 180.0f;  // its mirror image, lower left
    const struct {
        const char* name;
        rotary_label_place label;
        std::vector<KvPoint> want;
    } cases[] = {
        {"past the row: bent onto it, then along it", {19.9f, -30.0f, a}, {{3, -12}, {8, -30}, {20, -30}}},
        {"mirrored", {-19.9f, 30.0f, b}, {{-3, 12}, {-8, 30}, {-20, 30}}},
        {"a label on the axis: no run along the row", {0.0f, -30.0f, a}, {{3, -12}, {8, -30}}},
        {"the row beyond both ends: straight", {10.0f, -40.0f, a}, {{3, -12}, {9, -35}}},
        {"within 0.8 of the row: straight", {9.5f, -34.3f, a}, {{3, -12}, {9, -35}}},
        {"straight to the right", {36.0f, 0.0f, 0.0f}, {{13, 0}, {36, 0}}},
    };
    for (const auto& c : cases) EXPECT_EQ(rotary_leader_line(c.label, 36.0f, 32.0f), c.want) << c.name;
}

// The rotary switch draws those lines: each one, seen from the knob's
// centre, is the leader line of its entry (no skin: 12-pixel labels).
TEST(ControlViews, TheRotarySwitchDrawsTheLeaderLinesOfItsLayout) {
    std::string list;
    for (int i = 0; i < 12; ++i) list += (i ? "," : "") + std::string("E") + std::to_string(i);
    ListedCombo combo(list);
    combo.FindPlug("Appearance")->SetValueText("5");
    combo.FindPlug("Show Title On Panel")->SetValueText("0");
    PanelBox box;
    combo.DecorateView(box);
    const std::vector<CVisualOb*> kids = children(box);
    ASSERT_EQ(kids.size(), 1u);
    ASSERT_TRUE(is<GroupLoose>(kids.front()));
    CMyBmpCtrl* knob = nullptr;
    std::vector<MultiLine*> lines;
    // Children of other types are passed over. The lines keep their child order, which must be the
    // order of the entries because they are compared by index below.
    for (CVisualOb* v : children(*kids.front())) {
        if (auto* k = dynamic_cast<CMyBmpCtrl*>(v)) knob = k;
        if (auto* l = dynamic_cast<MultiLine*>(v)) lines.push_back(l);
    }
    ASSERT_TRUE(knob);
    ASSERT_EQ(lines.size(), 12u);
    const KvRect k = knob->GetRect();
    const KvPoint centre{k.left + k.Width() / 2, k.top + k.Height() / 2};
    const rotary_layout r = compute_rotary_layout(12, 12, 12.0f);
    size_t bent = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::vector<KvPoint> drawn;
        const KvRect at = lines[i]->GetRect();
        // A line's points are relative to its own rectangle. Adding the rectangle's origin and
        // subtracting the knob's centre gives the coordinates rotary_leader_line uses: origin 50,
        // point 3 and centre 45 give 8.
        for (const KvPoint& p : lines[i]->points()) drawn.push_back({at.left + p.x - centre.x, at.top + p.y - centre.y});
        EXPECT_EQ(drawn, rotary_leader_line(r.labels[i], r.radius, static_cast<float>(k.Width()))) << i;
        // Three points mean a bend followed by a run along the row; a straight line has two. The
        // count keeps the test from passing on straight lines alone.
        if (drawn.size() == 3) ++bent;
    }
    EXPECT_GT(bent, 0u) << "the outer entries bend onto their rows";
}

}  // namespace control_views_test
