// The panels the panel layer generates from documents: the properties grid,
// parameter views of one aspect, the program strip, the panel group's frame,
// the tabbed box and the sequencers' grids.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/container.h"
#include "document/has_parameters.h"
#include "document/module_registry.h"
#include "document/panel_box.h"
#include "document/panel_services.h"
#include "document/tab_box.h"
#include "gui/bmp_ctrl.h"
#include "gui/gui_panel_services.h"
#include "gui/my_view.h"
#include "gui/scroll_decorator.h"
#include "gui/text_button.h"
#include "gui/text_label.h"
#include "gui/visual_state.h"
#include "gui/widgets/my_button.h"
#include "gui/widgets/my_edit.h"
#include "gui/widgets/panel_box_wnd.h"
#include "gui/widgets/param_msg_map.h"
#include "gui/widgets/patch_sel_decorator.h"
#include "gui/widgets/properties_panel.h"
#include "gui/widgets/tab_box_wnd.h"
#include "panels/ctl_step_seq.h"
#include "panels/drum_seq.h"
#include "panels/step_seq2.h"
#include "tests/gui/gui_fixtures.h"

namespace generated_panels_test {

using namespace gui_test;

namespace {

// Installs the panel services for the length of a scope. Declare it before the documents and views
// of a test: locals are destroyed in reverse order, so the services are then still in place while
// those are taken down.
struct PanelLayer {
    PanelLayer() { set_panel_services(&gui_panel_services()); }
    ~PanelLayer() { set_panel_services(nullptr); }
};

// A parameter with settable answers.
class FakeParameter : public generic_parameter {
public:
    // The two flags are both bool and easy to swap: automatable comes first, then output.
    FakeParameter(std::string name, int32_t datatype, bool automatable = false, bool output = false)
        : name_(std::move(name)), datatype_(datatype), automatable_(automatable), output_(output) {}
    bool IsAutomatable() override { return automatable_; }
    bool IsOutput() override { return output_; }
    int GetMidiController() override { return cc_; }
    // The notification is what lets a view of the controller follow the change. The setters for
    // the NRPN, the value and the name send none in this fake, so a test cannot wait for them.
    void SetMidiController(int cc) override {
        cc_ = cc;
        Notify(NC_MIDI_CONTROLLER, 0);
    }
    int GetNrpn() override { return nrpn_; }
    void SetNrpn(int n) override { nrpn_ = n; }
    std::string GetUnitText() override { return "Hz"; }
    bool IsPerProgram() override { return false; }
    bool IsNameEditable() override { return name_editable; }
    bool IsValueEditable() override { return true; }
    std::string GetValueText() override { return value_; }
    void SetValueText(const std::string& t) override { value_ = t; }
    std::string GetName() override { return name_; }
    void SetName(const std::string& n) override { name_ = n; }
    int32_t GetDatatype() override { return datatype_; }
    std::string GetListText() override { return {}; }
    std::string GetHelpText() override { return "help"; }
    std::string GetFileExtension() override { return {}; }
    bool IsFileName() override { return false; }
    // Left public so that a test can set it after add() and before the panel is built from the
    // document.
    bool name_editable = false;

private:
    std::string name_, value_ = "1";
    int32_t datatype_;
    bool automatable_, output_;
    int cc_ = -1, nrpn_ = -1;
};

class ParameterDoc : public RectDocOb {
public:
    ParameterIterator* IterateParameters() override { return new it_parameter_list(parameters); }
    // The cast back is valid because this method puts nothing but FakeParameter objects in the
    // list. The reference stays good while more are added, since the list holds pointers and the
    // objects themselves do not move.
    FakeParameter& add(std::unique_ptr<FakeParameter> p) {
        parameters.push_back(std::move(p));
        return static_cast<FakeParameter&>(*parameters.back());
    }
    it_parameter_list::List parameters;
};

// The text of the label in a cell, or "" when the cell holds no label.
std::string label_at(const CGroup& g, int32_t row, int32_t column) {
    // A visual of another type in the same cell does not end the search; the loop goes on to any
    // later entry for that cell.
    for (const group_item& c : g.cells())
        if (c.row == row && c.column == column)
            if (auto* l = dynamic_cast<CMyTextLabel*>(c.visual)) return l->text();
    return {};
}

// The group keeps the visual; null means that the cell is empty, which several tests use to show
// that a control was left out.
CVisualOb* visual_at(const CGroup& g, int32_t row, int32_t column) {
    for (const group_item& c : g.cells())
        if (c.row == row && c.column == column) return c.visual;
    return nullptr;
}

// There is one entry per row, with "" where the row has no label in this column, so an index in
// the result is also the row number.
std::vector<std::string> column_texts(const CGroup& g, int32_t column) {
    std::vector<std::string> out;
    for (int32_t r = 0; r < g.GetRowCount(); ++r) out.push_back(label_at(g, r, column));
    return out;
}

}  // namespace

// ---- properties panel --------------------------------------------------------------

TEST(PropertiesPanel, WithoutParametersTheEmptySectionsShowTheirHeadings) {
    PanelLayer layer;
    ParameterDoc doc;
    CControlClient_properties panel(doc);
    // The flag is set by the panel's own constructor, before it is put into any parent.
    EXPECT_TRUE(panel.HasFlag(VF_OWNED));
    auto* help = dynamic_cast<CMyButton*>(visual_at(panel, 0, 2));
    ASSERT_TRUE(help);
    // Five rows: the Module heading, then Plugs and Options, each with a row of column headings
    // below it. There is no Automation section at all when no parameter can be automated.
    EXPECT_EQ(column_texts(panel, 0), (std::vector<std::string>{"Module", "Plugs", "Label", "Options", "Label"}));
    EXPECT_EQ(label_at(panel, 2, 2), "Units");
    EXPECT_EQ(label_at(panel, 4, 2), "Units");
    EXPECT_EQ(label_at(panel, 2, 1), "Default");
    EXPECT_EQ(static_cast<CMyTextLabel*>(visual_at(panel, 2, 0))->text_colour(), 0x966464u);
}

TEST(PropertiesPanel, ParametersGoToTheirSectionsWithTheirColumns) {
    PanelLayer layer;
    ParameterDoc doc;
    // The name is made editable before the panel exists, because the panel picks an edit field or
    // a label for the name when it is built.
    doc.add(std::make_unique<FakeParameter>("Title", DT_TEXT)).name_editable = true;
    doc.add(std::make_unique<FakeParameter>("Cutoff", DT_TEXT, true));
    // Being both automatable and an output, this one is listed under Automation but gets neither a
    // controller list nor an NRPN field.
    doc.add(std::make_unique<FakeParameter>("Level", DT_TEXT, true, true));  // a meter's value
    doc.add(std::make_unique<FakeParameter>("Mode", DT_TEXT));
    doc.add(std::make_unique<FakeParameter>("Program", DT_TEXT));
    doc.add(std::make_unique<FakeParameter>("Program Name", DT_TEXT));
    CControlClient_properties panel(doc);
    // Module: the title's control and its name view; Plugs empty; Options:
    // Mode; Automation: Cutoff and Level. Program and Program Name never.
    const std::vector<std::string> labels = column_texts(panel, 0);
    // Names that cannot be edited show as labels of their name views.
    const std::vector<std::string> want{"Module", "", "Plugs", "Label", "Options", "Label", "Mode", "Automation",
                                        "Label", "Cutoff", "Level"};
    EXPECT_EQ(labels, want);
    // The eleven rows are the Module heading and Title, two rows for Plugs, two for Options and
    // Mode, then two for Automation, Cutoff and Level. The fixed row numbers below rest on this
    // count.
    ASSERT_EQ(panel.GetRowCount(), 11);
    // Unwraps a cell in steps: the visual must watch a parameter, and that parameter must be a
    // ParamMsgMap. The result is null when the cell is empty or either step fails.
    auto map_at = [&](int32_t r, int32_t c) -> ParamMsgMap* {
        CVisualOb* v = visual_at(panel, r, c);
        auto* watcher = dynamic_cast<ParamWatcher*>(v);
        return watcher ? dynamic_cast<ParamMsgMap*>(watcher->GetParameter()) : nullptr;
    };
    // Stopping here on a missing map keeps the checks below from following a null pointer.
    ASSERT_TRUE(map_at(1, 0) && map_at(6, 0) && map_at(9, 0) && map_at(10, 0));
    EXPECT_TRUE(dynamic_cast<CMyEdit*>(visual_at(panel, 1, 0))) << "the title's name can be edited";
    // The value text of this map is the parameter's name and not its value "1", because the map in
    // column 0 presents the name.
    EXPECT_EQ(map_at(1, 0)->GetValueText(), "Title");
    EXPECT_EQ(map_at(6, 0)->GetValueText(), "Mode");
    // The unit in column 2 is what the parameter's GetUnitText returns.
    EXPECT_EQ(label_at(panel, 6, 2), "Hz");
    EXPECT_EQ(label_at(panel, 8, 3), "Ctrlr");
    EXPECT_EQ(label_at(panel, 8, 4), "RPN");
    EXPECT_EQ(map_at(9, 0)->GetValueText(), "Cutoff");
    EXPECT_TRUE(visual_at(panel, 9, 3)) << "controller list";
    EXPECT_TRUE(visual_at(panel, 9, 4)) << "NRPN";
    EXPECT_EQ(map_at(10, 0)->GetValueText(), "Level");
    EXPECT_FALSE(visual_at(panel, 10, 3)) << "an output has no controller";
    EXPECT_FALSE(visual_at(panel, 10, 4));
    EXPECT_EQ(label_at(panel, 9, 2), "") << "no units under Automation";
    // Tab order runs down the default column.
    EXPECT_EQ(visual_at(panel, 1, 1)->tab_index(), 0);
    EXPECT_EQ(visual_at(panel, 6, 1)->tab_index(), 1);
    // The numbers run on across the sections: the default fields in rows 1, 6 and 9 get 0, 1 and
    // 2, and the heading rows between them use up none.
    EXPECT_EQ(visual_at(panel, 9, 1)->tab_index(), 2);
}

TEST(PropertiesPanel, AModulesPinsAreListedUnderPlugsAndTheContainersProgramsNever) {
    PanelLayer layer;
    // The registry returns a plain pointer that the test has to delete, so it goes straight into a
    // unique_ptr.
    std::unique_ptr<CDocOb> c(GetModuleRegistry().CreateModule("Container"));
    ASSERT_TRUE(c);
    CControlClient_properties panel(*c);
    // Every cell is searched and no fixed row is used, since the rows here depend on the pins that
    // the container has.
    for (const group_item& cell : panel.cells())
        if (auto* watcher = dynamic_cast<ParamWatcher*>(cell.visual))
            if (auto* map = dynamic_cast<ParamMsgMap*>(watcher->GetParameter())) {
                EXPECT_NE(map->GetValueText(), "Program");
                EXPECT_NE(map->GetValueText(), "Program Name");
            }
    // Opening and closing have no result to compare; they just have to work on a panel built from
    // a real module.
    panel.Open();
    panel.Close();
}

// The properties panel scrolls in mode 3: its window asks for the grid's
// own size (up to the largest scrolled view), so it opens showing the grid.
TEST(PropertiesPanel, ItScrollsInModeThreeAtTheGridsSize) {
    PanelLayer layer;
    ParameterDoc doc;
    std::unique_ptr<CDocOb> container(GetModuleRegistry().CreateModule("Container"));
    std::unique_ptr<CDocOb> module(GetModuleRegistry().CreateModule("Multistage Env"));
    // The three objects are one without parameters, a container and an ordinary module. The cast
    // is needed because all elements of the braced list must have the same pointer type.
    for (CDocOb* object : {static_cast<CDocOb*>(&doc), container.get(), module.get()}) {
        // Made anew on each turn, so each object's scroll window gets a parent of its own.
        ListBox group;
        ScrollDecorator* scroll = panel_scroll_window(*object, group, VIEW_PROPERTIES);
        ASSERT_TRUE(scroll);
        EXPECT_EQ(scroll->scroll_mode(), 3);
        // The scroll window has one child, the grid, and its own preferred size must come from
        // there.
        auto* grid = dynamic_cast<CControlClient_properties*>(scroll->child());
        ASSERT_TRUE(grid);
        const KvSize want = grid->GetPreferredSize();
        ASSERT_GT(want.cx, 0);
        // These bounds keep the grid moderate in size, since one beyond the limit for scrolled
        // views would be cut and could not compare equal.
        ASSERT_LT(want.cx, 1000);
        ASSERT_LT(want.cy, 1000);
        EXPECT_EQ(scroll->GetPreferredSize(), want);
    }
}

// ---- parameter views ------------------------------------------------------------------

TEST(ParamMsgMap, PresentsOneAspectAndFollowsIt) {
    // The three maps share one target, so a change made through one of them reaches the others as
    // a notification too.
    FakeParameter target("Cutoff", DT_TEXT, true);
    ParamMsgMap cc(&target, ParamMsgMap::kController);
    ParamMsgMap nrpn(&target, ParamMsgMap::kNrpn);
    ParamMsgMap name(&target, ParamMsgMap::kName);
    struct Counter : Notifiable {
        // Adding the comparison counts 1 for a value change and 0 for any other code.
        void OnNotify(Notifier*, int32_t code, intptr_t) override { count += code == NC_VALUE; }
        int count = 0;
    } cc_seen, nrpn_seen;
    cc.AddListener(&cc_seen);
    nrpn.AddListener(&nrpn_seen);
    // The path is: the map turns "7" into a number and calls SetMidiController, the target
    // notifies NC_MIDI_CONTROLLER, and the map passes this on to its own listeners as NC_VALUE.
    // The NRPN map hears the same notification but stays silent, as its aspect did not change.
    cc.SetValueText("7");
    EXPECT_EQ(target.GetMidiController(), 7);
    EXPECT_EQ(cc.GetValueText(), "7");
    EXPECT_EQ(cc_seen.count, 1) << "the controller change reached the view";
    EXPECT_EQ(nrpn_seen.count, 0);
    // Text without a number becomes 0; the earlier 7 is not kept.
    cc.SetValueText("abc");
    EXPECT_EQ(target.GetMidiController(), 0);
    nrpn.SetValueText("300");
    EXPECT_EQ(target.GetNrpn(), 300);
    // NRPN numbers are made of two 7-bit parts, which gives 128 * 128 = 16384 of them, 0 to 16383.
    EXPECT_EQ(nrpn.GetListText(), "range 0,16383");
    // The target's value can be edited but its name cannot, and a map of the name has to answer
    // for the name.
    EXPECT_FALSE(name.IsValueEditable());
    EXPECT_EQ(cc.GetDatatype(), DT_ENUM);
    EXPECT_EQ(name.GetDatatype(), DT_TEXT);
    // The counters were declared after the maps and so are destroyed first; without this the maps
    // would be left holding pointers to dead listeners.
    cc.RemoveListener(&cc_seen);
    nrpn.RemoveListener(&nrpn_seen);
}

TEST(ParamMsgMap, AGoneTargetLeavesAnEmptyParameter) {
    auto target = std::make_unique<FakeParameter>("Cutoff", DT_TEXT, true);
    ParamMsgMap value(target.get(), ParamMsgMap::kValue);
    EXPECT_EQ(value.GetValueText(), "1");
    // The target goes while the map is still in use. The map has to notice and drop its pointer,
    // as each later call would otherwise reach freed memory.
    target.reset();
    EXPECT_EQ(value.target(), nullptr);
    EXPECT_EQ(value.GetValueText(), "");
    EXPECT_FALSE(value.IsValueEditable());
    // With no target the text has nowhere to go, and the call just has to return.
    value.SetValueText("5");
}

TEST(ParamMsgMap, WidgetsBoundToAMapForgetItWhenItGoes) {
    PanelLayer layer;
    FakeParameter target("Cutoff", DT_TEXT);
    auto map = std::make_unique<ParamMsgMap>(&target, ParamMsgMap::kName);
    // The control comes back as a plain pointer that belongs to the test. It also outlives the map
    // on purpose.
    std::unique_ptr<CVisualOb> control(map->create_default_control());
    auto* label = dynamic_cast<CMyTextLabel*>(control.get());
    ASSERT_TRUE(label) << "a name that cannot be edited shows as a label";
    EXPECT_EQ(label->text(), "Cutoff");
    map.reset();
    // The label stays usable after its map is gone because it was told to forget it; a kept
    // pointer would be read at the next update.
    EXPECT_EQ(label->GetParameter(), nullptr);
}

// ---- program strip ----------------------------------------------------------------

namespace {
// The strip's items, in order, by what they show.
std::vector<std::string> strip_items(CPatchSelDecorator& strip) {
    std::vector<std::string> out;
    for (const group_item& g : strip.cells()) {
        // Row 0 holds the strip's own items; a panel added below it sits in row 1 and is not
        // listed.
        if (g.row != 0) continue;
        if (auto* b = dynamic_cast<CMyTextButton*>(g.visual))
            out.push_back(b->text());
        else if (dynamic_cast<CMyBmpCtrl*>(g.visual))
            out.push_back("bitmap");
        else if (dynamic_cast<CMyEdit*>(g.visual))
            out.push_back("edit");
        else
            out.push_back("other");
    }
    return out;
}
}  // namespace

TEST(ProgramStrip, AContainerShowsItsProgramControlsThenFileAndCopy) {
    PanelLayer layer;
    std::unique_ptr<CUG_with_patches> c(static_cast<CUG_with_patches*>(GetModuleRegistry().CreateModule("Container")));
    CPatchSelDecorator strip(*c);
    // The space before COPY is part of the button's text, so the comparison needs it.
    EXPECT_EQ(strip_items(strip), (std::vector<std::string>{"bitmap", "bitmap", "edit", "bitmap", "FILE", " COPY"}));
    // Tab order follows the order of the items, so an item inserted in the strip moves the numbers
    // of all that come after it.
    for (size_t i = 0; i < strip.cells().size(); ++i) EXPECT_EQ(strip.cells()[i].visual->tab_index(), int32_t(i));
    EXPECT_EQ(static_cast<CMyTextButton*>(strip.cells()[4].visual)->text_colour(), 0x6464u);
}

TEST(ProgramStrip, ItemsFlowIn24PixelLinesAndWrapAtThePanelsWidth) {
    PanelLayer layer;
    CUG_with_patches module;  // no programs, no channel: FILE and COPY only
    CPatchSelDecorator strip(module);
    ASSERT_EQ(strip_items(strip), (std::vector<std::string>{"FILE", " COPY"}));
    auto* panel = new ColourBox(0x123456);
    // The test never deletes this box; the flag is set so that the strip does it.
    panel->SetFlags(VF_OWNED, true);
    strip.AddChildAt(panel, 1, 0);
    // The sizes are asked for and not written as numbers, since the width of a text button depends
    // on the font.
    const KvSize file = strip.cells()[0].visual->GetPreferredSize();
    const KvSize copy = strip.cells()[1].visual->GetPreferredSize();
    // Wide: one line; the panel below it.
    strip.SetRect({0, 0, 400, 300});
    // An item is centred in its 24-pixel line: one 20 pixels high would start at (24 - 20) / 2 =
    // 2.
    EXPECT_EQ(strip.cells()[0].visual->GetRect().top, (24 - file.cy) / 2);
    EXPECT_EQ(strip.cells()[1].visual->GetRect().left, file.cx);
    // The panel starts at the bottom edge of the item and not at the end of the line, so with an
    // item 20 pixels high it would start at 22 and not at 24. It takes the rest of the strip's
    // height and its full width.
    EXPECT_EQ(panel->GetRect(), (KvRect{0, (24 - file.cy) / 2 + file.cy, 400, 300}));
    // Narrower than both: COPY moves to a second line.
    strip.SetRect({0, 0, file.cx + copy.cx - 1, 300});
    const KvRect second = strip.cells()[1].visual->GetRect();
    EXPECT_EQ(second.left, 0);
    // The second line begins at 24 and centres its item in the same way, so a height of 20 would
    // give 24 + 2 = 26.
    EXPECT_EQ(second.top, 24 + (24 - copy.cy) / 2);
    EXPECT_EQ(panel->GetRect().top, second.bottom);
    // Moved without resizing: the items stay.
    strip.SetRect({50, 60, 50 + file.cx + copy.cx - 1, 360});
    EXPECT_EQ(strip.cells()[1].visual->GetRect(), second);
}

// ---- panel group frame --------------------------------------------------------------------

TEST(PanelBoxFrame, TheFrameMustFitItsPicture) {
    // Every row but the valid ones breaks one condition. The line ends of 11, for example, need 2
    // * 11 = 22 pixels along a frame of 20.
    struct Case {
        int32_t iw, ih, fw, fh, e;
        bool valid;
    } cases[] = {
        {24, 24, 20, 20, 3, true},   // lines 4 thick below and right of the frame
        {20, 24, 20, 20, 3, false},  // no room for the side pieces
        {24, 22, 20, 20, 3, false},  // the top pieces would read below the picture
        {24, 24, 0, 20, 3, false},   // an empty frame
        {24, 24, 20, 20, 11, false}, // line ends longer than half the frame
        {4, 4, 2, 2, 0, true},       // the smallest that fits
        {3, 2, 2, 2, 0, false},      // its lines reach below the picture
    };
    for (const Case& c : cases) {
        // The check compares two bools, so the sizes are added to the failure message to tell
        // which row it was.
        SCOPED_TRACE(testing::Message() << c.iw << "x" << c.ih << " frame " << c.fw << "x" << c.fh << " e " << c.e);
        EXPECT_EQ(panel_box_frame_of(c.iw, c.ih, c.fw, c.fh, c.e).valid, c.valid);
    }
}

TEST(PanelBoxWnd, WithoutTheLinesPictureTheBoxStaysClosedAndTakesNoClicks) {
    PanelLayer layer;
    std::unique_ptr<CDocOb> box(CDocOb::CreateByTypeName("Panel Group"));
    ASSERT_TRUE(box);
    // The cast relies on the type name "Panel Group" creating a CPanelBox2. The view is declared
    // after the box, so it is destroyed before the object it shows.
    CPanelBoxWnd view(static_cast<CPanelBox2*>(box.get()));
    view.Open();
    // A failed opening shows in IsOpen, which is what a caller has to ask after calling Open.
    EXPECT_FALSE(view.IsOpen());
    KvPoint p{5, 5};
    // A box that cannot be drawn must let clicks through, or it would catch them unseen.
    EXPECT_FALSE(view.HitTest(p));
    EXPECT_EQ(view.GetLayer(), 1);
}

// ---- tabbed box ---------------------------------------------------------------------

TEST(TaggedIterator, WalksOneTagAndInsertsWithIt) {
    ColourBox a(1), b(2), c(3);
    // The list holds plain pointers to the locals above, and the tag in each record names the tab.
    // Tag 0 is used twice, with a record of another tag in between, so that walking it has to skip
    // one.
    TaggedVisualList list{{&a, 0}, {&b, 1}, {&c, 0}};
    auto walk = [&](int32_t tag, bool backward) {
        std::vector<CVisualOb*> out;
        it_visual_ob_list_tagged it(list, tag);
        if (backward)
            for (it.Last(); !it.IsDone(); it.Prev()) out.push_back(it.Current());
        else
            for (it.First(); !it.IsDone(); it.Next()) out.push_back(it.Current());
        return out;
    };
    EXPECT_EQ(walk(0, false), (std::vector<CVisualOb*>{&a, &c}));
    EXPECT_EQ(walk(0, true), (std::vector<CVisualOb*>{&c, &a}));
    EXPECT_EQ(walk(1, false), (std::vector<CVisualOb*>{&b}));
    // The tag -1 matches all records, whatever their tab.
    EXPECT_EQ(walk(-1, false), (std::vector<CVisualOb*>{&a, &b, &c}));
    it_visual_ob_list_tagged it(list, 1);
    it.First();
    // RemoveCurrent takes the record out of the list and returns its visual, which is not deleted.
    // The iterator then moves on to the next record with its tag and does not stop at c, which has
    // tag 0.
    EXPECT_EQ(it.RemoveCurrent(), &b);
    EXPECT_TRUE(it.IsDone()) << "no further record of tab 1";
    ColourBox d(4);
    // The new record gets the iterator's own tag, 2. A temporary iterator is enough, because the
    // change is made in the list itself.
    it_visual_ob_list_tagged(list, 2).AddTail(&d);
    EXPECT_EQ(list.back().tab, 2);
    EXPECT_TRUE(it_visual_ob_list_tagged(list, 0).Find(&d)) << "find ignores the tag";
}

namespace {
// A container's panel with a tabbed box of two tabs and a module on each.
struct TabbedPanel {
    // The order of these members matters: they are destroyed from last to first, so the view goes
    // before the container it shows, and the panel services go after both.
    PanelLayer layer;
    std::unique_ptr<CContainer> c{static_cast<CContainer*>(GetModuleRegistry().CreateModule("Container"))};
    ListBox view;
    CTabBox* box = nullptr;
    CDocOb* first = nullptr;
    CDocOb* second = nullptr;
    CDocOb* outside = nullptr;
    CMyView* root = nullptr;
    CTabBoxWnd* tabs = nullptr;

