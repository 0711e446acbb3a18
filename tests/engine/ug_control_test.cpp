// The controllable module base: its pins, its place in the program owner's
// controller lists, NRPN and RPN gating, panel messages and program changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "document/pin_types.h"
#include "engine/controller_lists.h"
#include "engine/ug_control.h"
#include "engine/controller_names.h"
#include "test_bench.h"

namespace ug_control_test {

using namespace bench;

namespace {

// Records the value operations the base calls.
class TestControl : public ug_control {
public:
    ug_base* create() override { return new TestControl(); }
    void recall_value(int32_t program, bool transmit) override { recalls.emplace_back(program, transmit); }
    bool set_normalised(float value) override {
        values.push_back(value);
        return true;
    }
    std::vector<std::pair<int32_t, bool>> recalls;
    std::vector<float> values;
    void set_controller(int16_t id) { controller_id_ = id; }
};

// A program owner with controller lists that records transmissions.
class OwnerContainer : public TestContainer {
public:
    using TestContainer::TestContainer;
    controller_lists* get_controller_lists() override { return &lists; }
    void transmit_controller(uint32_t time, ug_control* c) override { sent.emplace_back(time, c); }
    controller_lists lists;
    std::vector<std::pair<uint32_t, ug_control*>> sent;
};

struct ControlRig {
    ControlRig() : rig(32) {
        auto box = std::make_unique<OwnerContainer>(&rig.master);
        owner = box.get();
        rig.root = std::move(box);
    }
    // A control following the owner, with its three settings as value texts.
    TestControl* add(const char* controller, const char* nrpn = "0", const char* ignore = "0") {
        auto* c = owner->add(new TestControl());
        c->set_program_owner(owner);
        c->get_plug(ug_control::PN_CONTROLLER_ID)->set_value_from_text(controller);
        c->get_plug(ug_control::PN_NRPN)->set_value_from_text(nrpn);
        c->get_plug(ug_control::PN_IGNORE_PROGRAM_CHANGE)->set_value_from_text(ignore);
        return c;
    }
    Rig rig;
    OwnerContainer* owner = nullptr;
};

}  // namespace

TEST(UgControl, PinDeclarations) {
    TestControl c;
    InterfaceObjectArray pins;
    c.declare_pins(pins);
    struct Pin {
        const char* name;
        int32_t direction;
        int32_t datatype;
        const char* def;
        std::string list;
        uint32_t flags;
        const char* help;
    } want[] = {
        {"MIDI Channel", DR_IN, DT_ENUM, "-1", "All=-1,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16", 0x103, "Channel"},
        {"MIDI In", DR_IN, DT_MIDI, "0", "", 0x100, "Use this to automate the control from a MIDI sequence"},
        {"MIDI Out", DR_OUT, DT_MIDI, "", "", 0x100, "Sends MIDI controller messages when control is changed"},
        {"MIDI Controller ID", DR_PARAMETER, DT_ENUM, "-1", kControllerEnumList, 0x1,
         "Sets which MIDI controller this sends/responds to"},
        {"Ignore Program Change", DR_PARAMETER, DT_BOOL, "0", "", 0,
         "Prevents this control responding to patch changes from 'Patch Select' module"},
        {"MIDI NRPN", DR_PARAMETER, DT_ENUM, "0", "range 0,16255", 0,
         "Used with Controller 99 and 101 to provide user definable controllers"},
    };
    ASSERT_EQ(pins.size(), std::size(want));
    for (size_t i = 0; i < pins.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pins[i].get_name(), want[i].name);
        EXPECT_EQ(pins[i].get_direction(), want[i].direction);
        EXPECT_EQ(pins[i].get_datatype(), want[i].datatype);
        EXPECT_EQ(pins[i].get_default(), want[i].def);
        EXPECT_EQ(pins[i].get_list(), want[i].list);
        EXPECT_EQ(pins[i].get_flags(), want[i].flags);
        EXPECT_EQ(pins[i].get_help(), want[i].help);
    }
    EXPECT_EQ(c.get_controller_id(), -1);
    EXPECT_EQ(c.get_nrpn(), 0);
    EXPECT_FALSE(c.ignores_program_change());
}

