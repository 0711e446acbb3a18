// Control mappers: a parameter's normalised value both ways, enum stepping
// with wrap-around, the rotary range and the radio button, the command
// buttons of the program strip, and the float-to-event adapter.
#include <gtest/gtest.h>

#include <memory>

#include "document/doc_ob.h"
#include "document/feature_relay.h"
#include "gui/visual_state.h"
#include "gui/widgets/control_mapper_enum.h"
#include "gui/widgets/control_mapper_event_trig.h"
#include "gui/widgets/control_mapper_menu.h"
#include "gui/widgets/control_mapper_param.h"
#include "tests/document/test_parameter.h"
#include "tests/gui/gui_fixtures.h"

namespace control_mapper_test {

using namespace gui_test;

namespace {

// A parameter that stores its normalised value as its text.
class Normalised : public TestParameter {
public:
    // std::to_string writes six decimals, so 0.25 is stored as "0.250000", and any finer
    // difference is rounded away before it is read back.
    explicit Normalised(float x) : TestParameter("Level", 6, std::to_string(x)) {}
    // std::stof throws on text that does not begin with a number, so the text of this parameter
    // has to stay numeric.
    float get_normalised() override { return std::stof(GetValueText()); }
    void set_normalised(float x) override { SetValueText(std::to_string(x)); }
    std::string GetHelpText() override { return "Level hint"; }
};

// A visual that records the model values it is shown.
class Shown : public ColourBox, public model_value_view {
public:
    Shown() : ColourBox(0) {}
    // Each value is kept in order, repeats included, so a test can check how often the control was
    // told and not just what it shows last.
    void SetValueFromModel(float v) override { values.push_back(v); }
    std::vector<float> values;
};

// A document object with a "Program" parameter that records its commands.
class ProgramDoc : public CDocOb {
public:
    // The list text "range 0,15" gives the program steps their two ends, 0 and 15, which the menu
    // test reaches.
    ProgramDoc() { params.push_back(std::make_unique<TestParameter>("Program", 0, "0", "range 0,15")); }
    // A fresh heap iterator is handed out on each call and the object keeps no pointer to it, so
    // whoever asked for it has to free it.
    ParameterIterator* IterateParameters() override { return new it_parameter_list(params); }
    void OnCommand(int32_t id) override { commands.push_back(id); }
    // The constructor puts the program parameter at index 0, and a test that inserted another one
    // before it would break this accessor.
    generic_parameter& program() { return *params[0]; }
    it_parameter_list::List params;
    std::vector<int32_t> commands;
};

}  // namespace

TEST(ParamMapper, CarriesTheNormalisedValueBothWays) {
    Normalised p(0.25f);
    Shown control;
    control_mapper_bmc_param m(&p);
    m.set_control(&control);
    EXPECT_FLOAT_EQ(m.GetValue(), 0.25f);
    EXPECT_EQ(m.GetText(), "Level hint");
    m.SetValue(0.75f);
    EXPECT_FLOAT_EQ(p.get_normalised(), 0.75f);
    // One entry holding 0.75 proves two things: set_control sent nothing by itself, or 0.25 would
    // stand first, and SetValue made the trip through the parameter and back exactly once.
    ASSERT_EQ(control.values.size(), 1u) << "the model's change comes back to the control";
    EXPECT_FLOAT_EQ(control.values[0], 0.75f);
}

TEST(EnumMapper, StepsWrapAroundTheList) {
    // The field current is a value, not a position: in "x=5,y=9,z=12" the step on from 9 gives 12.
    // A value missing from the list, such as 7, steps to the first entry (5) going forward and to
    // the last (12) going back.
    struct Case {
        const char* list;
        int32_t current;
        bool next;
        int32_t expected;
    } cases[] = {
        {"a,b,c", 2, true, 0},      {"a,b,c", 0, true, 1},       {"a,b,c", 0, false, 2},
        {"a,b,c", 1, false, 0},     {"x=5,y=9,z=12", 9, true, 12}, {"x=5,y=9,z=12", 12, true, 5},
        {"x=5,y=9,z=12", 7, true, 5}, {"x=5,y=9,z=12", 7, false, 12}, {"x=5,y=9,z=12", 5, false, 12},
        {"range 2,4", 4, true, 2},  {"range 2,4", 2, false, 4},
    };
    for (const Case& c : cases) {
        // The free function is checked first, so a failure here points at the list arithmetic, and
        // one further down at the mapper around it.
        EXPECT_EQ(step_enum_value(c.list, c.current, c.next), c.expected) << c.list << " from " << c.current;
        TestParameter p("Mode", 0, std::to_string(c.current), c.list);
        Shown button;
        control_mapper_bmc_enum m(&p, c.next ? EMM_NEXT : EMM_PREVIOUS);
        m.set_control(&button);
        // The release comes before any press, to show that 0 leaves the text alone even on a
        // mapper that has just been made.
        m.SetValue(0.0f);
        EXPECT_EQ(p.GetValueText(), std::to_string(c.current)) << "a release does not step";
        m.SetValue(1.0f);
        EXPECT_EQ(p.GetValueText(), std::to_string(c.expected));
        // The parameter changed once, yet the button was told twice, because its own position is
        // shown for the release as well. The press must add one entry and not two, although it
        // also changes the model.
        EXPECT_EQ(button.values, (std::vector<float>{0.0f, 1.0f})) << "the button shows pressed and released";
    }
}

TEST(EnumMapper, RotaryRangeAndRadioButton) {
    TestParameter range("Mode", 0, "5", "range 0,10");
    Shown knob;
    control_mapper_bmc_enum rotary(&range, EMM_ROTARY);
    rotary.set_control(&knob);
    // The rotary value is the position within the range: (5 - 0) / (10 - 0) = 0.5.
    EXPECT_FLOAT_EQ(rotary.GetValue(), 0.5f);
    // Here the parameter changes from outside the mapper, and the knob has to follow to the top of
    // its range, 1.0.
    range.SetValueText("10");
    EXPECT_EQ(knob.values.back(), 1.0f);
    TestParameter flat("Mode", 0, "4", "range 4,4");
    // With the range 4,4 the width is 0, so the mapper has to give 0 before it divides.
    EXPECT_EQ(control_mapper_bmc_enum(&flat, EMM_ROTARY).GetValue(), 0.0f) << "equal bounds never divide";

    TestParameter p("Wave", 0, "2", "a,b,c");
    Shown radio;
    // The third argument turns the mapper into a radio button: it reads 1 while the parameter's
    // text equals "2" and writes that text when pressed.
    control_mapper_bmc_enum m(&p, EMM_NEXT, "2");
    m.set_control(&radio);
    EXPECT_EQ(m.GetValue(), 1.0f);
    // "02" is the same number as "2" but a different text, so the radio button goes out.
    p.SetValueText("02");
    EXPECT_EQ(m.GetValue(), 0.0f) << "the text is compared exactly";
    EXPECT_EQ(radio.values.back(), 0.0f);
    m.SetValue(0.0f);
    EXPECT_EQ(p.GetValueText(), "02");
    // A press writes the mapper's own text and does not step, although the mode is EMM_NEXT: a
    // step on from the last of the three entries would have wrapped to 0.
    m.SetValue(1.0f);
    EXPECT_EQ(p.GetValueText(), "2");
    EXPECT_EQ(radio.values.back(), 1.0f);
}

TEST(MenuMapper, ProgramStepsStopAtTheEndsAndActOnlyOnRelease) {
    ProgramDoc doc;
    control_mapper_bmc_menu next(MMT_NEXT_PROGRAM, &doc);
    control_mapper_bmc_menu previous(MMT_PREVIOUS_PROGRAM, &doc);
    // Unlike the enum mapper, a program step does not wrap: going back from 0 stays at 0 and does
    // not jump to 15.
    previous.SetValue(0.0f);
    EXPECT_EQ(doc.program().GetValueText(), "0");
    next.SetValue(1.0f);
    EXPECT_EQ(doc.program().GetValueText(), "0") << "a press does nothing";
    next.SetValue(0.0f);
    EXPECT_EQ(doc.program().GetValueText(), "1");
    doc.program().SetValueText("15");
    next.SetValue(0.0f);
    EXPECT_EQ(doc.program().GetValueText(), "15") << "the last program stays";
    previous.SetValue(0.0f);
    EXPECT_EQ(doc.program().GetValueText(), "14");
}

TEST(MenuMapper, CommandsReachTheDocumentAndNullDocumentsIgnoreThem) {
    ProgramDoc doc;
    control_mapper_bmc_menu help(MMT_HELP, &doc), copy(MMT_COPY_PROGRAMS, &doc);
    help.SetValue(0.0f);
    copy.SetValue(0.0f);
    // The value 0.5 leaves no trace in the list below. Its three entries come from the two
    // releases at 0 and from the OnCommand call, whose second argument is passed on unchanged.
    copy.SetValue(0.5f);
    help.OnCommand(128, 34909);
    EXPECT_EQ(doc.commands, (std::vector<int32_t>{34921, 32788, 34909}));

    // These calls have nothing to compare; with no document behind the mapper they just have to
    // return.
    control_mapper_bmc_menu none(MMT_HELP, nullptr);
    none.SetValue(0.0f);
    none.OnCommand(128, 34909);
    control_mapper_bmc_menu orphan(MMT_NEXT_PROGRAM, nullptr);
    orphan.SetValue(0.0f);
}

TEST(MenuMapper, TheFileMenuOpensAtItsAnchorAndTargetsIt) {
    ProgramDoc doc;
    ListBox anchor;
    MenuRecorder menus;
    control_mapper_bmc_menu file(MMT_FILE_MENU, &doc);
    file.SetValue(0.0f);
    EXPECT_TRUE(menus.menus.empty()) << "no anchor, no menu";
    // The same mapper is used again, so the anchor may be set at any time before the release that
    // opens the menu.
    file.set_anchor(&anchor);
    file.SetValue(0.0f);
    ASSERT_EQ(menus.menus.size(), 1u);
    const auto& items = menus.menus[0];
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].text, "Load Bank");
    EXPECT_EQ(items[3].id, 34912u);
    EXPECT_EQ(visual_state().menu_target, &anchor);
    // The visual state outlives this test while the anchor is a local, so the pointer is cleared
    // before it would dangle.
    visual_state().menu_target = nullptr;
}

