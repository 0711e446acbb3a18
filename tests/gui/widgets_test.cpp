// Window widgets bound to parameters, without windows: what the edit box
// commits and when, the combo box's items and selection, the track bar's
// positions, the up-down range, the push button's press and release through
// its command mapper and feature, the browse button's dialog and the load
// bar's drawing.
#include <gtest/gtest.h>

#include <memory>

#include "document/control.h"
#include "document/doc_ob.h"
#include "document/panel_services.h"
#include "document/pin_types.h"
#include "gui/bmp_ctrl.h"
#include "gui/group.h"
#include "gui/gui_panel_services.h"
#include "gui/text_label.h"
#include "gui/widgets/widget_window.h"
#include "document/feature.h"
#include "document/programs/fx_file.h"
#include "gui/widgets/control_mapper_menu.h"
#include "gui/widgets/cpu_load_wnd.h"
#include "gui/widgets/my_browse_button.h"
#include "gui/widgets/my_button.h"
#include "gui/widgets/my_combobox.h"
#include "gui/widgets/my_edit.h"
#include "gui/widgets/my_slider_ctrl.h"
#include "gui/widgets/my_spin_button_ctrl.h"
#include "gui/widgets/param_msg_map.h"
#include "platform/software_dc.h"
#include "platform/system_colours.h"
#include "tests/document/test_parameter.h"
#include "tests/gui/gui_fixtures.h"

