// The engine object of a module library: its pins from the library's
// records, events and MIDI handed over at their samples, the host calls and
// their checks, voice clones with their own descriptors, sleeping, and the
// close every descriptor gets.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "document/pin_types.h"
#include "engine/midi_ring.h"
#include "engine/samp_block.h"
#include "hosting/module_info_plugin.h"
#include "hosting/plugin_wrapper_list.h"
#include "hosting/ug_plugin.h"
#include "tests/engine/test_bench.h"
#include "tests/hosting/hosting_fixtures.h"
#include "tests/hosting/probe_library.h"

namespace ug_plugin_test {

using namespace bench;

namespace {

enum ProbePin { AUDIO_IN, AUDIO_OUT, MIDI_A, MIDI_B, LABEL, MIDI_OUT, CHOICE };

// A unit whose MIDI output the test fills.
class MidiSource : public ug_base {
public:
    MidiSource() { set_sleep_routine(); }
    ug_base* create() override { return new MidiSource(); }
    void declare_pins(InterfaceObjectArray& list) override {
        pin_list_add(list, InterfaceObject(&ring_, "MIDI Out", DR_OUT, DT_MIDI, "", "", 0, ""));
    }
    void send(uint32_t time, uint32_t word) {
        MidiEvent m;
        m.time_stamp = time;
        m.word = word;
        static_cast<midi_output*>(get_plug(0)->storage)->push(m);
        get_plug(0)->wake_downstream();
    }

private:
    midi_output ring_;
};

// A unit whose output's stream state the test sets.
class StateSource : public ug_base {
public:
    StateSource() { set_sleep_routine(); }
    ug_base* create() override { return new StateSource(); }
    void declare_pins(InterfaceObjectArray& list) override {
        pin_list_add(list, InterfaceObject(nullptr, "Out", DR_OUT, DT_FSAMPLE, "0", "", 0, "", &out_));
    }
    float* out_ = nullptr;
};

// The probe described into an entry, and a rig to run its objects in.
struct ProbeRig {
    explicit ProbeRig(int host_block = 16)
        : entry(std::make_unique<Module_Info_Plugin>(probe.path(), "test_probe", "", 0x100, "", 200)),
          rig(host_block) {
        probe.clear_log();
    }
    // A bound object in the rig's container; serial: its descriptor's.
    ug_plugin* add(int32_t sort_order = 5) {
        auto* u = static_cast<ug_plugin*>(entry->CreateEngineObject());
        if (!u) return nullptr;
        rig.root->add(u, sort_order);
        return u;
    }
    int32_t serial(const ug_plugin* u) const { return probe.serial_of(u->descriptor()); }
    std::vector<ProbeRecord> events(const ug_plugin* u) const { return probe.log(serial(u), kvm_event); }

    ProbeLibrary probe;
    std::unique_ptr<Module_Info_Plugin> entry;
    Rig rig;
};

}  // namespace

TEST(ModuleLibraryEngine, DeclaresItsOwnPinsAndOpensWithRateBlockSizeAndOpen) {
    ProbeRig t;
    ug_plugin* u = t.add();
    ASSERT_TRUE(u);
    ASSERT_EQ(u->plug_count(), 7);
    EXPECT_EQ(u->get_plug(AUDIO_IN)->direction, DR_IN);
    EXPECT_EQ(u->get_plug(MIDI_OUT)->datatype, DT_MIDI);
    EXPECT_EQ(u->audio_input_count(), 1);
    EXPECT_EQ(u->audio_output_count(), 1);
    EXPECT_EQ(u->get_flags() & (UGF_NEVER_SUSPEND | UGF_CONTAINER_IO), static_cast<uint32_t>(UGF_NEVER_SUSPEND))
        << "only the engine flags a library may ask for";
    const int32_t s = t.serial(u);
    ASSERT_GE(s, 0);
    t.probe.clear_log();
    t.rig.open();
    const std::vector<ProbeRecord> log = t.probe.log(s);
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0].opcode, kvm_sample_rate);
    EXPECT_FLOAT_EQ(log[0].opt, 44100.0f);
    EXPECT_EQ(log[1].opcode, kvm_block_size);
    EXPECT_EQ(log[1].value, t.rig.master.sub_block_size());
    EXPECT_EQ(log[2].opcode, kvm_open);
    EXPECT_EQ(log[2].value, 1);
    // The unfed audio input reads silence; the output is the pin's block.
    t.rig.master.run_sub_blocks(16);
    const USampBlock* out = u->get_plug(AUDIO_OUT)->get_sample_block();
    ASSERT_TRUE(out);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(out->get(i), 0.0f);
    EXPECT_EQ(t.probe.call_host(s, kvh_pin_buffer, AUDIO_OUT), reinterpret_cast<intptr_t>(out->data()));
}

