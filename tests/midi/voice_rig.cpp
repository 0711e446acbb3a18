/*
 * Builds a small polyphonic patch by hand and runs it block by block. The constructor puts the
 * MIDI script and the source into the container and wires them together; add_envelope and add_sink
 * attach further units to the source's outputs. start then fills in defaults, runs the build
 * passes and opens the master, so the wiring has to be finished before it. From there run
 * alternates one master block with a copy of the traced output buffers of the voices.
 */
#include "tests/midi/voice_rig.h"

#include "document/pin_types.h"
#include "engine/container_services.h"
#include "engine/note_source.h"
#include "engine/voice.h"

namespace notes_test {

namespace {
// Every unwired input at its declared default, as the document gives it.
void apply_defaults(ug_base* u) {
    InterfaceObjectArray defs;
    u->declare_pins(defs);
    // Declarations and plugs are matched by index, and the shorter of the two lists ends the loop.
    for (size_t i = 0; i < defs.size() && static_cast<int>(i) < u->plug_count(); ++i) {
        UPlug* p = u->get_plug(static_cast<int>(i));
        if (!p->is_input() || p->datatype == DT_MIDI || p->is_connected()) continue;
        p->set_value_from_text(defs[i].get_default());
    }
}
}  // namespace

void MidiScript::process_with_events(int n) {
    // The end is exclusive: at clock 32 with n = 16, a stamp of 47 goes out now and 48 waits for
    // the next call. The loop stops at the first event that is not due, so the script has to be in
    // time order.
    const uint32_t end = own_clock() + static_cast<uint32_t>(n);
    bool pushed = false;
    while (next < script.size() && script[next].time_stamp < end) {
        ring.push(script[next++]);
        pushed = true;
    }
    if (pushed) get_plug(0)->wake_downstream();
    ug_base::process_with_events(n);
}

void EnvelopeStub::open() {
    ug_base::open();
    // The same hookup as the envelopes: through the container's voice.
    if (ug_container_services* c = get_container())
        if (note_source* ns = c->voice_note_source(voice_index())) ns->add_envelope(this);
}

void EnvelopeStub::handle_event(ug_event* e) {
    // Other event types are not recorded, but all of them still go on to the base class.
    if (e->event_type == UET_FAST_RELEASE)
        got.push_back({e->time_stamp, e->event_type, e->parm1, e->parm2, payload_velocity(*e)});
    ug_base::handle_event(e);
}

// The members are built in declaration order, app, master, root, so root is destroyed before the
// master its units point to.
VoiceRig::VoiceRig(ug_notesource* s, int polyphony, float rate)
    : master(&app, rate, kBlock), root(std::make_unique<ug_container>()), source(s) {
    root->set_master(&master);
    root->set_polyphony(static_cast<int16_t>(polyphony));
    midi = new MidiScript();
    for (ug_base* u : {static_cast<ug_base*>(midi), static_cast<ug_base*>(source)}) {
        u->set_master(&master);
        u->setup_from_declaration();
        u->count_audio_pins();
        root->add_unit_generator(u);
    }
    ug_base::connect_plugs(midi->get_plug(0), source->get_plug(ug_notesource::PN_MIDI_IN));
}

VoiceRig::~VoiceRig() { master.set_running(false); }

EnvelopeStub* VoiceRig::add_envelope(int gate_pin) {
    auto* env = new EnvelopeStub();
    env->set_master(&master);
    env->setup_from_declaration();
    env->count_audio_pins();
    root->add_unit_generator(env);
    ug_base::connect_plugs(source->get_plug(gate_pin), env->get_plug(0));
    return env;
}

SharedSink* VoiceRig::add_sink(int pin) {
    auto* sink = new SharedSink();
    sink->set_master(&master);
    sink->setup_from_declaration();
    sink->count_audio_pins();
    root->add_unit_generator(sink);
    ug_base::connect_plugs(source->get_plug(pin), sink->get_plug(0));
    return sink;
}

void VoiceRig::start() {
    // This is a copy of the unit list, so the loop stays valid if setting a value adds a unit to
    // the voice. The defaults go in before clone_voices runs.
    std::vector<ug_base*> units = root->voice(0)->ugs;
    for (ug_base* u : units) apply_defaults(u);
    root->finish_build();
    root->order_pass();
    root->clone_voices();
    master.open(root.get());
    master.set_running(true);
}

ug_notesource* VoiceRig::voice_source(int i) const {
    return dynamic_cast<ug_notesource*>(root->voice(i)->note_source);
}

void VoiceRig::run(int blocks) {
    for (int b = 0; b < blocks; ++b) {
        master.run_sub_blocks(kBlock);
        for (int v = 0; v < root->voice_count(); ++v) {
            for (int pin : traced_pins) {
                const float* buf = voice_source(v)->get_plug(pin)->get_buffer();
                // The clock already stands at the end of the block just run. A voice first seen at
                // clock 48 gets 32 zeros and then its 16 samples, while a trace that already holds
                // 32 is not changed by the resize. Sample index and time therefore stay equal.
                std::vector<float>& t = traces[{v, pin}];
                // A voice made on demand has no samples before it existed.
                t.resize(master.master_clock() - kBlock, 0.0f);
                t.insert(t.end(), buf, buf + kBlock);
            }
        }
    }
}

}  // namespace notes_test