namespace widgets_test {

using namespace gui_test;

namespace {

// Records what the widgets do to it. writes counts each SetValueText, the test's own calls
// included, and normalised keeps the values in the order they came.
class Counted : public TestParameter {
public:
    using TestParameter::TestParameter;
    void SetValueText(const std::string& text) override {
        ++writes;
        TestParameter::SetValueText(text);
    }
    bool IsValueEditable() override { return editable; }
    std::string GetHelpText() override { return "hint"; }
    std::string GetFileExtension() override { return "sf2"; }
    float get_normalised() override { return x; }
    void set_normalised(float v) override {
        x = v;
        normalised.push_back(v);
    }
    int writes = 0;
    bool editable = true;
    float x = 0;
    std::vector<float> normalised;
};

class CommandDoc : public CDocOb {
public:
    void OnCommand(int32_t id) override { commands.push_back(id); }
    std::vector<int32_t> commands;
};

}  // namespace

// Text is written on focus loss only if it was typed. SetTextValue fills the box without marking
// it modified; OnTypedChar sets the mark, and the commit clears it.
TEST(EditWidget, CommitsTheWholeTypedTextOnFocusLossOnly) {
    Counted p("Name", 1, "old");
    CMyEdit edit(1);
    edit.SetParameter(&p);
    EXPECT_TRUE(edit.HasFlag(VF_TOOLTIP));
    EXPECT_EQ(edit.GetToolTipText(), "hint");
    EXPECT_EQ(edit.shown_text(), "old");
    edit.OnFocusLost();
    EXPECT_EQ(p.writes, 0) << "nothing typed, nothing written";

    const std::string long_text(300, 'x');
    edit.SetTextValue(long_text);
    EXPECT_FALSE(edit.modified());
    // Without a window the character only marks the text as modified, so the commit below writes
    // exactly the 300 characters set above. True lets a character through, false swallows it.
    EXPECT_TRUE(edit.OnTypedChar('x'));
    EXPECT_FALSE(edit.OnTypedChar(13)) << "Enter is swallowed";
    EXPECT_FALSE(edit.OnTypedChar(9)) << "Tab is swallowed";
    edit.OnFocusLost();
    EXPECT_EQ(p.writes, 1);
    EXPECT_EQ(p.GetValueText(), long_text) << "no cut at 255 characters";
    EXPECT_FALSE(edit.modified());

    // This direct write is the second one counted, and the edit shows it without further help.
    // CommitText then makes the third, although nothing was typed.
    p.SetValueText("from the model");
    EXPECT_EQ(edit.shown_text(), "from the model");
    edit.CommitText();
    EXPECT_EQ(p.writes, 3) << "the buddy's commit writes without typing";
}

// A control's number shows with the panel's decimals while its value text
// keeps every digit; leaving the edit untouched keeps the value.
TEST(EditWidget, AControlsNumberShowsAsThePanelShowsIt) {
    CControl control;
    control.SetDatatype(DT_DOUBLE);
    // The float nearest to 0.123456 has more digits than the literal, so the product is
    // 1.2345600128173828 and not 1.23456. Writing the shown "1.23" back on focus loss would lose
    // them.
    const double value = 10.0 * static_cast<double>(0.123456f);
    control.SetDoubleValue(0, value);
    CMyEdit edit(3);
    edit.SetParameter(&control);
    edit.Open();
    EXPECT_EQ(edit.shown_text(), "1.23");
    EXPECT_EQ(control.GetValueText(), "1.2345600128173828");
    edit.OnFocusLost();
    EXPECT_EQ(control.GetDoubleValue(0), value);
    control.SetDoubleValue(0, 250.0);
    EXPECT_EQ(edit.shown_text(), "250.0");
    edit.SetParameter(nullptr);
}

TEST(EditWidget, AReadOnlyEditTakesNoTypingAndSizesByDatatype) {
    Counted p("Level", 3, "1.5");
    // Set before the edit is bound, so that binding and opening already meet a parameter that
    // takes no input.
    p.editable = false;
    CMyEdit edit(3);
    edit.SetParameter(&p);
    edit.Open();
    EXPECT_TRUE(edit.HasFlag(VF_INPUT_DISABLED));
    edit.OnTypedChar('7');
    edit.OnFocusLost();
    EXPECT_EQ(p.writes, 0);
    EXPECT_EQ(edit.datatype(), 3);
    const KvSize four = edit.GetPreferredSize();
    CMyEdit text(1), wide(3, 10);
    EXPECT_TRUE(text.HasFlag(VF_FILL_WIDTH));
    EXPECT_TRUE(edit.HasFlag(VF_CENTRE));
    const KvSize six = text.GetPreferredSize(), ten = wide.GetPreferredSize();
    // The preferred width is 2 pixels plus whole characters: 4 for datatype 3, 6 for datatype 1,
    // or the count given as second argument. Comparing products, such as (six - 2) * 4 with (four
    // - 2) * 6, works without knowing the character width.
    EXPECT_EQ((six.cx - 2) * 4, (four.cx - 2) * 6);
    EXPECT_EQ((ten.cx - 2) * 4, (four.cx - 2) * 10);
    edit.SetFloat(2.5);
    EXPECT_EQ(edit.GetTextValue(), "2.500");
    edit.SetInt(-12);
    EXPECT_EQ(edit.GetInt(), -12);
}

TEST(ComboWidget, ItemsFollowTheListAndAnUnknownValueShowsTheFirst) {
    Counted p("Wave", 0, "5", "sine=2,saw=5,square=9");
    CMyCombobox combo;
    combo.SetParameter(&p);
    combo.Open();
    ASSERT_EQ(combo.items().size(), 3u);
    EXPECT_EQ(combo.items()[1].text, "saw");
    // The selection is an index, while the parameter holds the item's value: "5" selects saw at
    // index 1, and choosing index 2 below writes "9".
    EXPECT_EQ(combo.selected(), 1);
    p.SetValueText("7");
    EXPECT_EQ(combo.selected(), 0) << "not in the list: the first item";
    combo.OnUserSelected(2);
    EXPECT_EQ(p.GetValueText(), "9");
    p.set_list("square=9,noise=11");
    EXPECT_EQ(combo.items().size(), 2u);
    EXPECT_EQ(combo.selected(), 0) << "the remembered value 9 selected again";
    combo.OnUserSelected(5);
    EXPECT_EQ(p.GetValueText(), "9") << "an item that does not exist changes nothing";
    EXPECT_TRUE(combo.HasFlag(VF_TOOLTIP));
    combo.ListenToParameter();
}

TEST(SliderWidget, TheTopIsOneAndTheUpDownCountsOneTo128) {
    // Positions run from the top down, so the value is 1 - position / 100: 0.25 sits at 75, and
    // position 40 means 0.6.
    EXPECT_EQ(CMySliderCtrl::position_for(0.25f), 75);
    EXPECT_EQ(CMySliderCtrl::position_for(1.0f), 0);
    EXPECT_FLOAT_EQ(CMySliderCtrl::value_for(40), 0.6f);
    Counted p("Level", 6, "0");
    CMySliderCtrl slider;
    slider.SetParameter(&p);
    slider.OnUserScrolled(40);
    ASSERT_EQ(p.normalised.size(), 1u);
    EXPECT_FLOAT_EQ(p.normalised[0], 0.6f);

    // Unbound, the up-down counts from 1 to 128. A parameter with a "range" list replaces both
    // limits, and the lower one may be negative.
    CMySpinButtonCtrl spin;
    EXPECT_EQ(spin.range().lower, 1);
    EXPECT_EQ(spin.range().upper, 128);
    TestParameter channel("Channel", 0, "3", "range -1,15");
    spin.SetParameter(&channel);
    EXPECT_EQ(spin.range().lower, -1);
    EXPECT_EQ(spin.range().upper, 15);
}

TEST(PushButtonWidget, PressAndReleaseReachParameterMapperAndFeature) {
    Counted p("Trigger", 4, "0");
    CommandDoc doc;
    auto* mapper = new control_mapper_bmc_menu(MMT_HELP, &doc);
    CMyButton button("Go", {}, mapper);
    button.SetParameter(&p);
    variable<float> position;
    feature_info info;
    ASSERT_TRUE(button.DescribeFeature(0, info));
    EXPECT_EQ(info.name, "Position");
    EXPECT_EQ(info.datatype, 6);
    EXPECT_FALSE(button.DescribeFeature(1, info));
    // Ties the feature's control to position, so that a press moves this variable along with the
    // parameter. Index 0 is the only feature; asking for 1 gives false.
    bind_control(*info.control, position);
    // Press sets parameter and feature to 1, release sets them to 0. The mapper's command goes out
    // with the release alone, so doc has to be empty in between.
    button.Press();
    EXPECT_EQ(p.normalised, (std::vector<float>{1.0f}));
    EXPECT_EQ(position.Get(), 1.0f);
    EXPECT_TRUE(doc.commands.empty()) << "the mapper acts on the release";
    button.Release();
    EXPECT_EQ(p.normalised, (std::vector<float>{1.0f, 0.0f}));
    EXPECT_EQ(position.Get(), 0.0f);
    EXPECT_EQ(doc.commands, (std::vector<int32_t>{34921}));
    EXPECT_EQ(CMyButton("", {}).GetPreferredSize(), (KvSize{20, 15}));
}

namespace {
// Answers for the file dialog as long as it lives: the constructor registers it process-wide, and
// the destructor takes it out again.
struct PickedFile : FxFileServices {
    PickedFile() { set_fx_file_services(this); }
    ~PickedFile() override { set_fx_file_services(nullptr); }
    // Logs the request first, with the name as it came in. With no answer set it returns 0 and
    // leaves name alone, as a cancelled dialog would; otherwise it puts the answer in name and
    // returns 1.
    int BrowseForFile(std::string& name, const std::string& extension, bool reading) override {
        asked.push_back(name + "|" + extension + (reading ? "|open" : "|save"));
        if (answer.empty()) return 0;
        name = answer;
        return 1;
    }
    std::string ResolveFileName(const std::string& n, const std::string&) override { return n; }
    std::vector<std::string> asked;
    std::string answer;
};
}  // namespace

TEST(BrowseButtonWidget, AChosenFileBecomesTheValue) {
    PickedFile files;
    Counted p("File", 1, "old.sf2");
    CMyBrowseButton button;
    // The button starts with "wav"; binding a parameter replaces it with that parameter's own
    // extension.
    EXPECT_EQ(button.extension(), "wav");
    button.SetParameter(&p);
    EXPECT_EQ(button.extension(), "sf2");
    EXPECT_EQ(button.file_name(), "old.sf2");
    button.OnClicked();
    EXPECT_EQ(p.writes, 0) << "a cancelled dialog changes nothing";
    files.answer = "C:\\banks\\new.sf2";
    button.OnClicked();
    EXPECT_EQ(p.GetValueText(), "C:\\banks\\new.sf2");
    // Both requests start from "old.sf2": the cancelled one changed nothing, and the second was
    // logged before its answer came.
    EXPECT_EQ(files.asked, (std::vector<std::string>{"old.sf2|sf2|open", "old.sf2|sf2|open"}));
}

TEST(CpuLoadBar, TheBarAndTheBlackRest) {
    struct Case {
        float load;
        uint32_t at_10, at_60, at_99;
    } cases[] = {
        {100.0f, CMyCpuLoadWnd::bar_colour(100.0f), CMyCpuLoadWnd::bar_colour(100.0f), CMyCpuLoadWnd::bar_colour(100.0f)},
        {50.0f, CMyCpuLoadWnd::bar_colour(50.0f), 0, 0},
        {0.0f, 0, 0, 0},
    };
    // The table takes its colours from bar_colour itself, so one result is checked here by number.
    EXPECT_EQ(CMyCpuLoadWnd::bar_colour(50.0f), 0x009BCDu);
    for (const Case& c : cases) {
        CMyCpuLoadWnd bar;
        bar.SetLoad(c.load);
        // The background differs from each expected colour, so a pixel the bar failed to paint
        // would show. The coloured part has one colour, chosen by the load; at 50 it covers column
        // 10 and ends before 60, and the rest is black. Row 3 and column 110 lie in the margin
        // around it.
        SoftwareSurface s(120, 20, 0x123456);
        bar.PaintBar(s, {0, 0, 120, 20});
        EXPECT_EQ(s.PixelAt(10, 10), rgb(c.at_10)) << c.load;
        EXPECT_EQ(s.PixelAt(60, 10), rgb(c.at_60)) << c.load;
        EXPECT_EQ(s.PixelAt(99, 10), rgb(c.at_99)) << c.load;
        EXPECT_EQ(s.PixelAt(10, 3), rgb(system_colour(KV_COLOR_BTNFACE)));
        EXPECT_EQ(s.PixelAt(110, 10), rgb(system_colour(KV_COLOR_BTNFACE)));
    }
}

namespace {
// Lets the GUI layer make the default controls while it lives. Tests declare it first, so that it
// outlives the controls they create.
struct PanelLayer {
    PanelLayer() { set_panel_services(&gui_panel_services()); }
    ~PanelLayer() { set_panel_services(nullptr); }
};

class FileName : public Counted {
public:
    using Counted::Counted;
    bool IsFileName() override { return true; }
};

// The child visuals of a group, head to tail.
std::vector<CVisualOb*> children_of(CVisualOb& v) {
    std::vector<CVisualOb*> out;
    // The caller owns the iterator it is given, hence the unique_ptr.
    std::unique_ptr<it_visual_ob> it(v.CreateChildIterator());
    for (it->First(); !it->IsDone(); it->Next()) out.push_back(it->Current());
    return out;
}
}  // namespace

// The widget depends on the datatype, the list, whether the value can be edited and whether it is
// a file name. The caller owns the result, and the parameters are declared first so that they
// outlive the widgets bound to them.
TEST(DefaultControl, EachDatatypeGetsItsWidgetBoundAndOwned) {
    PanelLayer layer;
    Counted list("Wave", DT_ENUM, "1", "sine,sawtooth wave long name,sq");
    Counted range("Voices", DT_ENUM, "6", "range 1,200");
    Counted midi("MIDI In", DT_MIDI, "");
    Counted flag("On", DT_BOOL, "0");
    Counted knob("Cutoff", DT_KNOB, "5");
    Counted text("Name", DT_TEXT, "x");
    Counted fixed("Out", DT_FLOAT, "1");
    fixed.editable = false;
    FileName file("File", DT_TEXT, "a.wav");

    EXPECT_EQ(midi.create_default_control(), nullptr);
    std::unique_ptr<CVisualOb> combo(list.create_default_control());
    auto* c = dynamic_cast<CMyCombobox*>(combo.get());
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->HasFlag(VF_OWNED));
    EXPECT_EQ(c->GetParameter(), &list);
    // "sawtooth wave long name" has 23 characters, which are cut to 12.
    EXPECT_EQ(c->GetPreferredSize().cx, 12 * control_edit_char_size(*c).cx) << "the widest entry, at most 12";