// Where open lists a control, by its "MIDI Controller ID".
TEST(UgControl, ControllerListByNumber) {
    struct Case {
        const char* id;
        int list;
    } cases[] = {
        {"-1", -1}, {"0", 0}, {"6", 6}, {"7", 7}, {"98", 98}, {"99", 6},
        {"100", 100}, {"101", 6}, {"127", 127}, {"128", -1}, {"-5", -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.id);
        ControlRig r;
        TestControl* c = r.add(k.id);
        r.rig.open();
        r.rig.master.run_sub_blocks(32);
        int found = -1, listed = 0;
        for (int l = 0; l < controller_lists::kLists; ++l) {
            listed += r.owner->lists.count(l);
            if (r.owner->lists.first(l) == c) found = l;
        }
        EXPECT_EQ(found, k.list);
        EXPECT_EQ(listed, k.list < 0 ? 0 : 1);
        // A control in no list gets no controller at all.
        if (k.list < 0) {
            for (int n = 0; n < 128; ++n) r.owner->lists.dispatch(0, n, 0, 0, 0.5f);
            EXPECT_TRUE(c->queue_empty());
        }
    }
}

// Which controls a dispatched controller reaches: 99 and 101 controls sit
// under 6 and take it only while their number is the selected NRPN or RPN.
TEST(UgControl, DispatchGatesNrpnAndRpn) {
    ControlRig r;
    TestControl* plain6 = r.add("6");
    TestControl* nrpn5 = r.add("99", "5");
    TestControl* rpn5 = r.add("101", "5");
    TestControl* nrpn300 = r.add("99", "300");
    TestControl* none = r.add("-1");
    TestControl* vol = r.add("7");
    TestControl* nrpn_minus = r.add("99", "-1");
    r.rig.open();
    r.rig.master.run_sub_blocks(32);
    const std::vector<TestControl*> all = {plain6, nrpn5, rpn5, nrpn300, none, vol, nrpn_minus};
    EXPECT_EQ(r.owner->lists.count(6), 5);

    struct Case {
        const char* name;
        int controller;
        uint16_t rpn, nrpn;
        std::set<TestControl*> reached;
    } cases[] = {
        {"NRPN 5 selected", 6, 0xFFFF, 5, {plain6, nrpn5}},
        {"RPN 5 selected", 6, 5, 0xFFFF, {plain6, rpn5}},
        {"NRPN 300 selected", 6, 0xFFFF, 300, {plain6, nrpn300}},
        {"nothing selected", 6, 0xFFFF, 0xFFFF, {plain6}},
        {"RPN 0 (pitch-bend range)", 6, 0, 0xFFFF, {plain6}},
        {"controller 7", 7, 0xFFFF, 5, {vol}},
        {"controller 99 itself", 99, 0xFFFF, 5, {}},
        {"out of range", 128, 0, 0, {}},
    };
    float value = 0.0f;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        value += 0.125f;
        for (TestControl* c : all) c->values.clear();
        r.owner->lists.dispatch(r.rig.master.master_clock() + 3, k.controller, k.rpn, k.nrpn, value);
        r.rig.master.run_sub_blocks(32);
        for (TestControl* c : all) {
            if (k.reached.count(c))
                EXPECT_EQ(c->values, std::vector<float>{value});
            else
                EXPECT_TRUE(c->values.empty());
        }
    }
}

// A new "MIDI Controller ID" while the engine runs moves the control as soon
// as the pin takes it (the text reaches the pin through its hidden
// parameter, one pass later); controls keep the order they were listed in.
static void settle(ControlRig& r) {
    for (int i = 0; i < 2; ++i) r.rig.master.run_sub_blocks(32);
}

TEST(UgControl, ControllerChangeWhileRunningMovesTheControl) {
    ControlRig r;
    TestControl* a = r.add("7");
    TestControl* b = r.add("7");
    r.rig.open();
    r.rig.master.run_sub_blocks(32);
    ASSERT_EQ(r.owner->lists.count(7), 2);
    a->get_plug(ug_control::PN_CONTROLLER_ID)->post_value_text("11");
    settle(r);
    EXPECT_EQ(r.owner->lists.count(7), 1);
    EXPECT_EQ(r.owner->lists.first(7), b);
    EXPECT_EQ(r.owner->lists.first(11), a);
    b->get_plug(ug_control::PN_CONTROLLER_ID)->post_value_text("11");
    settle(r);
    EXPECT_EQ(r.owner->lists.count(7), 0);
    EXPECT_EQ(r.owner->lists.count(11), 2);
    EXPECT_EQ(r.owner->lists.first(11), a) << "appended behind the one listed first";
    a->get_plug(ug_control::PN_CONTROLLER_ID)->post_value_text("-1");
    settle(r);
    EXPECT_EQ(r.owner->lists.count(11), 1);
    EXPECT_EQ(r.owner->lists.first(11), b);
}

