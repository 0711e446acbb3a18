#pragma once
// A polyphonic container with one note source fed by a MIDI script, for the
// note-source tests: the source's pins take texts before the start and
// while running, and every voice's outputs are traced block by block.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/midi_event.h"
#include "engine/midi_ring.h"
#include "document/pin_types.h"
#include "engine/ug_container.h"
#include "modules/midi/ug_notesource.h"
#include "tests/engine/test_bench.h"

namespace notes_test {

// Pushes each scripted word into "MIDI Out" in the block its time stamp
// falls in.
class MidiScript : public ug_base {
public:
    MidiScript() { set_block_routine(&ug_base::no_op_routine); }
    ug_base* create() override { return new MidiScript(); }
    void declare_pins(InterfaceObjectArray& list) override {
        pin_list_add(list, InterfaceObject(&ring, "MIDI Out", DR_OUT, DT_MIDI, "", "", 0, ""));
    }
    void process_with_events(int n) override;
    void add(uint32_t time, uint8_t status, uint8_t d1, uint8_t d2) { script.push_back({time, 0, midi_word(status, d1, d2)}); }

    midi_output ring;
    std::vector<MidiEvent> script;
    size_t next = 0;
};

// Stands in for an envelope: per voice (its "Gate" is a voice-dependent
// input), registers with its voice's note source at open and records the
// events it gets.
class EnvelopeStub : public ug_base {
public:
    EnvelopeStub() { set_sleep_routine(); }
    ug_base* create() override { return new EnvelopeStub(); }
    void declare_pins(InterfaceObjectArray& list) override {
        pin_list_add(list, InterfaceObject(nullptr, "Gate", DR_IN, DT_FSAMPLE, "0", "", 0, ""));
    }
    void open() override;
    void handle_event(ug_event* e) override;

    struct Got {
        uint32_t time;
        int32_t type;
        int32_t channel;
        int32_t note;
        int32_t velocity;
    };
    std::vector<Got> got;
};

// A module all voices share: its input is voice-neutral, so the container
// sums the voices into it and watches each voice's level.
class SharedSink : public ug_base {
public:
    SharedSink() { set_sleep_routine(); }
    ug_base* create() override { return new SharedSink(); }
    void declare_pins(InterfaceObjectArray& list) override {
        pin_list_add(list, InterfaceObject(nullptr, "In", DR_IN, DT_FSAMPLE, "0", "", IO_VOICE_NEUTRAL, ""));
    }
};

struct VoiceRig {
    static constexpr int kBlock = 16;

    // Takes ownership of the source; the container holds `polyphony` voices.
    explicit VoiceRig(ug_notesource* source, int polyphony = 4, float rate = 44100.0f);
    ~VoiceRig();

    // Before start: an input's value text (its hidden parameter is made).
    void set(int pin, const std::string& text) { source->get_plug(pin)->set_value_from_text(text); }
    // While running: a value text from the panel, applied at the next block.
    void post(int pin, const std::string& text) { source->get_plug(pin)->post_value_text(text); }
    // Wires the Gate pin into an envelope stub (per voice).
    EnvelopeStub* add_envelope(int gate_pin);
    // Wires an output into a shared sink (a voice monitor comes with it).
    SharedSink* add_sink(int pin);
    // Unwired inputs at their defaults, the build passes, open.
    void start();
    // Runs blocks; traces the listed output pins of every voice.
    void run(int blocks);
    void run_until(uint32_t time) {
        while (master.master_clock() < time) run(1);
    }

    ug_notesource* voice_source(int i) const;
    int voice_count() const { return root->voice_count(); }
    // The traced samples of a voice's output pin, from time 0.
    const std::vector<float>& trace(int voice, int pin) { return traces[{voice, pin}]; }

    bench::TestApplication app;
    KvAudioMaster master;
    std::unique_ptr<ug_container> root;
    MidiScript* midi;
    ug_notesource* source;
    std::vector<int> traced_pins;
    std::map<std::pair<int, int>, std::vector<float>> traces;
};

}  // namespace notes_test