    std::unique_ptr<CVisualOb> spin_group(range.create_default_control());
    // A "range" list gives a pair in place of the drop-down: the edit box first, then an up-down
    // with that edit as its buddy.
    auto kids = children_of(*spin_group);
    ASSERT_EQ(kids.size(), 2u);
    auto* edit = dynamic_cast<CMyEdit*>(kids[0]);
    auto* spin = dynamic_cast<CMySpinButtonCtrl*>(kids[1]);
    ASSERT_TRUE(edit && spin);
    EXPECT_EQ(spin->buddy(), edit);
    EXPECT_EQ(spin->range().upper, 200);

    std::unique_ptr<CVisualOb> button(flag.create_default_control());
    ASSERT_NE(dynamic_cast<CMyBmpCtrl*>(button.get()), nullptr);
    std::unique_ptr<CVisualOb> knob_group(knob.create_default_control());
    kids = children_of(*knob_group);
    ASSERT_EQ(kids.size(), 3u) << "the knob, the view of its value and that view's label";
    EXPECT_NE(dynamic_cast<CMyBmpCtrl*>(kids[0]), nullptr);
    EXPECT_NE(dynamic_cast<ParamMsgMap*>(kids[1]), nullptr);
    EXPECT_NE(dynamic_cast<CMyTextLabel*>(kids[2]), nullptr);