namespace {
struct CountingEvent : generic_event {
    void Fire() override { ++fired; }
    int fired = 0;
};
}  // namespace

TEST(EventTriggerMapper, FiresWhenTheValueFallsBackAndDeletesItselfWithItsControl) {
    std::string name;
    EXPECT_TRUE(control_mapper_kind_name(0, name));
    EXPECT_EQ(name, "Direct Link");
    EXPECT_TRUE(control_mapper_kind_name(1, name));
    EXPECT_EQ(name, "Float to Event");
    EXPECT_FALSE(control_mapper_kind_name(2, name));
    // Kind 0 has a name but no mapper object, just as the unknown kind 2 has none, so a null
    // result does not tell the two apart; control_mapper_kind_name does.
    EXPECT_EQ(create_control_mapper(0), nullptr);
    EXPECT_EQ(create_control_mapper(2), nullptr);

    CountingEvent event;
    {
        auto control = std::make_unique<control_float_normalised>();
        // The raw pointer is never deleted here: once attached, the adapter lives and dies with
        // its control.
        control_mapper_event_trig* m = create_control_mapper(1);
        ASSERT_TRUE(m->Attach(*control, event));
        EXPECT_EQ(event.ControlCount(), 1);
        // The whole run of 1.0, 0.7 and 0.2 gives one event. The count is read after the last
        // value, so the test does not fix at which of the two falls it happens.
        for (float x : {1.0f, 0.7f, 0.2f}) control->feature_set_float(x);
        EXPECT_EQ(event.fired, 1);
        EXPECT_EQ(control->feature_get_float(), 0.0f) << "the adapter reads back 0";
        control.reset();  // the adapter goes with its control
        EXPECT_EQ(event.ControlCount(), 0);
    }
    // Declared after the event, this control is destroyed before it, so its adapter can still take
    // itself off the event's count.
    control_float_normalised control;
    create_control_mapper(1)->Attach(control, event);
    control.feature_set_float(0.2f);
    EXPECT_EQ(event.fired, 1) << "starting low fires nothing";
}

}  // namespace control_mapper_test