// A state change to ST_STOP is kept on the pin as ST_ONE_OFF and reaches
// the library as 0, with the input's index; events come before the block's
// process call, which is told the offset into the sub-block buffers.
TEST(ModuleLibraryEngine, StateChangesReachTheLibraryAtTheirSamplesBeforeProcess) {
    ProbeRig t(32);
    auto* src = t.rig.root->add(new StateSource(), 10);
    ug_plugin* u = t.add();
    ASSERT_TRUE(u);
    ug_base::connect_plugs(src->get_plug(0), u->get_plug(AUDIO_IN));
    t.rig.open();
    t.rig.master.run_sub_blocks(8);
    t.probe.clear_log();
    src->get_plug(0)->set_pin_state(t.rig.master.master_clock() + 3, ST_RUN);
    src->get_plug(0)->set_pin_state(t.rig.master.master_clock() + 5, ST_STOP);
    t.rig.master.run_sub_blocks(8);
    const std::vector<ProbeRecord> log = t.probe.log(t.serial(u));
    ASSERT_EQ(log.size(), 4u);  // two events, process, the idle query
    EXPECT_EQ(log[0].opcode, kvm_event);
    EXPECT_EQ(log[0].event.type, KV_EVENT_STATE_CHANGE);
    EXPECT_EQ(log[0].event.time_stamp, 11);
    EXPECT_EQ(log[0].event.parm1, ST_RUN);
    EXPECT_EQ(log[0].event.payload, AUDIO_IN);
    EXPECT_EQ(log[1].event.time_stamp, 13);
    EXPECT_EQ(log[1].event.parm1, ST_STOP) << "handed over as it came";
    EXPECT_EQ(log[2].opcode, PROBE_PROCESS);
    EXPECT_EQ(log[2].index, 8) << "the offset in the sub-block buffers";
    EXPECT_EQ(log[2].value, 8);
    EXPECT_EQ(log[3].opcode, kvm_idle_query);
    EXPECT_EQ(u->get_plug(AUDIO_IN)->state, ST_ONE_OFF) << "ST_STOP is recorded as ST_ONE_OFF";
}

TEST(ModuleLibraryEngine, OutputStateBeforeTheObjectsClockChangesNothing) {
    ProbeRig t;
    ug_plugin* u = t.add();
    auto* reader = t.rig.root->add(new RecordingProbe(), 1);
    ug_base::connect_plugs(u->get_plug(AUDIO_OUT), reader->in());
    t.rig.open();
    t.rig.master.run_sub_blocks(16);
    const int32_t s = t.serial(u);
    const uint32_t clock = u->own_clock();
    ASSERT_EQ(clock, 16u);
    auto at = [](uint32_t time) { return reinterpret_cast<void*>(static_cast<uintptr_t>(time)); };
    reader->log.clear();
    EXPECT_EQ(t.probe.call_host(s, kvh_set_output_state, AUDIO_OUT, ST_RUN, at(clock - 1)), 0);
    EXPECT_EQ(u->get_plug(AUDIO_OUT)->state, ST_ONE_OFF);
    EXPECT_EQ(count_events(*reader, UET_STAT_CHANGE), 0);
    t.probe.call_host(s, kvh_set_output_state, AUDIO_OUT, ST_RUN, at(clock + 2));
    EXPECT_EQ(u->get_plug(AUDIO_OUT)->state, ST_RUN);
    ASSERT_EQ(count_events(*reader, UET_STAT_CHANGE), 1);
    EXPECT_EQ(reader->first_event()->time_stamp, clock + 2);
}