    std::unique_ptr<CVisualOb> text_edit(text.create_default_control());
    EXPECT_NE(dynamic_cast<CMyEdit*>(text_edit.get()), nullptr);
    std::unique_ptr<CVisualOb> label(fixed.create_default_control());
    EXPECT_NE(dynamic_cast<CMyTextLabel*>(label.get()), nullptr);
    std::unique_ptr<CVisualOb> file_group(file.create_default_control());
    kids = children_of(*file_group);
    ASSERT_EQ(kids.size(), 2u);
    EXPECT_NE(dynamic_cast<CMyBrowseButton*>(kids[1]), nullptr);
}

namespace {
// The child in a group's cell, or null.
CVisualOb* at_cell(CVisualOb& group, int32_t row, int32_t column) {
    // A visual that is no group gives null like an empty cell, so a wrong widget fails the
    // caller's assertion instead of crashing.
    auto* g = dynamic_cast<CGroup*>(&group);
    if (!g) return nullptr;
    for (const group_item& cell : g->cells())
        if (cell.row == row && cell.column == column) return cell.visual;
    return nullptr;
}

// An owned control that fills its cell's width.
bool fills(CVisualOb& v) { return v.HasFlag(VF_OWNED) && v.HasFlag(VF_FILL_WIDTH); }

// Reverses the width formula: 10 characters of width w take 10 * w + 2 pixels, so taking off 2 and
// dividing by w gives 10. The division rounds down.
int32_t edit_chars(CMyEdit& edit) { return (edit.GetPreferredSize().cx - 2) / control_edit_char_size(edit).cx; }
}  // namespace

