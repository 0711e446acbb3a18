// "Controllers", "MIDI Automator" and its hidden output: controllers as
// voltages with 14 bits, incoming controllers, RPNs and NRPNs reaching the
// controls bound to them, control changes leaving as controller messages,
// and the document that builds the automator pair.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "document/container.h"
#include "document/control.h"
#include "document/module_registry.h"
#include "document/module_type_resolver.h"
#include "document/plug.h"
#include "document/programs/program_chunk.h"
#include "engine/midi_event.h"
#include "engine/ug_container.h"
#include "engine/ug_control.h"
#include "modules/midi/ug_midi_automator.h"
#include "modules/midi/ug_midi_automator_out.h"
#include "modules/midi/ug_midi_controllers.h"
#include "panels/midi_automator.h"
#include "tests/document/test_modules.h"
#include "tests/engine/document_build.h"
#include "tests/engine/test_bench.h"

namespace controllers_test {

using namespace bench;

namespace {

// Pushes what it is given into "MIDI Out" at its next pass.
class MidiFeed : public ug_base {
public:
    // The block routine does nothing; the work is done in process_with_events.
    MidiFeed() { set_block_routine(&ug_base::no_op_routine); }
    ug_base* create() override { return new MidiFeed(); }
    void declare_pins(InterfaceObjectArray& list) override {
        pin_list_add(list, InterfaceObject(&ring, "MIDI Out", DR_OUT, DT_MIDI, "", "", 0, ""));
    }
    void process_with_events(int n) override {
        // Events go out in the order they were added, so tests add them in rising time. The reader
        // downstream may be asleep and is woken only if something was pushed. The list is then
        // cleared so that no event is sent twice.
        for (const MidiEvent& e : pending) ring.push(e);
        if (!pending.empty()) get_plug(0)->wake_downstream();
        pending.clear();
        ug_base::process_with_events(n);
    }
    // The channel counts from 0 and is joined to the status byte, so channel 3 gives 0xB3, the
    // fourth MIDI channel. The time is an absolute sample clock, not an offset into the block.
    void cc(uint32_t time, int controller, int value, int channel = 0) {
        pending.push_back({time, 0, midi_word(static_cast<uint8_t>(0xB0 | channel), static_cast<uint8_t>(controller),
                                              static_cast<uint8_t>(value))});
    }
    void add(uint32_t time, uint32_t word) { pending.push_back({time, 0, word}); }
    midi_output ring;
    std::vector<MidiEvent> pending;
};

using C = ug_midi_controllers;

struct ControllersRig {
    explicit ControllersRig(const std::vector<std::pair<int, const char*>>& settings = {}) : rig(64) {
        feed = rig.root->add(new MidiFeed(), 5);
        unit = rig.root->add(new ug_midi_controllers(), 3);
        ug_base::connect_plugs(feed->get_plug(0), unit->get_plug(C::PN_MIDI_IN));
        // The four outputs follow controllers 1 to 4, and channel -1 accepts all channels. The
        // settings of a test are applied after these, so they override them, and before the rig
        // opens.
        const char* defaults[] = {"1", "2", "3", "4"};
        for (int k = 0; k < 4; ++k) unit->get_plug(C::PN_TYPE + k)->set_value_from_text(defaults[k]);
        unit->get_plug(C::PN_CHANNEL)->set_value_from_text("-1");
        for (const auto& [pin, text] : settings) unit->get_plug(pin)->set_value_from_text(text);
        rig.open();
    }
    // Runs until `time` and one ramp (1/60 s) past it; every output traced.
    void run_to(uint32_t time) {
        // Runs whole blocks of 64, so the clock may pass the time asked for: run_to(1000) ends at
        // 1024. The trace is complete from clock 0, so an index into it is a sample time.
        while (rig.master.master_clock() < time) {
            rig.master.run_sub_blocks(64);
            for (int p = C::PN_AFTERTOUCH; p <= C::PN_CONTROLLER + 3; ++p) {
                const float* b = unit->get_plug(p)->get_buffer();
                trace[p].insert(trace[p].end(), b, b + 64);
            }
        }
    }
    float last(int pin) const { return trace.at(pin).back(); }
    Rig rig;
    MidiFeed* feed;
    ug_midi_controllers* unit;
    std::map<int, std::vector<float>> trace;
};

constexpr uint32_t kSettled = 1000;  // past one 735-sample ramp

}  // namespace

TEST(Controllers, ControllersPressureAndBendAsVoltages) {
    // A controller gives (MSB * 128 + LSB) / 16256, where 16256 is 127 * 128, so an MSB of 127
    // alone already reaches 1. CC 1 = 64 gives 8192 / 16256, about 0.504. Bend is centred instead:
    // (value - 8192) / 8192, from -1 to just under 1.
    struct Case {
        const char* name;
        // Only controllers below 32 have an LSB partner, 32 numbers higher, so type 40 must not
        // react to CC 72. Type -1 is the trap at the other end: -1 + 32 is 31, and CC 31 must not
        // count as its LSB.
        std::vector<std::pair<int, const char*>> settings;
        std::vector<uint32_t> words;
        int pin;
        float want;
    } cases[] = {
        {"CC 1 = 64", {}, {midi_word(0xB0, 1, 64)}, C::PN_CONTROLLER, 64.0f * 128.0f / 16256.0f},
        {"CC 33 after it adds the low seven bits",
         {},
         {midi_word(0xB0, 1, 64), midi_word(0xB0, 33, 127)},
         C::PN_CONTROLLER,
         (64.0f * 128.0f + 127.0f) / 16256.0f},
        {"MSB 127 alone is 10 V", {}, {midi_word(0xB0, 2, 127)}, C::PN_CONTROLLER + 1, 1.0f},
        {"Type 7 refined by CC 39",
         {{C::PN_TYPE + 2, "7"}},
         {midi_word(0xB0, 7, 100), midi_word(0xB0, 39, 10)},
         C::PN_CONTROLLER + 2,
         (100.0f * 128.0f + 10.0f) / 16256.0f},
        {"Type 40: CC 72 is no LSB",
         {{C::PN_TYPE + 3, "40"}},
         {midi_word(0xB0, 40, 100), midi_word(0xB0, 72, 5)},
         C::PN_CONTROLLER + 3,
         100.0f * 128.0f / 16256.0f},
        {"Type <none> ignores CC 31", {{C::PN_TYPE, "-1"}}, {midi_word(0xB0, 31, 100)}, C::PN_CONTROLLER, 0.0f},
        {"bend lowest", {}, {midi_word(0xE0, 0, 0)}, C::PN_BENDER, -1.0f},
        {"bend centre", {}, {midi_word(0xE0, 0, 64)}, C::PN_BENDER, 0.0f},
        {"bend highest", {}, {midi_word(0xE0, 127, 127)}, C::PN_BENDER, 8191.0f / 8192.0f},
        {"channel pressure 127", {}, {midi_word(0xD0, 127, 0)}, C::PN_AFTERTOUCH, 1.0f},
        {"Channel 3 takes channel 3", {{C::PN_CHANNEL, "2"}}, {midi_word(0xB2, 1, 127)}, C::PN_CONTROLLER, 1.0f},
        {"Channel 3 ignores channel 1", {{C::PN_CHANNEL, "2"}}, {midi_word(0xB0, 1, 127)}, C::PN_CONTROLLER, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControllersRig r(c.settings);
        uint32_t t = 10;
        // Two words arrive one sample apart, so the second comes while the glide to the first is
        // still running. The expected value is the one both words make together.
        for (uint32_t w : c.words) r.feed->add(t++, w);
        r.run_to(kSettled);
        EXPECT_FLOAT_EQ(r.last(c.pin), c.want);
    }
}

// A change glides linearly over 1/60 s from the word's sample; then the
// module sleeps.
TEST(Controllers, ChangesGlideOverASixtiethOfASecondAndSleep) {
    ControllersRig r;
    r.feed->add(100, midi_word(0xB0, 1, 127));
    r.run_to(2000);
    const std::vector<float>& y = r.trace[C::PN_CONTROLLER];
    // 735 samples at 44100 Hz. The step is 1/735 per sample, so sample 100 is about 0.0014, sample
    // 467 about 0.5 and sample 834, the 735th of the glide, is 1.
    const int n = 44100 / 60;
    EXPECT_EQ(y[99], 0.0f);
    EXPECT_GT(y[100], 0.0f);
    EXPECT_LT(y[100], 0.01f);
    EXPECT_NEAR(y[100 + n / 2], 0.5f, 0.01f);
    EXPECT_FLOAT_EQ(y[100 + n - 1], 1.0f);
    EXPECT_FLOAT_EQ(y[1999], 1.0f);
    // Off the active list means that the module is no longer processed; its output buffer must go
    // on holding 1.
    EXPECT_FALSE(in_active_list(r.rig.master, r.unit));
}

namespace {

// A control that records the controller values it gets.
class TestKnob : public ug_control {
public:
    // Controller 99 stands for an NRPN and 101 for an RPN, with the number in the second argument.
    // For other controllers the tests pass 0 there.
    TestKnob(int16_t controller, int16_t nrpn, float normalised = 0.0f) : normalised_(normalised) {
        controller_id_ = controller;
        nrpn_ = nrpn;
    }
    ug_base* create() override { return new TestKnob(controller_id_, nrpn_); }
    // Notes the sample time with the value, so the tests can check when a change arrives as well
    // as what it is. It does not touch normalised_, which keeps the value from the constructor.
    bool set_normalised(float value) override {
        got.emplace_back(own_clock(), value);
        return true;
    }
    float get_normalised() override { return normalised_; }
    std::vector<std::pair<uint32_t, float>> got;
    float normalised_;
};

// A container with automation on: feed -> automator; the knobs follow it.
struct AutomatorRig {
    AutomatorRig() : master(&app, 44100.0f, 64) {
        root.set_master(&master);
        root.set_midi_automation(true);
        feed = add(new MidiFeed());
        automator = add(new ug_midi_automator());
        automator->get_plug(ug_midi_automator::PN_CHANNEL)->set_value_from_text("-1");
        ug_base::connect_plugs(feed->get_plug(0), automator->get_plug(ug_midi_automator::PN_MIDI_IN));
    }
    // Stops the master while the container and its modules still exist; the members are destroyed
    // only after this body.
    ~AutomatorRig() { master.set_running(false); }
    template <class T>
    T* add(T* u) {
        u->set_master(&master);
        u->setup_from_declaration();
        u->count_audio_pins();
        root.add_unit_generator(u);
        u->set_program_owner(&root);
        return u;
    }
    // Builds the container, then opens it and lets it run. Knobs are added and pins set before
    // this call.
    void start() {
        root.finish_build();
        root.order_pass();
        root.clone_voices();
        master.open(&root);
        master.set_running(true);
    }
    // The order matters: the master is given the application's address and the container is given
    // the master's, so each is destroyed before what it points to.
    TestApplication app;
    KvAudioMaster master;
    ug_container root;
    MidiFeed* feed;
    ug_midi_automator* automator;
};

using Got = std::vector<std::pair<uint32_t, float>>;

}  // namespace

TEST(MidiAutomator, ControllersRpnsAndNrpnsReachTheirControls) {
    AutomatorRig r;
    TestKnob* volume = r.add(new TestKnob(7, 0));
    TestKnob* entry = r.add(new TestKnob(6, 0));
    TestKnob* nrpn300 = r.add(new TestKnob(99, 300));
    TestKnob* nrpn0 = r.add(new TestKnob(99, 0));
    TestKnob* rpn0 = r.add(new TestKnob(101, 0));
    r.start();
    // -1 and not 0 means that nothing is selected, because 0 is a valid RPN and NRPN number.
    EXPECT_EQ(r.automator->rpn(), -1) << "nothing selected before a selection message";
    EXPECT_EQ(r.automator->nrpn(), -1);
    r.feed->cc(10, 7, 127);
    r.feed->cc(11, 6, 64);  // data entry before any selection
    // CC 99 and CC 98 select the NRPN as high and low seven bits: 2 * 128 + 44 = 300. The
    // selection alone moves no control; the data entry after it does.
    r.feed->cc(12, 99, 2);
    r.feed->cc(13, 98, 44);
    // CC 6 gives 100 * 128 = 12800 and CC 38 adds 10. Both reach the NRPN 300 knob and also the
    // knob bound to plain CC 6.
    r.feed->cc(14, 6, 100);
    r.feed->cc(15, 38, 10);
    r.feed->cc(16, 7, 100);
    r.feed->cc(17, 39, 10);
    // Selects RPN 0, which ends the NRPN selection, so the data entry below reaches rpn0 and no
    // longer nrpn300.
    r.feed->cc(18, 101, 0);
    r.feed->cc(19, 100, 0);
    // A new MSB does not clear the LSB kept from CC 38: 1 * 128 + 10 = 138.
    r.feed->cc(20, 6, 1);
    // The same holds for CC 7, and across channels: the LSB of 10 came on the first channel, the
    // MSB of 1 on the fourth, and the volume knob gets 138.
    r.feed->cc(21, 7, 1, 3);  // another channel passes Channel "All"
    r.master.run_sub_blocks(64);
    const float f = 16256.0f;
    EXPECT_EQ(volume->got, (Got{{10, 1.0f}, {16, 12800 / f}, {17, 12810 / f}, {21, 138 / f}}))
        << "one 14-bit value per controller for every channel";
    EXPECT_EQ(entry->got, (Got{{11, 8192 / f}, {14, 12800 / f}, {15, 12810 / f}, {20, 138 / f}}))
        << "data entry keeps its LSB";
    EXPECT_EQ(nrpn300->got, (Got{{14, 12800 / f}, {15, 12810 / f}})) << "only while NRPN 300 is selected";
    EXPECT_TRUE(nrpn0->got.empty()) << "an early data entry moves no NRPN 0 control";
    EXPECT_EQ(rpn0->got, (Got{{20, 138 / f}}));
    EXPECT_EQ(r.automator->nrpn(), -1) << "an RPN selection clears the NRPN";
    EXPECT_EQ(r.automator->rpn(), 0);
}

TEST(MidiAutomator, ChannelAndAutomationSwitch) {
    AutomatorRig r;
    TestKnob* volume = r.add(new TestKnob(7, 0));
    // The pin counts channels from 0, so "2" is MIDI channel 3. It replaces the -1 set by the rig
    // and is set before the start.
    r.automator->get_plug(ug_midi_automator::PN_CHANNEL)->set_value_from_text("2");
    r.start();
    r.feed->cc(10, 7, 127, 0);
    r.feed->cc(11, 7, 127, 2);
    r.master.run_sub_blocks(64);
    EXPECT_EQ(volume->got, (Got{{11, 1.0f}})) << "MIDI channel 3 only";
    // Switched off while running. The next event is stamped 70 because the first block covered
    // samples 0 to 63, and the knob's record must not grow.
    r.root.set_midi_automation(false);
    r.feed->cc(70, 7, 0, 2);
    r.master.run_sub_blocks(64);
    EXPECT_EQ(volume->got.size(), 1u) << "automation off";
    EXPECT_FALSE(in_active_list(r.master, r.automator)) << "asleep while nothing waits";
}

namespace {

// The output module, wired to a reader, linked to an automator.
struct OutputRig {
    explicit OutputRig(const char* channel = "-1") : rig(64) {
        automator = rig.root->add(new ug_midi_automator(), 9);
        out = rig.root->add(new ug_midi_automator_out(), 5);
        probe = rig.root->add(new RecordingProbe(), 3);
        // The output has no channel setting in these tests; it sends on the channel of the
        // automator it is linked to.
        out->set_automator(automator);
        automator->get_plug(ug_midi_automator::PN_CHANNEL)->set_value_from_text(channel);
        // The wire is needed for anything to be sent at all, as the last test of this group shows.
        // The reader below takes the events straight from the ring, so the probe's own record is
        // not used.
        ug_base::connect_plugs(out->get_plug(ug_midi_automator_out::PN_MIDI_OUT), probe->midi());
        reader.set_source(static_cast<midi_output*>(out->get_plug(ug_midi_automator_out::PN_MIDI_OUT)->storage));
        rig.open();
        // One block brings the clock to 64, so the stamps from 70 on that the tests use lie in the
        // block to come.
        rig.master.run_sub_blocks(64);
    }
    // Empties the ring, so a second call returns only what was sent after the first.
    std::vector<std::pair<uint32_t, uint32_t>> read() {
        std::vector<std::pair<uint32_t, uint32_t>> got;
        while (!reader.is_empty()) {
            const MidiEvent e = reader.pop();
            got.emplace_back(e.time_stamp, e.word);
        }
        return got;
    }
    Rig rig;
    ug_midi_automator* automator;
    ug_midi_automator_out* out;
    RecordingProbe* probe;
    midi_input reader;
};

using Sent = std::vector<std::pair<uint32_t, uint32_t>>;
uint32_t cc(int controller, int value, int channel = 0) {
    return midi_word(static_cast<uint8_t>(0xB0 | channel), static_cast<uint8_t>(controller),
                     static_cast<uint8_t>(value));
}

}  // namespace

TEST(MidiAutomatorOutput, MessagesForEachKindOfControl) {
    struct Case {
        const char* name;
        int controller;
        int parameter;
        // The value is scaled by 16256 and split into seven-bit halves: 0.5 gives 8128 = 63 * 128
        // + 64, hence 63 and 64, and 1 gives 127 and 0.
        float value;
        // The order counts. For an NRPN or RPN the number is sent first, then the value as CC 6
        // and CC 38, since a receiver applies data entry to the number selected last. A controller
        // below 32 is followed by its partner 32 higher; CC 64 has none, so its low bits are
        // dropped.
        Sent want;  // at stamp 70
    } cases[] = {
        {"NRPN 300 at 0.5", 99, 300, 0.5f, {{70, cc(99, 2)}, {70, cc(98, 44)}, {70, cc(6, 63)}, {70, cc(38, 64)}}},
        {"RPN 0 at 1", 101, 0, 1.0f, {{70, cc(101, 0)}, {70, cc(100, 0)}, {70, cc(6, 127)}, {70, cc(38, 0)}}},
        {"CC 7 at 1: with its LSB partner", 7, 0, 1.0f, {{70, cc(7, 127)}, {70, cc(39, 0)}}},
        {"CC 64 at 0.5: no partner", 64, 0, 0.5f, {{70, cc(64, 63)}}},
        {"a value above 1 is full scale", 1, 0, 3.0f, {{70, cc(1, 127)}, {70, cc(33, 0)}}},
        {"not a number is 0", 1, 0, std::nanf(""), {{70, cc(1, 0)}, {70, cc(33, 0)}}},
        {"no controller: nothing", -1, 0, 0.5f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each case, so the time of an earlier send cannot move a later stamp.
        OutputRig r;
        r.out->send_controller(70, c.controller, c.parameter, c.value);
        EXPECT_EQ(r.read(), c.want);
    }
}

TEST(MidiAutomatorOutput, StampsChannelAndConditions) {
    OutputRig r;
    // Equal stamps: both sent. An earlier stamp: sent at the last send's.
    r.out->send_controller(80, 64, 0, 1.0f);
    r.out->send_controller(80, 65, 0, 1.0f);
    // Stamp 75 comes after a send at 80 and is raised to 80, so the events in the ring stay in
    // time order. CC 64 to 66 have no LSB partner, hence one message each.
    r.out->send_controller(75, 66, 0, 1.0f);
    EXPECT_EQ(r.read(), (Sent{{80, cc(64, 127)}, {80, cc(65, 127)}, {80, cc(66, 127)}}));
    EXPECT_EQ(r.out->last_send_time(), 80u);
    // Not open: nothing.
    r.out->close();
    r.out->send_controller(100, 64, 0, 0.0f);
    EXPECT_TRUE(r.read().empty());
}

TEST(MidiAutomatorOutput, SendsOnTheAutomatorsChannel) {
    OutputRig r("4");
    r.out->send_controller(90, 64, 0, 0.0f);
    EXPECT_EQ(r.read(), (Sent{{90, cc(64, 0, 4)}}));
}

TEST(MidiAutomatorOutput, NothingWithoutAWire) {
    Rig rig(64);
    auto* out = rig.root->add(new ug_midi_automator_out(), 5);
    // A reader attached straight to the ring is not a connection of the pin, so the output still
    // counts as unwired while anything it did send would be seen.
    midi_input reader(static_cast<midi_output*>(out->get_plug(ug_midi_automator_out::PN_MIDI_OUT)->storage));
    rig.open();
    out->send_controller(10, 7, 0, 1.0f);
    EXPECT_TRUE(reader.is_empty());
}

namespace {

// The registry without "MIDI Automator Output".
class WithoutOutput : public ModuleTypeResolver {
public:
    // Looks like a registry that lacks this one type; all other names and the old ids go to the
    // real registry, so the rest of a build works as usual.
    Module_Info* FindModule(const std::string& name) override {
        return name == "MIDI Automator Output" ? nullptr : GetModuleRegistry().FindModule(name);
    }
    std::string NameForLegacyId(int32_t id) override { return GetModuleRegistry().NameForLegacyId(id); }
};

}  // namespace

// The document builds the pair into one voice, makes the container keep
// both, and a wire from its "MIDI Out" reads the output's ring.
TEST(MidiAutomatorDocument, BuildsThePairAndWiresFromItsMidiOut) {
    DocumentBuild d;
    auto* doc = static_cast<CMidiAutomator*>(d.add("MIDI Automator"));
    // Checked before anything is called through the pointer, because the cast above does not test
    // the type.
    ASSERT_EQ(std::string(doc->GetRuntimeClass()->name), "CMidiAutomator");
    CUG* filter = d.add("MIDI Filter");
    d.wire(doc, "MIDI Out", filter, "MIDI In");
    d.build();
    d.root->set_midi_automation(true);
    auto* automator = dynamic_cast<ug_midi_automator*>(doc->engine_object());
    ug_midi_automator_out* out = doc->output_unit();
    ASSERT_TRUE(automator);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->automator(), automator);
    EXPECT_EQ(out->document(), doc);
    EXPECT_EQ(d.root->midi_automator(), automator);
    EXPECT_EQ(d.root->midi_automator_output(), out);
    bool together = false;
    // The document shows one module, so the hidden output must be found among the units of the
    // voice as well as through the document's link.
    for (ug_base* u : d.root->voice(0)->ugs) together = together || u == out;
    EXPECT_TRUE(together);
    UPlug* filter_in = filter->engine_object()->get_plug(0);
    ASSERT_EQ(filter_in->connections.size(), 1u);
    // The wire was drawn from the document module, whose main engine unit is the automator. The
    // engine connection must start at the hidden output instead, as that is the unit which sends.
    EXPECT_EQ(filter_in->connections.front()->from->owner, out) << "the wire ends at the output's ring";
    d.start();
    d.rig.master.run_sub_blocks(64);

    // The knob is not part of the container. It is handed to transmit_controller directly, which
    // needs only its controller number and its value of 0.5.
    TestKnob knob(7, 0, 0.5f);
    d.root->transmit_controller(d.rig.master.master_clock(), &knob);
    // Reads behind the filter, not at the output itself, so the words have passed along the wire:
    // 0.5 arrives as 63 and 64.
    midi_input reader(static_cast<midi_output*>(filter->engine_object()->get_plug(1)->storage));
    d.rig.master.run_sub_blocks(64);
    std::vector<uint32_t> words;
    while (!reader.is_empty()) words.push_back(reader.pop().word);
    EXPECT_EQ(words, (std::vector<uint32_t>{cc(7, 63), cc(39, 64)}));
}

namespace {

// Whether a wire runs from `from` to `to` in the engine.
bool wired(UPlug* from, UPlug* to) {
    // A pin that does not exist counts as not wired. A true answer therefore also proves that both
    // pins were found, while a false one does not.
    if (!from || !to) return false;
    for (connector* c : from->connections)
        if (c->from == from && c->to == to) return true;
    return false;
}

}  // namespace

// The automation pass at each build: the automatable controls hear the
// automator ("Hidden Output" to "MIDI In") and report to its output
// ("MIDI Out" to "Hidden Input"); the list entry that picks the
// automator's channel answers no controller in the engine and is not
// hooked, and a text entry is not automatable. The document is left as it
// was: the same chunk to the byte, no modified mark, no code 32, the
// list entry's stored controller kept.
TEST(MidiAutomatorDocument, TheAutomationPassHooksTheControlsAndLeavesTheDocumentAlone) {
    doc_test::FakeDocument document;  // outlives the container
    DocumentBuild d;
    d.top->SetDocument(&document);
    d.top->FindPlug("MIDI Automation")->SetValueText("1");
    auto* doc = static_cast<CMidiAutomator*>(d.add("MIDI Automator"));
    CUG* channel = d.add("List Entry");
    CUG* level = d.add("Slider");
    CUG* name = d.add("Text Entry");
    d.wire(channel, "Choice", doc, "Channel");
    // Both controls get controller 7, so what sets them apart is the wire from the list entry to
    // the automator's channel.
    channel->FindPlug("MIDI Controller ID")->SetValueText("7");
    level->FindPlug("MIDI Controller ID")->SetValueText("7");
    doc_test::NoteLog notes;
    static_cast<generic_parameter*>(dynamic_cast<CControl*>(channel))->AddListener(&notes);
    // Taken after all the edits above, so any difference found later comes from the builds and not
    // from setting up the document.
    const std::vector<uint8_t> chunk = MakeProgramChunk(*d.top, false);
    const int modified = document.modified;

    // Built twice, because wires or changes left over from the first build would show in the
    // second, in the connection counts or in the chunk.
    for (int build = 0; build < 2; ++build) {
        d.build();
        d.start();
        d.rig.master.run_sub_blocks(64);
        ug_base* automator = doc->engine_object();
        ug_base* out = doc->output_unit();
        ASSERT_TRUE(automator && out);
        UPlug* hidden_out = automator->find_plug_by_name("Hidden Output");
        UPlug* hidden_in = out->find_plug_by_name("Hidden Input");
        auto* level_unit = dynamic_cast<ug_control*>(level->engine_object());
        auto* channel_unit = dynamic_cast<ug_control*>(channel->engine_object());
        ASSERT_TRUE(level_unit && channel_unit && name->engine_object());
        EXPECT_TRUE(wired(hidden_out, level_unit->find_plug_by_name("MIDI In"))) << build;
        EXPECT_TRUE(wired(level_unit->find_plug_by_name("MIDI Out"), hidden_in)) << build;
        // These two are left out for different reasons: the list entry because it picks the
        // channel, the text entry because it cannot be automated.
        for (ug_base* u : {static_cast<ug_base*>(channel_unit), name->engine_object()}) {
            EXPECT_FALSE(wired(hidden_out, u->find_plug_by_name("MIDI In"))) << build;
            EXPECT_FALSE(wired(u->find_plug_by_name("MIDI Out"), hidden_in)) << build;
        }
        // One connection on either side is the slider's, so no other control is hooked.
        EXPECT_EQ(hidden_out->connections.size(), 1u);
        EXPECT_EQ(hidden_in->connections.size(), 1u);
        EXPECT_EQ(level_unit->get_controller_id(), 7);
        // The engine unit is told -1, while the document's pin must still read 7, as checked
        // below.
        EXPECT_EQ(channel_unit->get_controller_id(), -1) << "the channel's control is not automated";

        EXPECT_EQ(MakeProgramChunk(*d.top, false), chunk) << build;
        EXPECT_EQ(document.modified, modified) << build;
        EXPECT_EQ(notes.count(NC_MIDI_CONTROLLER), 0) << build;
        EXPECT_EQ(channel->FindPlug("MIDI Controller ID")->GetValueText(), "7");
        d.stop();
    }
    // The log is destroyed before the document, being declared after it, so the list entry must
    // let go of it first.
    static_cast<generic_parameter*>(dynamic_cast<CControl*>(channel))->RemoveListener(&notes);
}

// A disabled module makes neither unit; a build that makes no output
// leaves no link from an earlier build.
TEST(MidiAutomatorDocument, DisabledOrWithoutAnOutputTypeNoOutputLink) {
    DocumentBuild d;
    auto* doc = static_cast<CMidiAutomator*>(d.add("MIDI Automator"));
    d.build();
    // The output has to exist after this build, or its absence after the next one would not show
    // that an old link was cleared.
    ASSERT_TRUE(doc->output_unit());
    d.stop();

    WithoutOutput resolver;
    // The resolver is global and points to a local object, so it is put back right after the one
    // build that needs it.
    set_module_type_resolver(&resolver);
    d.build();
    set_module_type_resolver(nullptr);
    // The automator is still made; lacking the output type takes away only the hidden half of the
    // pair.
    EXPECT_TRUE(doc->engine_object());
    EXPECT_EQ(doc->output_unit(), nullptr);
    EXPECT_EQ(d.root->midi_automator_output(), nullptr);
    for (ug_base* u : d.root->voice(0)->ugs) EXPECT_FALSE(dynamic_cast<ug_midi_automator_out*>(u));
    d.stop();

    // This build uses the normal registry again, so the disabled state alone is what keeps both
    // units from being made.
    doc->ToggleDisabled();
    d.build();
    EXPECT_EQ(doc->engine_object(), nullptr);
    EXPECT_EQ(doc->output_unit(), nullptr);
    EXPECT_EQ(d.root->midi_automator(), nullptr);
}

}  // namespace controllers_test