// Pin numbers from the library are checked: out of range, or a pin of the
// wrong kind for the opcode, answers 0 and changes nothing.
TEST(ModuleLibraryEngine, HostCallsCheckPinNumbersAndKinds) {
    ProbeRig t;
    ug_plugin* u = t.add();
    auto* src = t.rig.root->add(new StateSource(), 10);
    ug_base::connect_plugs(src->get_plug(0), u->get_plug(AUDIO_IN));
    t.rig.open();
    t.rig.master.run_sub_blocks(16);
    const int32_t s = t.serial(u);
    const int32_t before = u->get_plug(AUDIO_IN)->state;
    const struct {
        const char* what;
        int32_t opcode, index;
        intptr_t value;
    } refused[] = {
        {"state of an input", kvh_set_output_state, AUDIO_IN, ST_RUN},
        {"state of a MIDI output", kvh_set_output_state, MIDI_OUT, ST_RUN},
        {"state of a pin past the last", kvh_set_output_state, 7, ST_RUN},
        {"state of pin -1", kvh_set_output_state, -1, ST_RUN},
        {"a state of no kind", kvh_set_output_state, AUDIO_OUT, 7},
        {"fed: an output", kvh_input_fed, AUDIO_OUT, 0},
        {"fed: past the last", kvh_input_fed, 1000, 0},
        {"text of an audio pin", kvh_text_changed, AUDIO_IN, 0},
        {"MIDI out on an audio output", kvh_midi_out, AUDIO_OUT, 0x90},
        {"MIDI out on a MIDI input", kvh_midi_out, MIDI_A, 0x90},
        {"buffer of a MIDI pin", kvh_pin_buffer, MIDI_A, 0},
        {"buffer past the last", kvh_pin_buffer, 99, 0},
        {"an opcode of no meaning", 99, 0, 0},
        {"vendor text without a buffer", kvh_vendor_text, 0, 0},
    };
    for (const auto& c : refused) EXPECT_EQ(t.probe.call_host(s, c.opcode, c.index, c.value), 0) << c.what;
    EXPECT_EQ(u->get_plug(AUDIO_IN)->state, before);
    EXPECT_EQ(u->get_plug(AUDIO_OUT)->state, ST_STOP);

    EXPECT_EQ(t.probe.call_host(s, kvh_input_fed, AUDIO_IN), 1);
    EXPECT_EQ(t.probe.call_host(s, kvh_input_fed, MIDI_A), 0);
    EXPECT_EQ(t.probe.call_host(s, kvh_sample_time), 16);
    EXPECT_EQ(t.probe.call_host(s, kvh_audio_inputs), 1);
    EXPECT_EQ(t.probe.call_host(s, kvh_audio_outputs), 1);
    EXPECT_EQ(t.probe.call_host(s, kvh_pin_count), 7);
    EXPECT_EQ(t.probe.call_host(s, kvh_sub_block_start), static_cast<intptr_t>(t.rig.master.grid_start()));
    EXPECT_EQ(t.probe.call_host(s, kvh_pin_buffer, AUDIO_IN),
              reinterpret_cast<intptr_t>(src->get_plug(0)->get_buffer()));
    EXPECT_EQ(t.probe.call_host(s, kvh_time_info, 0), 0) << "the test application gives no time information";
    char vendor[50];
    std::fill(std::begin(vendor), std::end(vendor), 'x');
    EXPECT_EQ(t.probe.call_host(s, kvh_vendor_text, 0, 0, vendor), 1);
    EXPECT_EQ(std::string(vendor), "");
}

TEST(ModuleLibraryEngine, TheTextPinReachesTheLibraryCutTo1000Characters) {
    ProbeRig t;
    ug_plugin* u = t.add();
    const std::string long_text(1500, 'k');
    u->get_plug(LABEL)->set_value_from_text(long_text);
    t.rig.open();
    t.rig.master.run_sub_blocks(16);
    const int32_t s = t.serial(u);
    ASSERT_TRUE(t.probe.text(s));
    EXPECT_EQ(std::string(t.probe.text(s)), std::string(1000, 'k'));
    // A new value while running reaches it through the engine's ring.
    u->get_plug(LABEL)->post_value_text("short");
    for (int i = 0; i < 3; ++i) t.rig.master.run_sub_blocks(16);
    ASSERT_TRUE(t.probe.text(s));
    EXPECT_EQ(std::string(t.probe.text(s)), "short");
    // At close the library's pointer is nulled before its close.
    u->close();
    EXPECT_EQ(t.probe.text(s), nullptr);
    const std::vector<int32_t> ops = t.probe.opcodes(s);
    EXPECT_EQ(ops.back(), kvm_close);
    EXPECT_EQ(std::count(ops.begin(), ops.end(), kvm_close), 1);
}