// Program changes and panel messages: what is recalled and what is sent on.
TEST(UgControl, ProgramChangeAndPanelMessages) {
    struct Case {
        const char* name;
        const char* ignore;
        char what;  // 'P' program change 9, or a panel message code
        int32_t code;
        std::vector<std::pair<int32_t, bool>> recalls;
        size_t transmissions;
    } cases[] = {
        {"program change", "0", 'P', 0, {{9, false}}, 1},
        {"program change, ignored", "1", 'P', 0, {}, 0},
        {"panel edit (code 1) of program 4", "0", 'G', 1, {{4, true}}, 1},
        {"panel edit, ignoring programs", "1", 'G', 1, {{4, true}}, 1},
        {"quiet recall (code 2) of program 4", "0", 'G', 2, {{4, false}}, 0},
        {"other code", "0", 'G', 7, {}, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ControlRig r;
        TestControl* c = r.add("7", "0", k.ignore);
        r.rig.open();
        r.rig.master.run_sub_blocks(32);
        ASSERT_TRUE(c->is_sleeping()) << "the base sleeps";
        EXPECT_EQ(c->ignores_program_change(), k.ignore[0] == '1');
        if (k.what == 'P')
            c->queue_program_change(r.rig.master.master_clock() + 5, 9);
        else
            c->queue_event(new ug_event(r.rig.master.master_clock() + 5, UET_UI_NOTIFY, k.code, 4), true);
        r.rig.master.run_sub_blocks(32);
        EXPECT_EQ(c->recalls, k.recalls);
        ASSERT_EQ(r.owner->sent.size(), k.transmissions);
        if (k.transmissions) {
            EXPECT_EQ(r.owner->sent[0].first, 32u + 5u) << "sent at the control's own clock";
            EXPECT_EQ(r.owner->sent[0].second, c);
        }
    }
}

// The container's program-change hook reaches the same path.
TEST(UgControl, ProgramChangeHook) {
    ControlRig r;
    TestControl* c = r.add("-1");
    r.rig.open();
    static_cast<ug_base*>(c)->on_program_change(3, 12);
    EXPECT_EQ(c->recalls, (std::vector<std::pair<int32_t, bool>>{{12, false}}));
    EXPECT_EQ(r.owner->sent.size(), 1u);
}

// Lists and controls may end in either order.
TEST(UgControl, ListsAndControlsEndInEitherOrder) {
    auto lists = std::make_unique<controller_lists>();
    TestControl kept;
    kept.set_controller(5);
    lists->add_midi_control(&kept);
    {
        TestControl gone;
        gone.set_controller(5);
        lists->add_midi_control(&gone);
        EXPECT_EQ(lists->count(5), 2);
    }
    EXPECT_EQ(lists->count(5), 1) << "a deleted control leaves its list";
    EXPECT_EQ(lists->first(5), &kept);
    // Adding a listed control again moves it instead of listing it twice.
    kept.set_controller(9);
    lists->add_midi_control(&kept);
    EXPECT_EQ(lists->count(5), 0);
    EXPECT_EQ(lists->count(9), 1);
    lists.reset();  // the control outlives its lists
}

// A control's value tables: a program's entry, the current program for a
// negative one, entry 0 outside the table; a table read while the next one
// is handed over stays alive until a later hand-over finds no reader.
TEST(ControlValues, ReadsTheTableInForceAndKeepsOneThatIsBeingRead) {
    control_values values;
    EXPECT_FALSE(values.has_table());
    auto first = std::make_unique<control_value_table>();
    first->current_program = 2;
    first->numbers = {1.0, 2.0, 3.0};
    first->texts = {"a", "bb", "ccc"};
    values.publish(std::move(first));
    values.read([](const control_value_table& t) {
        EXPECT_EQ(t.number(1), 2.0);
        EXPECT_EQ(t.number(-1), 3.0);
        EXPECT_EQ(t.number(7), 1.0);
        EXPECT_EQ(t.text(-1), "ccc");
        EXPECT_EQ(t.text(99), "a");
    });
    values.read([&values](const control_value_table& t) {
        auto second = std::make_unique<control_value_table>();
        second->numbers = {9.0};
        values.publish(std::move(second));
        EXPECT_EQ(values.kept_count(), 2u) << "the table being read stays";
        EXPECT_EQ(t.number(0), 1.0);
    });
    values.read([](const control_value_table& t) { EXPECT_EQ(t.number(5), 9.0); });
    values.publish(std::make_unique<control_value_table>());
    EXPECT_EQ(values.kept_count(), 1u);
    values.read([](const control_value_table& t) {
        EXPECT_EQ(t.number(0), 0.0);
        EXPECT_EQ(t.text(0), "");
    });
}

}  // namespace ug_control_test
