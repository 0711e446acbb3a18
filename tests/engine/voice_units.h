#pragma once
// Small unit generators for polyphony tests and benchmarks: a note source
// whose gate streams while its note is held, a pass-through that streams
// while its input does, and a sine oscillator.
#include <cstdint>
#include <vector>

#include "engine/note_source.h"
#include "engine/ug_base.h"

namespace voices {

struct NoteRecord {
    int32_t voice;
    int32_t type;  // UET_NOTE_ON, UET_NOTE_OFF, UET_FAST_RELEASE, UET_SUSPEND
    int32_t note;
    int32_t velocity;
    uint32_t time;
};

// "Gate" (audio out): streams 1.0 while a note is held, then steps to 0.
// With `silent_hold` the held gate is a constant 1 (no stream).
class TestNoteSource : public ug_base, public note_source {
public:
    explicit TestNoteSource(std::vector<NoteRecord>* log = nullptr, bool cloned = true, bool silent_hold = false);
    ug_base* create() override { return new TestNoteSource(log_, cloned_, silent_hold_); }
    bool uses_cloned_voices() override { return cloned_; }
    void add_envelope(ug_base* envelope) override { envelopes.push_back(envelope); }
    void declare_pins(InterfaceObjectArray& list) override;
    void handle_event(ug_event* e) override;
    void stream(int offset, int count);
    void hold(int offset, int count);

    float* gate_ = nullptr;
    float value_ = 0.0f;
    std::vector<NoteRecord>* log_;
    std::vector<ug_base*> envelopes;
    bool cloned_;
    bool silent_hold_;
};

// "In" -> "Out": streams while "In" streams, else writes its constant for one
// static countdown and sleeps. `neutral`: "In" is voice-neutral.
class TestPass : public ug_base {
public:
    explicit TestPass(bool neutral = false);
    ug_base* create() override { return new TestPass(neutral_); }
    void declare_pins(InterfaceObjectArray& list) override;
    void on_plug_state_change(uint32_t time, connector* c, int32_t state) override;
    void stream(int offset, int count);
    void fixed(int offset, int count);

    UPlug* in() const { return get_plug(0); }
    UPlug* out() const { return get_plug(1); }
    float* in_ = nullptr;
    float* out_ = nullptr;
    float constant_ = 0.0f;
    bool neutral_;
};

// "Gate" in (voice-dependent) -> "Out": a sine of a fixed step, times the gate.
class TestOsc : public TestPass {
public:
    TestOsc() : TestPass(false) {}
    ug_base* create() override { return new TestOsc(); }
    void on_plug_state_change(uint32_t time, connector* c, int32_t state) override;
    void sine(int offset, int count);
    float phase_ = 0.0f;
};

}  // namespace voices