// MIDI of each input arrives at its sample with the input's ordinal,
// counted from the last MIDI input in pin order; MIDI the library sends
// leaves on its MIDI output.
TEST(ModuleLibraryEngine, MidiInputsCarryOrdinalsAndMidiOutReachesTheReader) {
    ProbeRig t(32);
    t.probe.set(PROBE_ECHO_MIDI, 1);
    auto* a = t.rig.root->add(new MidiSource(), 10);
    auto* b = t.rig.root->add(new MidiSource(), 10);
    ug_plugin* u = t.add();
    auto* reader = t.rig.root->add(new RecordingProbe(), 1);
    ug_base::connect_plugs(a->get_plug(0), u->get_plug(MIDI_A));
    ug_base::connect_plugs(b->get_plug(0), u->get_plug(MIDI_B));
    ug_base::connect_plugs(u->get_plug(MIDI_OUT), reader->midi());
    t.rig.open();
    t.rig.master.run_sub_blocks(32);
    t.probe.clear_log();
    a->send(40, midi_word(0x90, 60, 100));
    b->send(45, midi_word(0x80, 62, 0));
    t.rig.master.run_sub_blocks(32);
    std::vector<ProbeRecord> midi;
    for (const ProbeRecord& r : t.events(u))
        if (r.event.type == KV_EVENT_MIDI) midi.push_back(r);
    ASSERT_EQ(midi.size(), 2u);
    EXPECT_EQ(midi[0].event.time_stamp, 40);
    EXPECT_EQ(midi[0].event.parm1, static_cast<int32_t>(midi_word(0x90, 60, 100)));
    EXPECT_EQ(midi[0].event.parm2, 1) << "the first MIDI input in pin order";
    EXPECT_EQ(midi[1].event.time_stamp, 45);
    EXPECT_EQ(midi[1].event.parm2, 0) << "the last MIDI input in pin order";
    // The echo waits in the reader's MIDI input.
    auto* in = static_cast<midi_input*>(reader->midi()->storage);
    ASSERT_TRUE(in);
    ASSERT_FALSE(in->is_empty());
    const MidiEvent first = in->pop();
    EXPECT_EQ(first.time_stamp, 40u);
    EXPECT_EQ(first.word, midi_word(0x90, 60, 100));
    EXPECT_EQ(in->pop().time_stamp, 45u);
}

TEST(ModuleLibraryEngine, ClonesGetDescriptorsOfTheirOwnAndKnowEachOther) {
    ProbeRig t;
    ug_plugin* u = t.add();
    t.rig.open();
    auto* c = static_cast<ug_plugin*>(u->clone());
    ASSERT_TRUE(c->descriptor());
    EXPECT_NE(c->descriptor(), u->descriptor());
    EXPECT_EQ(c->plug_count(), 7);
    ModuleDllDescriptor* d = nullptr;
    EXPECT_EQ(t.probe.call_host(t.serial(c), kvh_voice0_descriptor, 0, 0, &d), 1);
    EXPECT_EQ(d, u->descriptor());
    EXPECT_EQ(t.probe.call_host(t.serial(u), kvh_next_clone_descriptor, 0, 0, &d), 1);
    EXPECT_EQ(d, c->descriptor());
    EXPECT_EQ(t.probe.call_host(t.serial(c), kvh_next_clone_descriptor, 0, 0, &d), 1);
    EXPECT_EQ(d, nullptr);

    // A library that makes no descriptor for a voice: the clone is silent,
    // with its original's pins.
    t.rig.root->add(c, 5);
    t.probe.set(PROBE_MAGIC, 3);
    auto* silent = t.rig.root->add(static_cast<ug_plugin*>(u->clone()), 5);
    EXPECT_EQ(silent->descriptor(), nullptr);
    ASSERT_EQ(silent->plug_count(), 7);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(silent->get_plug(i)->datatype, u->get_plug(i)->datatype);
    silent->open();
    t.rig.master.run_sub_blocks(16);  // runs without a library
    t.probe.set(PROBE_MAGIC, 0);
}