    TabbedPanel() {
        // The visual state is shared by the tests of the program, so anything left by an earlier
        // one is cleared before the panel is built.
        visual_state() = {};
        box = static_cast<CTabBox*>(c->AddChild(CDocOb::CreateByTypeName("Tabbed Box")));
        box->SetRect(VIEW_PANEL, {10, 10, 300, 200});
        first = c->AddChild(CDocOb::CreateByTypeName("Multistage Env"));
        second = c->AddChild(CDocOb::CreateByTypeName("Multistage Env"));
        outside = c->AddChild(CDocOb::CreateByTypeName("Multistage Env"));
        first->SetRect(VIEW_PANEL, {5, 25, 40, 60});
        // Both members have the same rectangle, which is no conflict as they are on different
        // tabs. Its top, 25, lies below the row of tabs.
        second->SetRect(VIEW_PANEL, {5, 25, 40, 60});
        outside->SetRect(VIEW_PANEL, {320, 10, 360, 40});
        // The tags are given before the panel is made, so the panel is built with the members
        // already on their tabs; the third module gets no tag.
        box->AddTaggedObject(first, 0);
        box->AddTaggedObject(second, 1);
        view.view_id = VIEW_PANEL;
        view.SetFlags(VF_VIEW, true);
        // The view's id and flag have to be set by now, as the panel is made for that kind of
        // view. The call adds the panel as a child, which the next line picks up as the root.
        c->AddPropertiesPanel(view);
        root = static_cast<CMyView*>(view.children.front());
        view.Open();
        std::unique_ptr<it_visual_ob> it(root->CreateChildIterator());
        // If no tabbed box is found, tabs stays null, which is why the tests check it before they
        // use it.
        for (it->First(); !it->IsDone(); it->Next())
            if (auto* t = dynamic_cast<CTabBoxWnd*>(it->Current())) tabs = t;
    }
    // Closing in the destructor body happens before any member is destroyed, so the windows close
    // while their documents still exist.
    ~TabbedPanel() { view.Close(); }

