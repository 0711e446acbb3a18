/*
 * Checks the behaviour shared by parameters, using TestParameter objects built from a datatype, a
 * value text and a list text. Tables cover the conversions between value text, the normalised 0 to
 * 1 scale and display text. The other tests follow notifications through a log, a control request
 * through the installed panel services, random draws into gene arrays, and lookup by name and kind
 * in an owner. The panel services and the random seed are shared state outside the parameter, so
 * the tests that use them set them up themselves.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/shared_random.h"
#include "document/gene_array.h"
#include "document/has_parameters.h"
#include "document/panel_services.h"
#include "document/pin_types.h"
#include "tests/document/test_parameter.h"

namespace parameter_test {

namespace {

// Counts the notifications of one parameter by code.
class CodeLog : public Notifiable {
public:
    void OnNotify(Notifier*, int32_t code, intptr_t arg) override { seen.push_back({code, arg}); }
    // Kept in order of arrival, so a comparison checks the sequence as well as the codes.
    std::vector<std::pair<int32_t, intptr_t>> seen;
};

}  // namespace

TEST(Parameter, Normalised) {
    // An enum gives (value - min) / (max - min), with the limits taken from its list: item 3 of
    // five is 3 / 4 = 0.75, and 7 in a list ending at 2 is 7 / 2 = 3.5. Equal limits give 0
    // instead of a division by zero. A double is divided by 10, and the remaining types here
    // except bool give 0.
    struct Case {
        int32_t datatype;
        const char* list;
        const char* value;
        float want;
    } cases[] = {
        {DT_ENUM, "a,b,c,d,e", "3", 0.75f},
        {DT_ENUM, "a,b,c,d,e", "0", 0.0f},
        {DT_ENUM, "range 1,200", "1", 0.0f},
        {DT_ENUM, "range 1,200", "200", 1.0f},
        {DT_ENUM, "Off=-1,On=1", "-1", 0.0f},
        {DT_ENUM, "Off=-1,On=1", "1", 1.0f},
        {DT_ENUM, "only", "0", 0.0f},       // max equals min
        {DT_ENUM, "a,b,c", "7", 3.5f},      // outside the list: as computed
        {DT_DOUBLE, "", "5", 0.5f},
        {DT_DOUBLE, "", "12", 1.2f},        // no clamping
        {DT_DOUBLE, "", "-3.5", -0.35f},
        {DT_BOOL, "", "1", 1.0f},
        {DT_BOOL, "", "0", 0.0f},
        {DT_BOOL, "", "1 ", 0.0f},          // exactly "1"
        {DT_TEXT, "", "5", 0.0f},
        {DT_FLOAT, "", "5", 0.0f},
        {DT_MIDI, "", "5", 0.0f},
    };
    for (const auto& c : cases) {
        TestParameter p("p", c.datatype, c.value, c.list);
        EXPECT_FLOAT_EQ(p.get_normalised(), c.want) << c.datatype << " " << c.list << " " << c.value;
    }
}

TEST(Parameter, SetNormalisedAndItsText) {
    // An enum takes min + x * (max - min), rounded by adding 0.5: for five items 0.6 gives 2.4,
    // then 2.9, cut to 2. A bool turns true above 0.5, not at it. Double and text parameters
    // ignore the call and keep their value.
    struct Case {
        int32_t datatype;
        const char* list;
        float x;
        const char* value;    // value text after set_normalised ("" = unchanged "keep")
        const char* text;     // text_for_normalised
    } cases[] = {
        {DT_BOOL, "", 0.5f, "0", "false"},
        {DT_BOOL, "", 0.51f, "1", "true"},
        {DT_BOOL, "", 0.0f, "0", "false"},
        {DT_ENUM, "a,b,c,d,e", 0.6f, "2", "c"},
        {DT_ENUM, "a,b,c,d,e", 0.0f, "0", "a"},
        {DT_ENUM, "a,b,c,d,e", 1.0f, "4", "e"},
        {DT_ENUM, "a,b,c,d,e", 0.125f, "1", "b"},   // 0.5 + 0.5 rounds up
        {DT_ENUM, "range 1,200", 0.0f, "1", "1"},
        {DT_ENUM, "range 1,200", 1.0f, "200", "200"},
        {DT_ENUM, "Off=-1,On=1", 0.5f, "0", ""},   // value 0 has no item
        {DT_ENUM, "Off=-1,On=1", 0.9f, "1", "On"},
        {DT_DOUBLE, "", 0.3f, "keep", "keep"},
        {DT_TEXT, "", 0.3f, "keep", "keep"},
    };
    for (const auto& c : cases) {
        // The starting text is no number, so a stored result cannot be mistaken for it.
        TestParameter p("p", c.datatype, "keep", c.list);
        // Asked before set_normalised, so the answer has to come from x and not from a value
        // already stored.
        EXPECT_EQ(p.text_for_normalised(c.x), c.text) << c.list << " " << c.x;
        p.set_normalised(c.x);
        EXPECT_EQ(p.GetValueText(), c.value) << c.list << " " << c.x;
    }
}

TEST(Parameter, DisplayText) {
    // Enum items are shown without the blanks around them, and a value with no item shows as empty
    // text. An item without a number follows the one before it, so in "x=10,y" the value 11 is y.
    // A range has no names and shows the number.
    struct Case {
        int32_t datatype;
        const char* list;
        const char* value;
        const char* want;
    } cases[] = {
        {DT_BOOL, "", "1", "true"},
        {DT_BOOL, "", "0", "false"},
        {DT_BOOL, "", "yes", "false"},
        {DT_ENUM, "Sine, Saw ,Square", "1", "Saw"},
        {DT_ENUM, "Sine,Saw", "9", ""},
        {DT_ENUM, "range 0,127", "64", "64"},
        {DT_ENUM, "x=10,y", " 11", "y"},
        {DT_DOUBLE, "", "2.5", "2.5"},
        {DT_TEXT, "", "hello", "hello"},
    };
    for (const auto& c : cases) {
        TestParameter p("p", c.datatype, c.value, c.list);
        EXPECT_EQ(p.GetDisplayText(), c.want) << c.list << " " << c.value;
    }
}

TEST(Parameter, MinimumMaximumDefaults) {
    // B follows A and becomes 4, so the limits -2 and 4 come from the third and second items, not
    // from the ends of the list.
    TestParameter p("p", DT_ENUM, "0", "A=3,B,C=-2");
    EXPECT_EQ(p.get_minimum(), -2);
    EXPECT_EQ(p.get_maximum(), 4);
    EXPECT_FALSE(p.IsAutomatable());
    EXPECT_FALSE(p.IsOutput());
    EXPECT_EQ(p.GetMidiController(), -1);
    EXPECT_EQ(p.GetNrpn(), -1);
    p.SetMidiController(5);
    EXPECT_EQ(p.GetMidiController(), -1);
    EXPECT_EQ(p.GetParameterId(), 0);
}

TEST(Parameter, NotificationHelpersAndDestruction) {
    // Declared outside the block because p sends its last notification, code 8, while being
    // destroyed.
    CodeLog log;
    {
        TestParameter p("p", DT_TEXT, "");
        p.AddListener(&log);
        p.notify_value_changed();
        p.notify_value_changed_quiet();
        p.notify_choices_changed();
        p.notify_editable_changed();
    }
    using Seen = std::vector<std::pair<int32_t, intptr_t>>;
    EXPECT_EQ(log.seen, (Seen{{31, 0}, {31, 1}, {37, 0}, {38, 0}, {8, 0}}));
}

namespace {
class FakePanel : public PanelServices {
public:
    CVisualOb* CreateDefaultControl(generic_parameter& p) override {
        asked = &p;
        // The address of token serves as a recognisable control pointer; the test compares it and
        // does not use it as an object.
        return reinterpret_cast<CVisualOb*>(&token);
    }
    void AddPropertiesPanel(CDocOb&, CVisualOb&) override {}
    generic_parameter* asked = nullptr;
    int token = 0;
};
}  // namespace

TEST(Parameter, DefaultControlComesFromThePanelLayer) {
    TestParameter p("p", DT_BOOL, "0");
    EXPECT_EQ(p.create_default_control(), nullptr) << "no panel layer: no control";
    FakePanel panel;
    set_panel_services(&panel);
    EXPECT_EQ(p.create_default_control(), reinterpret_cast<CVisualOb*>(&panel.token));
    EXPECT_EQ(panel.asked, &p);
    // The installed pointer would outlive the local panel, so it is cleared before the test ends.
    set_panel_services(nullptr);
}

TEST(Parameter, GeneArrays) {
    // A fixed seed repeats the same draws on each run, so the check that both limits turn up does
    // not depend on luck.
    shared_random_seed(12345);
    TestParameter e("e", DT_ENUM, "0", "range 2,9");
    // The caller owns the new array, while the array keeps a pointer back to e, which must
    // therefore live longer.
    std::unique_ptr<gp_array> g(e.NewGeneArray(200));
    EXPECT_EQ(g->count(), 200);
    EXPECT_EQ(g->kind(), DT_ENUM);
    EXPECT_EQ(g->parameter(), &e);
    g->randomise();
    bool saw_lo = false, saw_hi = false;
    for (int i = 0; i < g->count(); ++i) {
        const int v = g->get_short(i);
        ASSERT_GE(v, 2);
        ASSERT_LE(v, 9);
        saw_lo |= v == 2;
        saw_hi |= v == 9;
    }
    EXPECT_TRUE(saw_lo && saw_hi);

    // A single item makes both limits 4, so the draw has one possible result.
    TestParameter one("one", DT_ENUM, "0", "x=4");
    std::unique_ptr<gp_array> g1(one.NewGeneArray(3));
    g1->randomise();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(g1->get_short(i), 4);

    TestParameter d("d", DT_DOUBLE, "0");
    std::unique_ptr<gp_array> gd(d.NewGeneArray(100));
    gd->randomise();
    for (int i = 0; i < 100; ++i) {
        EXPECT_GE(gd->get_double(i), 0.0);
        EXPECT_LE(gd->get_double(i), 10.0);
    }

    TestParameter t("t", DT_TEXT, "");
    std::unique_ptr<gp_array> gt(t.NewGeneArray(2));
    gt->randomise();  // text: nothing to draw
    // A text array holds no numbers: the write is dropped and the read gives 0.
    gt->set_double(0, 1.0);
    EXPECT_EQ(gt->get_double(0), 0.0);
    gd->set_double(100, 1.0);  // past the end: ignored
}

namespace {
// Holds two parameters with the same name that differ in the last constructor argument, which is
// what the second argument of FindParameter selects. Title leaves that argument out and is found
// as false.
class Owner : public HasParameters {
public:
    Owner() {
        params.emplace_back(new TestParameter("Title", DT_TEXT, "t"));
        params.emplace_back(new TestParameter("Level", DT_DOUBLE, "1", "", true));
        params.emplace_back(new TestParameter("Level", DT_DOUBLE, "2", "", false));
    }
    ParameterIterator* IterateParameters() override { return new it_parameter_list(params); }
    it_parameter_list::List params;
};
}  // namespace

TEST(Parameter, FindParameterByNameAndKind) {
    Owner o;
    EXPECT_EQ(o.FindParameter("Title", false), o.params[0].get());
    EXPECT_EQ(o.FindParameter("Title", true), nullptr);
    EXPECT_EQ(o.FindParameter("Level", true), o.params[1].get());
    EXPECT_EQ(o.FindParameter("Level", false), o.params[2].get());
    EXPECT_EQ(o.FindParameter("title", false), nullptr) << "names match exactly";
    EXPECT_EQ(o.FindParameter("", false), nullptr);
}

}  // namespace parameter_test
