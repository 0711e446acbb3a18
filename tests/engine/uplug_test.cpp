/*
 * Exercises pins end to end: how a state change queued on an output reaches a wired input, what
 * connecting and disconnecting do, and how a text becomes a pin's value. Units are added under a
 * Rig's root container and wired with ug_base::connect_plugs. Tests that never open the rig look
 * at what a call does on the spot, often by counting the events waiting at the destination. Tests
 * that call open() and run_sub_blocks() advance the clock and check that a queued change arrives
 * in the block that covers its time.
 */
#include "engine/uplug.h"

#include <gtest/gtest.h>

#include "document/pin_types.h"
#include "engine/uparameter.h"
#include "test_bench.h"

namespace uplug_test {

using namespace bench;

namespace {
// A unit with one output of every datatype, for pin-state and value tests.
class AllTypes : public ug_base {
public:
    ug_base* create() override { return new AllTypes(); }
    // The order of declaration fixes the pin numbers used below: outputs are 0 to 6, and the input
    // for output i (1 to 6) is i + 6, so Float 1 pairs with Float In 7 and MIDI 6 with MIDI In 12.
    // "Setting" is 13 and "Audio In" is 14. A pin inserted in the middle would shift these pairs.
    void declare_pins(InterfaceObjectArray& list) override {
        pin_list_add(list, InterfaceObject(nullptr, "Audio", DR_OUT, DT_FSAMPLE, "0", "", 0, ""));
        pin_list_add(list, InterfaceObject(&f, "Float", DR_OUT, DT_FLOAT, "0", "", 0, ""));
        pin_list_add(list, InterfaceObject(&e, "Enum", DR_OUT, DT_ENUM, "0", "", 0, ""));
        pin_list_add(list, InterfaceObject(&t, "Text", DR_OUT, DT_TEXT, "", "", 0, ""));
        pin_list_add(list, InterfaceObject(&d, "Double", DR_OUT, DT_DOUBLE, "0", "", 0, ""));
        pin_list_add(list, InterfaceObject(&b, "Bool", DR_OUT, DT_BOOL, "0", "", 0, ""));
        pin_list_add(list, InterfaceObject(&m, "MIDI", DR_OUT, DT_MIDI, "", "", 0, ""));
        pin_list_add(list, InterfaceObject(&fi, "Float In", DR_IN, DT_FLOAT, "0", "", 0, ""));
        pin_list_add(list, InterfaceObject(&ei, "Enum In", DR_IN, DT_ENUM, "0", "", 0, ""));
        pin_list_add(list, InterfaceObject(&ti, "Text In", DR_IN, DT_TEXT, "", "", 0, ""));
        pin_list_add(list, InterfaceObject(&di, "Double In", DR_IN, DT_DOUBLE, "0", "", 0, ""));
        pin_list_add(list, InterfaceObject(&bi, "Bool In", DR_IN, DT_BOOL, "0", "", 0, ""));
        pin_list_add(list, InterfaceObject(&mi, "MIDI In", DR_IN, DT_MIDI, "", "", 0, ""));
        pin_list_add(list, InterfaceObject(&pi, "Setting", DR_PARAMETER, DT_FLOAT, "0", "", 0, ""));
        pin_list_add(list, InterfaceObject(nullptr, "Audio In", DR_IN, DT_FSAMPLE, "0", "", 0, ""));
    }
    // These members are the pins' storage, so a test sets an output by writing src->f and sees
    // what arrived by reading dst->fi. The audio pins are declared with nullptr and are read
    // through get_sample_block() instead.
    float f = 0, fi = 0, pi = 0;
    int16_t e = 0, ei = 0;
    std::string t, ti;
    double d = 0, di = 0;
    uint8_t b = 0, bi = 0;
    midi_output m;
    midi_input mi;
};
}  // namespace

// Each row gives the calls made on one output and the number of events they should leave. In
// "audio run then one-off twice" the run and the first one-off queue, and the second one-off at
// the same time adds nothing, which gives 2. The same pair on a float output queues both, because
// those events carry a value.
TEST(PinState, SetPinStateTable) {
    struct Call { uint32_t time; int32_t state; };
    struct Case {
        const char* name;
        int pin;  // 0 audio, 1 float
        std::vector<Call> calls;
        int queued;
        // The output's state after the last call. A one-off is not a lasting state: it reads back
        // as ST_STOP.
        int32_t final_state;
    } cases[] = {
        {"run twice", 0, {{5, ST_RUN}, {6, ST_RUN}}, 1, ST_RUN},
        {"one-off at two times", 0, {{5, ST_ONE_OFF}, {6, ST_ONE_OFF}}, 2, ST_STOP},
        {"audio one-off twice at one time", 0, {{5, ST_ONE_OFF}, {5, ST_ONE_OFF}}, 1, ST_STOP},
        {"float one-off twice at one time", 1, {{5, ST_ONE_OFF}, {5, ST_ONE_OFF}}, 2, ST_STOP},
        {"audio run then one-off twice", 0, {{5, ST_RUN}, {5, ST_ONE_OFF}, {5, ST_ONE_OFF}}, 2, ST_STOP},
        {"stop while stopped", 0, {{5, ST_STOP}}, 0, ST_STOP},
        {"run then stop", 1, {{5, ST_RUN}, {9, ST_STOP}}, 2, ST_STOP},
    };
    for (const Case& c : cases) {
        Rig rig(16);
        auto* src = rig.root->add(new AllTypes(), 2);
        auto* dst = rig.root->add(new AllTypes(), 1);
        UPlug* out = src->get_plug(c.pin);
        UPlug* in = dst->get_plug(c.pin == 0 ? 14 : 7);
        ug_base::connect_plugs(out, in);
        // Connecting has raised the output to ST_ONE_OFF, so it is set back to make every row
        // start from stopped. Without this, "stop while stopped" would not test what it says.
        out->state = ST_STOP;
        for (const Call& k : c.calls) out->set_pin_state(k.time, k.state);
        // No block has run yet, so the events are still waiting at the destination and can be
        // counted.
        EXPECT_EQ(count_events(*dst, UET_STAT_CHANGE), c.queued) << c.name;
        EXPECT_EQ(out->state, c.final_state) << c.name;
    }
}

TEST(PinState, StateChangesCarryValuesByDatatype) {
    Rig rig(16);
    auto* src = rig.root->add(new AllTypes(), 2);
    auto* dst = rig.root->add(new AllTypes(), 1);
    for (int i = 1; i <= 6; ++i) ug_base::connect_plugs(src->get_plug(i), dst->get_plug(i + 6));
    rig.open();
    // Moves the clock to 16. The changes queued for time 20 below then fall inside the second run,
    // which covers 16 to 31.
    rig.master.run_sub_blocks(16);
    src->f = 1.5f;
    src->e = -3;
    src->t = "hello";
    src->d = 2.25;
    src->b = 1;
    for (int i = 1; i <= 5; ++i) src->get_plug(i)->set_pin_state(20, ST_ONE_OFF);
    src->f = 9.0f;  // changed after queuing: the event keeps the value it captured
    src->e = 9;
    rig.master.run_sub_blocks(16);
    EXPECT_EQ(dst->fi, 1.5f);
    EXPECT_EQ(dst->ei, -3);
    EXPECT_EQ(dst->ti, "hello");
    EXPECT_EQ(dst->di, 2.25);
    EXPECT_EQ(dst->bi, 1);
    for (int i = 7; i <= 11; ++i) EXPECT_EQ(dst->get_plug(i)->state, ST_STOP);  // one-off falls back
}

// The rig is never opened here, so the values found at the inputs were put there by connect_plugs
// itself and not by an event.
TEST(Connect, CopiesTheValueAndRaisesTheSourceState) {
    Rig rig(16);
    auto* src = rig.root->add(new AllTypes(), 2);
    auto* dst = rig.root->add(new AllTypes(), 1);
    src->f = 0.75f;
    src->t = "x.wav";
    ug_base::connect_plugs(src->get_plug(1), dst->get_plug(7));
    ug_base::connect_plugs(src->get_plug(3), dst->get_plug(9));
    EXPECT_EQ(dst->fi, 0.75f);
    EXPECT_EQ(dst->ti, "x.wav");
    EXPECT_EQ(src->get_plug(1)->state, ST_ONE_OFF);
    // MIDI inputs and settings never raise the source's state.
    ug_base::connect_plugs(src->get_plug(6), dst->get_plug(12));
    EXPECT_EQ(src->get_plug(6)->state, ST_STOP);
    EXPECT_EQ(dst->mi.source(), &src->m);
    // A fresh source is needed because the float output of src was already raised by its first
    // wire, which would hide whether the setting raised it.
    auto* src2 = rig.root->add(new AllTypes(), 2);
    ug_base::connect_plugs(src2->get_plug(1), dst->get_plug(13));
    EXPECT_EQ(src2->get_plug(1)->state, ST_STOP);
    // Audio: the input reads the source's block.
    ug_base::connect_plugs(src->get_plug(0), dst->get_plug(14));
    EXPECT_EQ(dst->get_plug(14)->get_sample_block(), src->get_plug(0)->get_sample_block());
    EXPECT_TRUE(dst->get_plug(14)->has_real_source());
    // Mismatched datatypes copy nothing.
    auto* dst2 = rig.root->add(new AllTypes(), 1);
    src->d = 5.0;
    // A double output into a float input. The new dst2 has an unwired float input still at 0,
    // whereas dst's already holds 0.75 from its first wire.
    ug_base::connect_plugs(src->get_plug(4), dst2->get_plug(7));
    EXPECT_EQ(dst2->fi, 0.0f);
}

TEST(Connect, SecondAndThirdWiresShareOneHiddenAdder) {
    Rig rig(16);
    auto* a = rig.root->add(new ScriptedSource(), 3);
    auto* b = rig.root->add(new ScriptedSource(), 3);
    auto* c = rig.root->add(new ScriptedSource(), 3);
    auto* p = rig.root->add(new RecordingProbe(), 1);
    ug_base::connect_plugs(a->out(), p->in());
    EXPECT_TRUE(rig.root->adders.empty());
    ug_base::connect_plugs(b->out(), p->in());
    ASSERT_EQ(rig.root->adders.size(), 1u);
    TestAdder* sum = rig.root->adders[0];
    EXPECT_EQ(sum->inputs_.count(), 2);
    EXPECT_EQ(sum->inputs_.sources[0], b->out()->storage);  // the new wire first, then the old
    // The redirect sends later wires aimed at the probe's input to the adder's input, pin 1. That
    // is how the third wire below joins the same adder, while the probe keeps one connection, from
    // the adder's output, pin 0.
    EXPECT_EQ(p->in()->redirect, sum->get_plug(1));
    ASSERT_EQ(p->in()->connections.size(), 1u);
    EXPECT_EQ(p->in()->connections[0]->from, sum->get_plug(0));
    ug_base::connect_plugs(c->out(), p->in());
    EXPECT_EQ(rig.root->adders.size(), 1u);
    EXPECT_EQ(sum->inputs_.count(), 3);

    // Removing one wire takes exactly its entry out of the array.
    connector* bc = b->out()->connections[0];
    // The sources go from b, a, c to a, c: the others keep their order. disconnect() only unhooks
    // the connector, so the test deletes it afterwards.
    bc->disconnect();
    delete bc;
    EXPECT_EQ(sum->inputs_.count(), 2);
    EXPECT_EQ(sum->inputs_.sources[0], a->out()->storage);
    EXPECT_EQ(sum->inputs_.sources[1], c->out()->storage);
}

// Only audio and MIDI are summed: a second source into a control input
// (float, enum, text, double, bool) is refused and the first one stays; an
// adder's input array takes no source of another datatype.
TEST(Connect, ControlInputsKeepTheirFirstSourceAndAdderArraysTheirType) {
    const struct {
        const char* name;
        int out;  // AllTypes pin
        int in;
    } cases[] = {
        {"float", 1, 7}, {"enum", 2, 8}, {"text", 3, 9}, {"double", 4, 10}, {"bool", 5, 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(16);
        auto* first = rig.root->add(new AllTypes(), 3);
        auto* second = rig.root->add(new AllTypes(), 3);
        auto* dst = rig.root->add(new AllTypes(), 1);
        // Two different enum values, so that the check on dst->ei can tell whether the refused
        // second source overwrote the first one's 4 with its 6.
        first->e = 4;
        second->e = 6;
        ASSERT_TRUE(ug_base::connect_plugs(first->get_plug(c.out), dst->get_plug(c.in)));
        // A refused wire returns nullptr and must leave no trace: no adder, no redirect, and no
        // half-made connection on the second source's output.
        EXPECT_EQ(ug_base::connect_plugs(second->get_plug(c.out), dst->get_plug(c.in)), nullptr);
        EXPECT_TRUE(rig.root->adders.empty());
        UPlug* in = dst->get_plug(c.in);
        EXPECT_EQ(in->redirect, nullptr);
        ASSERT_EQ(in->connections.size(), 1u);
        EXPECT_EQ(in->connections[0]->from, first->get_plug(c.out));
        EXPECT_FALSE(second->get_plug(c.out)->is_connected());
        if (c.out == 2) {
            EXPECT_EQ(dst->ei, 4) << "the first source's value";
        }

        // Into an audio input's adder: only audio.
        auto* a = rig.root->add(new ScriptedSource(), 3);
        auto* b = rig.root->add(new ScriptedSource(), 3);
        auto* probe = rig.root->add(new RecordingProbe(), 1);
        ug_base::connect_plugs(a->out(), probe->in());
        ug_base::connect_plugs(b->out(), probe->in());
        ASSERT_EQ(rig.root->adders.size(), 1u);
        EXPECT_EQ(ug_base::connect_plugs(second->get_plug(c.out), probe->in()), nullptr);
        EXPECT_EQ(rig.root->adders[0]->inputs_.count(), 2);
        EXPECT_FALSE(second->get_plug(c.out)->is_connected());
    }
}

TEST(Connect, RemovingAConnectorDropsItsQueuedStateChanges) {
    Rig rig(16);
    auto* src = rig.root->add(new AllTypes(), 2);
    auto* dst = rig.root->add(new AllTypes(), 1);
    connector* k1 = ug_base::connect_plugs(src->get_plug(1), dst->get_plug(7));
    ug_base::connect_plugs(src->get_plug(2), dst->get_plug(8));
    src->get_plug(1)->set_pin_state(3, ST_ONE_OFF);
    src->get_plug(2)->set_pin_state(3, ST_ONE_OFF);
    ASSERT_EQ(count_events(*dst, UET_STAT_CHANGE), 2);
    k1->disconnect();
    delete k1;
    // Only the float wire's event goes with its connector. The enum wire's event, queued for the
    // same input unit at the same time, has to stay.
    EXPECT_EQ(count_events(*dst, UET_STAT_CHANGE), 1);
    EXPECT_FALSE(dst->get_plug(7)->is_connected());
}

TEST(ValueText, FiveVoltsOnAnAudioOutputFillsTheBlockWithHalf) {
    Rig rig(16);
    auto* src = rig.root->add(new AllTypes(), 2);
    auto* p = rig.root->add(new RecordingProbe(), 1);
    ug_base::connect_plugs(src->get_plug(0), p->in());
    rig.open();
    rig.master.run_sub_blocks(16);
    // Remembers the log's length so that the search below skips whatever the probe recorded during
    // the first run.
    const size_t before = p->log.size();
    // Text on an audio pin is in volts, ten volts being 1.0, so "5" fills the block with 0.5 at
    // once. The announcement to the connected input waits for the next run, which starts at time
    // 16, and PF_VALUE_PENDING stays set until then.
    src->get_plug(0)->set_value_from_text("5");
    const USampBlock* blk = src->get_plug(0)->get_sample_block();
    for (int i = 0; i < blk->size(); ++i) ASSERT_EQ(blk->get(i), 0.5f);
    EXPECT_TRUE(src->get_plug(0)->flags & PF_VALUE_PENDING);
    rig.master.run_sub_blocks(16);  // the message announces the value as a one-off
    EXPECT_FALSE(src->get_plug(0)->flags & PF_VALUE_PENDING);
    bool announced = false;
    for (size_t i = before; i < p->log.size(); ++i) announced = announced || (p->log[i].kind == 'S' && p->log[i].time == 16);
    EXPECT_TRUE(announced);
    EXPECT_EQ(p->constant_, 0.5f);
    // Other outputs take no value text.
    src->f = 1.0f;
    src->get_plug(1)->set_value_from_text("3");
    EXPECT_EQ(src->f, 1.0f);
}

TEST(ValueText, UnwiredInputsGetAHiddenParameter) {
    Rig rig(16);
    auto* p = rig.root->add(new RecordingProbe(), 1);
    // Setting a text on an unwired input creates an output pin on the container's IO module and
    // connects it to the input. The input therefore counts as connected, yet has_real_source()
    // stays false, which separates this parameter from a user's wire.
    p->in()->set_value_from_text("5");
    ug_base* io = rig.root->io_module;
    ASSERT_NE(io, nullptr);
    ASSERT_EQ(io->plug_count(), 1);
    UPlug* param = io->get_plug(0);
    EXPECT_EQ(param->get_fed_pin(), p->in());
    EXPECT_EQ(param->direction, DR_OUT);
    EXPECT_EQ(p->in()->get_sample_block()->get(3), 0.5f);
    EXPECT_FALSE(p->in()->has_real_source());
    EXPECT_TRUE(p->in()->is_connected());

    // A later text sets the same parameter.
    p->in()->set_value_from_text("-10");
    EXPECT_EQ(io->plug_count(), 1);
    EXPECT_EQ(p->in()->get_sample_block()->get(0), -1.0f);
    // Before the first block the message is carried out at once: the new
    // value is already announced to the input.
    EXPECT_FALSE(param->flags & PF_VALUE_PENDING);
    // Two texts leave one event, in line with the pin-state table's row for two audio one-offs at
    // one time.
    EXPECT_EQ(count_events(*p, UET_STAT_CHANGE), 1);

    // An input fed by a real wire keeps the wire's value.
    auto* q = rig.root->add(new RecordingProbe(), 1);
    auto* src = rig.root->add(new ScriptedSource(), 2);
    ug_base::connect_plugs(src->out(), q->in());
    q->in()->set_value_from_text("7");
    EXPECT_EQ(io->plug_count(), 1);
    EXPECT_EQ(q->in()->get_sample_block(), src->out()->get_sample_block());
    // The text must not leak backwards through the shared block either: the source's samples stay
    // 0 and do not become 0.7.
    EXPECT_EQ(src->out()->get_sample_block()->get(0), 0.0f);

    // MIDI pins ignore texts.
    q->midi()->set_value_from_text("1");
    EXPECT_EQ(io->plug_count(), 1);
}

TEST(ValueText, ParameterTextReachesTheInputAtTheNextBlock) {
    Rig rig(16);
    auto* p = rig.root->add(new RecordingProbe(), 1);
    p->level()->set_value_from_text("0.25");
    rig.open();
    // A text set before open() is in place once the rig is open, without a block having run. Float
    // text is taken as it stands, unlike the volts of an audio pin: "0.25" gives 0.25.
    EXPECT_EQ(p->level_, 0.25f);
    rig.master.run_sub_blocks(16);
    p->level()->set_value_from_text("0.5");  // from the GUI thread while running
    EXPECT_EQ(p->level_, 0.25f);
    rig.master.run_sub_blocks(16);
    EXPECT_EQ(p->level_, 0.5f);
}

// Pins built by hand, without an InterfaceObject, get storage only for some datatypes. Text, audio
// and MIDI pins are given some; float and enum pins are left with a null pointer, though
// PF_OWNS_STORAGE is set on them too.
TEST(Pins, StorageByDatatypeWithoutDefinition) {
    Rig rig(32);
    auto* u = rig.root->add(new ug_base(), 1);
    struct Case { int32_t dir, type; bool storage; } cases[] = {
        {DR_OUT, DT_FSAMPLE, true}, {DR_IN, DT_FSAMPLE, true}, {DR_OUT, DT_MIDI, true}, {DR_IN, DT_MIDI, true},
        {DR_IN, DT_TEXT, true},     {DR_IN, DT_FLOAT, false},  {DR_OUT, DT_ENUM, false},
    };
    for (const Case& c : cases) {
        auto* p = new UPlug(u, c.dir, c.type);
        EXPECT_EQ(p->storage, nullptr);
        u->append_plug(p);
        p->allocate_storage();
        EXPECT_EQ(p->storage != nullptr, c.storage) << c.dir << "/" << c.type;
        EXPECT_TRUE(p->flags & PF_OWNS_STORAGE);
    }
    // Pins 0 and 1 are the table's first two rows, as the plain ug_base has no pins before them.
    // The output's block takes the rig's size of 32.
    EXPECT_EQ(u->get_plug(0)->get_sample_block()->size(), 32);
    EXPECT_EQ(u->get_plug(1)->get_sample_block(), nullptr);  // an input with no source yet
}

}  // namespace uplug_test