    // Gives the document behind each child, which lets the tests compare modules without caring
    // which visual class shows them.
    std::vector<CDocOb*> shown(CVisualOb& parent) {
        std::vector<CDocOb*> out;
        std::unique_ptr<it_visual_ob> it(parent.CreateChildIterator());
        for (it->First(); !it->IsDone(); it->Next()) out.push_back(it->Current()->GetDocOb());
        return out;
    }
};
}  // namespace

TEST(TabBoxWnd, MembersLeaveThePanelAndShowOnTheirTab) {
    TabbedPanel p;
    ASSERT_TRUE(p.tabs);
    // The matcher ignores the order, since the test is about which objects are on the panel: the
    // box itself and the untagged module, but neither member.
    EXPECT_THAT(p.shown(*p.root), testing::UnorderedElementsAre(p.box, p.outside));
    EXPECT_EQ(p.shown(*p.tabs), (std::vector<CDocOb*>{p.first}));
    EXPECT_EQ(p.tabs->current_tab(), 0);
    ASSERT_EQ(p.box->tabs().size(), 2u);
    // A click on the second tab switches what is shown.
    const int32_t w0 = p.box->tabs()[0].width;
    // Two pixels past the first tab's width lies within the second one; x = w0 itself still
    // belongs to the first, as the checks below show.
    p.tabs->HandleLButtonDown(0, w0 + 2, 5);
    EXPECT_EQ(p.tabs->current_tab(), 1);
    EXPECT_EQ(p.shown(*p.tabs), (std::vector<CDocOb*>{p.second}));
    // Below the tab row nothing changes; the shared border is the left tab's.
    EXPECT_EQ(p.tabs->TabAt(w0 + 2, 25), -1);
    EXPECT_EQ(p.tabs->TabAt(w0, 5), 0);
    EXPECT_EQ(p.tabs->TabAt(0, 5), 0);
    // Closed and opened again (a structure change): the same tab shows.
    p.c->Notify(NC_STRUCTURE, notify_arg(p.box));
    // The same tab window is asked after the change, so the panel has to reuse this object, and
    // the current tab survives in it.
    EXPECT_EQ(p.tabs->current_tab(), 1);
    EXPECT_EQ(p.shown(*p.tabs), (std::vector<CDocOb*>{p.second}));
}

TEST(TabBoxWnd, DissolvingGivesTheMembersBackToThePanel) {
    TabbedPanel p;
    ASSERT_TRUE(p.tabs);
    // The notification alone does the work: the tab window gives up its visuals, the root panel
    // takes them in, and the box forgets its tags.
    p.box->Notify(NC_TABBOX_DELETED, 0);
    EXPECT_TRUE(p.shown(*p.tabs).empty());
    const std::vector<CDocOb*> on_panel = p.shown(*p.root);
    // The four are the box, the module outside it and the two former members.
    EXPECT_EQ(on_panel.size(), 4u);
    EXPECT_TRUE(p.box->tagged_objects().empty());
}

// ---- sequencer grids -------------------------------------------------------------------

namespace {
// Takes the labels in cell order and leaves out all other visuals, so the result has no gaps,
// unlike column_texts.
std::vector<std::string> labels_of(const CGroup& g) {
    std::vector<std::string> out;
    for (const group_item& c : g.cells())
        if (auto* l = dynamic_cast<CMyTextLabel*>(c.visual)) out.push_back(l->text());
    return out;
}
}  // namespace

TEST(SequencerGrid, TheStepSequencerShowsItsFieldsAndNoTitle) {
    PanelLayer layer;
    CStepSeq2 doc;
    // The size given here is only a starting value; opening the grid replaces it with the grid's
    // preferred size, while the corner at 30, 40 stays.
    doc.SetRect(VIEW_PANEL, {30, 40, 50, 50});
    ListBox panel;
    panel.view_id = VIEW_PANEL;
    CVisualOb* v = doc.CreateView(VIEW_PANEL);
    auto* grid = dynamic_cast<ctl_step_seq*>(v);
    ASSERT_TRUE(grid);
    // The grid joins its parent before it is opened, so it opens as part of a panel.
    panel.AddChild(grid);
    grid->Open();
    EXPECT_EQ(grid->GetDocOb(), &doc);
    // The grid has two cells, one above the other, and each is a group with its own rows and
    // columns. Positions further down count within such a group.
    ASSERT_EQ(grid->cells().size(), 2u);
    auto* a = dynamic_cast<CGroup*>(visual_at(*grid, 0, 0));
    auto* b = dynamic_cast<CGroup*>(visual_at(*grid, 1, 0));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(labels_of(*a), (std::vector<std::string>{"BPM", "Bar", "Pattern", "Steps"}));
    EXPECT_EQ(labels_of(*b), (std::vector<std::string>{"Note", "Vel", "Mod", "Slide", "Step"}));
    EXPECT_TRUE(dynamic_cast<CMyBmpCtrl*>(visual_at(*a, 0, 0))) << "the beat LED";
    auto* note = dynamic_cast<CMyEdit*>(visual_at(*b, 1, 2));
    ASSERT_TRUE(note);
    EXPECT_EQ(note->GetParameter()->GetName(), "Note");
    // "C4" is the field's starting value, so the edit field is bound to the document and not just
    // labelled.
    EXPECT_EQ(note->GetParameter()->GetValueText(), "C4");
    // The grid sits at the document's corner with its preferred size.
    const KvRect r = doc.GetRect(VIEW_PANEL);
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.top, 40);
    EXPECT_EQ(r.Width(), grid->GetPreferredSize().cx);
    // Clear through the grid's button mapper.
    doc.SetFieldText(parameter_sequencer::F_STEP_COUNT, 4, "4");
    // The step count was set to 4 just before, so the 16 that follows can only come from the
    // clearing.
    grid->ClearPattern(1);
    EXPECT_EQ(doc.step_count(doc.current_pattern()), 16);
    // The child is taken out before it is deleted, so the panel does not keep a pointer to a dead
    // visual.
    panel.RemoveChild(grid);
    delete grid;
}