TEST(ModuleLibraryEngine, SleepsWhenTheLibraryIsIdleAndWakesItWithANotice) {
    ProbeRig t;
    auto* src = t.rig.root->add(new StateSource(), 10);
    ug_plugin* u = t.add();
    ug_base::connect_plugs(src->get_plug(0), u->get_plug(AUDIO_IN));
    t.rig.open();
    t.rig.master.run_sub_blocks(16);
    EXPECT_FALSE(u->is_sleeping()) << "the library answers the idle query with 0";
    t.probe.set(PROBE_IDLE, 1);
    t.rig.master.run_sub_blocks(16);
    EXPECT_TRUE(u->is_sleeping());
    EXPECT_FALSE(in_active_list(t.rig.master, u));
    const int32_t s = t.serial(u);
    t.probe.clear_log();
    t.probe.set(PROBE_IDLE, 0);
    src->get_plug(0)->set_pin_state(t.rig.master.master_clock(), ST_RUN);
    EXPECT_FALSE(u->is_sleeping());
    ASSERT_FALSE(t.probe.opcodes(s).empty());
    EXPECT_EQ(t.probe.opcodes(s).front(), kvm_wake);
    // The library may put itself to sleep.
    t.rig.master.run_sub_blocks(16);
    EXPECT_EQ(t.probe.call_host(s, kvh_sleep), 1);
    EXPECT_TRUE(u->is_sleeping());
}

// Engine pins that are not the ones the object declared (a document whose
// pins do not fit the library) leave the library out: closed, a message,
// silence.
TEST(ModuleLibraryEngine, PinsThatDoNotFitTheDeclarationLeaveTheLibraryOut) {
    ProbeRig t;
    ug_plugin* u = t.add();
    u->append_plug(new UPlug(u, DR_IN, DT_FSAMPLE));
    u->count_audio_pins();
    const int32_t s = t.serial(u);
    t.rig.open();
    t.rig.master.run_sub_blocks(16);
    EXPECT_EQ(u->descriptor(), nullptr);
    ASSERT_EQ(t.rig.app.messages.size(), 1u);
    EXPECT_NE(t.rig.app.messages[0].find("library"), std::string::npos);
    const std::vector<int32_t> ops = t.probe.opcodes(s);
    EXPECT_EQ(std::count(ops.begin(), ops.end(), kvm_close), 1);
    EXPECT_EQ(std::count(ops.begin(), ops.end(), PROBE_PROCESS), 0);
    EXPECT_EQ(std::count(ops.begin(), ops.end(), kvm_open), 0);
}

// Every descriptor bound gets exactly one close: at the engine's close or,
// for objects never opened, when they are destroyed.
TEST(ModuleLibraryEngine, EveryBoundDescriptorIsClosedOnce) {
    ProbeRig t;
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(t.add());
    t.rig.open();
    ug_plugin* never_opened = static_cast<ug_plugin*>(t.entry->CreateEngineObject());
    const int32_t lone = t.serial(never_opened);
    delete never_opened;
    t.rig.root->close();
    for (ug_base* u : t.rig.root->units) u->close();
    t.rig.root.reset();
    EXPECT_EQ(plugin_wrapper_list().count_bound_to(t.entry.get()), 0);
    ASSERT_EQ(t.probe.descriptors(), 5) << "the describing object's, three, and one never opened";
    for (int32_t s = 0; s < t.probe.descriptors(); ++s) {
        ModuleDllDescriptor* d = nullptr;
        EXPECT_EQ(t.probe.call_host(s, kvh_voice0_descriptor, 0, 0, &d), 0) << "closed " << s;
    }
    const std::vector<int32_t> ops = t.probe.opcodes(lone);
    EXPECT_EQ(std::count(ops.begin(), ops.end(), kvm_close), 1);
    EXPECT_EQ(std::count(ops.begin(), ops.end(), kvm_open), 0);
    EXPECT_TRUE(t.entry->FreeDll());
}

}  // namespace ug_plugin_test