// The layout of the default controls: a knob at (0, 0) with the label of a
// view of its displayed value at (0, 1); edit boxes of datatypes 1, 3, 5 and
// 6 10 characters wide; a black label for a value that cannot be edited;
// fill-width on the drop-down, the edits, the label and the groups only.
TEST(DefaultControl, GridCellsWidthsAndFlags) {
    PanelLayer layer;
    Counted knob("Cutoff", DT_KNOB, "5");
    std::unique_ptr<CVisualOb> knob_group(knob.create_default_control());
    EXPECT_TRUE(knob_group->HasFlag(VF_OWNED));
    EXPECT_TRUE(knob_group->HasFlag(VF_FILL_WIDTH));
    auto* bmp = dynamic_cast<CMyBmpCtrl*>(at_cell(*knob_group, 0, 0));
    ASSERT_NE(bmp, nullptr);
    EXPECT_TRUE(bmp->HasFlag(VF_OWNED));
    EXPECT_FALSE(bmp->HasFlag(VF_FILL_WIDTH)) << "only lists, edits, labels and groups fill";
    auto* readout = dynamic_cast<CMyTextLabel*>(at_cell(*knob_group, 0, 1));
    ASSERT_NE(readout, nullptr) << "the value view's own default control beside the knob";
    // The label reaches the knob's value in two steps: it is bound to the view, and the view
    // targets the parameter. The view is itself a child of the group, so label and view live and
    // die together.
    auto* view = dynamic_cast<ParamMsgMap*>(readout->GetParameter());
    ASSERT_NE(view, nullptr) << "bound to a view of the knob's parameter, not to the parameter";
    EXPECT_EQ(view->kind(), ParamMsgMap::kValue);
    EXPECT_EQ(view->target(), &knob);
    EXPECT_EQ(view->GetParent(), knob_group.get()) << "owned by the group";
    EXPECT_TRUE(readout->HasFlag(VF_FILL_WIDTH));
    EXPECT_EQ(at_cell(*knob_group, 1, 0), nullptr) << "nothing below the knob";

    // Each datatype is tried three ways: an editable value gives an edit box, a file name a group
    // with the edit at (0, 0) and the browse button at (0, 1), and a value that cannot be edited a
    // label.
    for (int32_t type : {DT_TEXT, DT_DOUBLE, DT_FSAMPLE, DT_FLOAT}) {
        Counted value("V", type, "1");
        std::unique_ptr<CVisualOb> control(value.create_default_control());
        auto* edit = dynamic_cast<CMyEdit*>(control.get());
        ASSERT_NE(edit, nullptr) << type;
        EXPECT_EQ(edit_chars(*edit), 10) << type;
        EXPECT_EQ(edit->datatype(), type);
        EXPECT_TRUE(fills(*edit)) << type;

        FileName file("F", type, "a.wav");
        std::unique_ptr<CVisualOb> file_group(file.create_default_control());
        EXPECT_TRUE(fills(*file_group)) << type;
        auto* file_edit = dynamic_cast<CMyEdit*>(at_cell(*file_group, 0, 0));
        ASSERT_NE(file_edit, nullptr) << type;
        EXPECT_EQ(edit_chars(*file_edit), 10) << type;
        EXPECT_TRUE(file_edit->HasFlag(VF_FILL_WIDTH)) << type;
        auto* browse = dynamic_cast<CMyBrowseButton*>(at_cell(*file_group, 0, 1));
        ASSERT_NE(browse, nullptr) << type;
        EXPECT_TRUE(browse->HasFlag(VF_OWNED));
        EXPECT_FALSE(browse->HasFlag(VF_FILL_WIDTH)) << type;

        // The kind of widget is chosen when it is created, so the same parameter now yields a
        // label while the edit box made above still exists.
        value.editable = false;
        std::unique_ptr<CVisualOb> shown(value.create_default_control());
        auto* label = dynamic_cast<CMyTextLabel*>(shown.get());
        ASSERT_NE(label, nullptr) << type;
        EXPECT_EQ(label->text_colour(), 0x000000u) << "black text";
        EXPECT_TRUE(fills(*label)) << type;
    }

    Counted range("Voices", DT_ENUM, "6", "Range 1,200");
    std::unique_ptr<CVisualOb> spin_group(range.create_default_control());
    EXPECT_TRUE(fills(*spin_group)) << "\"range\" in any case";
    auto* range_edit = dynamic_cast<CMyEdit*>(at_cell(*spin_group, 0, 0));
    ASSERT_NE(range_edit, nullptr);
    EXPECT_TRUE(fills(*range_edit));
    auto* spin = dynamic_cast<CMySpinButtonCtrl*>(at_cell(*spin_group, 0, 1));
    ASSERT_NE(spin, nullptr);
    EXPECT_TRUE(spin->HasFlag(VF_OWNED));
    EXPECT_FALSE(spin->HasFlag(VF_FILL_WIDTH));

    Counted flag("On", DT_BOOL, "0");
    std::unique_ptr<CVisualOb> button(flag.create_default_control());
    EXPECT_TRUE(button->HasFlag(VF_OWNED));
    EXPECT_FALSE(button->HasFlag(VF_FILL_WIDTH));
    Counted beyond("Odd", 8, "0");
    EXPECT_EQ(beyond.create_default_control(), nullptr) << "datatypes above 7 get none";
}