TEST(SequencerGrid, TheDrumSequencerShowsRowButtonsInTwoLinesAndSixteenSteps) {
    PanelLayer layer;
    CDrumSeq doc;
    ListBox panel;
    panel.view_id = VIEW_PANEL;
    auto* grid = static_cast<ctl_step_seq*>(doc.CreateView(VIEW_PANEL));
    panel.AddChild(grid);
    grid->Open();
    // One group more than the step sequencer has: the row buttons and the steps are in groups of
    // their own.
    ASSERT_EQ(grid->cells().size(), 3u);
    auto* b = static_cast<CGroup*>(visual_at(*grid, 1, 0));
    auto* c = static_cast<CGroup*>(visual_at(*grid, 2, 0));
    ASSERT_EQ(b->cells().size(), 17u);
    ASSERT_EQ(c->cells().size(), 16u);
    // Column 0 does not hold a row button, so in the first line the column equals the number of
    // the row: "BD" is row 1 and "SD" is row 2.
    auto* bd = dynamic_cast<CMyTextButton*>(visual_at(*b, 0, 1));
    ASSERT_TRUE(bd);
    EXPECT_EQ(bd->text(), "BD");
    EXPECT_EQ(bd->text_colour(), 0x1E1EFFu) << "row 1 is selected";
    // The second line of row buttons also begins at column 1 and leaves column 0 empty, so a loop
    // over both lines has to allow for an empty cell.
    auto* cl = dynamic_cast<CMyTextButton*>(visual_at(*b, 1, 8));
    ASSERT_TRUE(cl);
    EXPECT_EQ(cl->text(), "CL");
    EXPECT_FALSE(visual_at(*b, 1, 0)) << "the second line starts at column 1";
    // Pressing the "SD" row button selects the row; step 4's button then
    // shows the snare bit.
    auto* sd = static_cast<CMyTextButton*>(visual_at(*b, 0, 2));
    // A click is sent as both its halves, the press and the release, at the same point inside the
    // button.
    sd->HandleLButtonDown(0, 1, 1);
    sd->HandleLButtonUp(0, 1, 1);
    EXPECT_EQ(doc.current_row(), 2);
    EXPECT_EQ(sd->text_colour(), 0x1E1EFFu);
    // The selection is shared by the row buttons, so the new one takes the colour and the old one
    // has to lose it.
    EXPECT_EQ(bd->text_colour(), 0u);
    auto* step4 = dynamic_cast<CMyBmpCtrl*>(visual_at(*c, 0, 4));
    ASSERT_TRUE(step4);
    // The step buttons show the selected row, so their values are read after the change to row 2.
    // Which side of 50 a value falls on tells whether the step is set: step 4 has the snare, step
    // 0 does not.
    EXPECT_GT(step4->value(), 50.0f);
    EXPECT_LT(static_cast<CMyBmpCtrl*>(visual_at(*c, 0, 0))->value(), 50.0f);
    // As in the test above, the grid leaves the panel first and is then deleted by the test, which
    // owns the view that CreateView returned.
    panel.RemoveChild(grid);
    delete grid;
}

}  // namespace generated_panels_test