// The drop-down is as wide as the longest item that a comma follows; the
// last item does not count; the "=value" belongs to the item.
TEST(DefaultControl, DropDownWidthCountsTheItemsBeforeEachComma) {
    PanelLayer layer;
    // The count is kept between 2 and 12. In the first list Volts has 5 characters, dB has 2 and
    // the long last item is skipped, which gives 5. "x=10,yy" counts all of "x=10", 4. The 20
    // characters of "twenty characters ok" are cut to 12, and "single entry" has no comma, so
    // nothing is counted and the minimum of 2 remains.
    const struct {
        const char* list;
        int32_t chars;
    } cases[] = {
        {"Volts,dB,VU Stretch (-20 to +3)", 5},
        {"a,b", 2},
        {"x=10,yy", 4},
        {"Off=-1,On", 6},
        {"twenty characters ok,b", 12},
        {"single entry", 2},
        {"", 2},
        {"abc,,", 3},
    };
    for (const auto& c : cases) {
        Counted list("L", DT_ENUM, "0", c.list);
        std::unique_ptr<CVisualOb> control(list.create_default_control());
        auto* combo = dynamic_cast<CMyCombobox*>(control.get());
        ASSERT_NE(combo, nullptr) << c.list;
        EXPECT_TRUE(fills(*combo));
        // The drop-down's width is whole characters only, without the 2 extra pixels of an edit
        // box.
        EXPECT_EQ(combo->GetPreferredSize().cx, c.chars * control_edit_char_size(*combo).cx) << c.list;
    }
}

}  // namespace widgets_test
