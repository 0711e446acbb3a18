/*
 * Implements the note source, pass-through and oscillator that stand in for real modules in voice
 * tests. An event or an input's state change picks the block routine and announces the matching
 * state on the output: ST_RUN for a moving signal, ST_ONE_OFF for a new constant. The routine then
 * fills the output until the next change.
 */
#include "voice_units.h"

#include <cmath>

#include "document/pin_types.h"
#include "engine/stream_state.h"
#include "engine/voice.h"

namespace voices {

TestNoteSource::TestNoteSource(std::vector<NoteRecord>* log, bool cloned, bool silent_hold)
    : log_(log), cloned_(cloned), silent_hold_(silent_hold) {
    set_flag(UGF_SORT_EARLY | UGF_KEEP_WITH_VOICE | UGF_PER_VOICE);
    set_block_routine(&TestNoteSource::hold);
}

void TestNoteSource::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(nullptr, "Gate", DR_OUT, DT_FSAMPLE, "0", "", 0, "", &gate_));
}

// Note-ons, note-offs and fast releases are logged alike, but a fast release leaves the gate and
// its routine as they were.
void TestNoteSource::handle_event(ug_event* e) {
    switch (e->event_type) {
        case UET_NOTE_ON:
        case UET_NOTE_OFF:
        case UET_FAST_RELEASE:
            if (log_) log_->push_back({voice_index(), e->event_type, e->parm2, payload_velocity(*e), e->time_stamp});
            if (e->event_type == UET_NOTE_ON) {
                value_ = 1.0f;
                if (silent_hold_) {
                    set_block_routine(&TestNoteSource::hold);
                    get_plug(0)->set_pin_state(e->time_stamp, ST_ONE_OFF);
                } else {
                    set_block_routine(&TestNoteSource::stream);
                    get_plug(0)->set_pin_state(e->time_stamp, ST_RUN);
                }
            } else if (e->event_type == UET_NOTE_OFF) {
                value_ = 0.0f;
                set_block_routine(&TestNoteSource::hold);
                get_plug(0)->set_pin_state(e->time_stamp, ST_ONE_OFF);
            }
            break;
        case UET_SUSPEND:
            if (log_) log_->push_back({voice_index(), e->event_type, 0, 0, e->time_stamp});
            // A suspend event carries its Voice as payload; other event types must not reach this
            // cast.
            static_cast<Voice*>(e->payload)->suspend();
            break;
        default: ug_base::handle_event(e);
    }
}

void TestNoteSource::stream(int offset, int count) {
    for (int i = 0; i < count; ++i) gate_[offset + i] = value_;
}

void TestNoteSource::hold(int offset, int count) {
    for (int i = 0; i < count; ++i) gate_[offset + i] = value_;
}

TestPass::TestPass(bool neutral) : neutral_(neutral) { set_block_routine(&TestPass::fixed); }

void TestPass::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(nullptr, "In", DR_IN, DT_FSAMPLE, "0", "", neutral_ ? 0x200u : 0u, "", &in_));
    pin_list_add(list, InterfaceObject(nullptr, "Out", DR_OUT, DT_FSAMPLE, "0", "", 0, "", &out_));
}

void TestPass::on_plug_state_change(uint32_t time, connector* c, int32_t state) {
    if (state == ST_RUN) {
        set_block_routine(&TestPass::stream);
        out()->set_pin_state(time, ST_RUN);
    } else {
        // Reads the settled input once; fixed() repeats this value until the countdown ends.
        constant_ = in()->get_value();
        reset_static_countdown();
        set_block_routine(&TestPass::fixed);
        out()->set_pin_state(time, ST_ONE_OFF);
    }
}

void TestPass::stream(int offset, int count) {
    for (int i = 0; i < count; ++i) out_[offset + i] = in_[offset + i];
}

void TestPass::fixed(int offset, int count) {
    for (int i = 0; i < count; ++i) out_[offset + i] = constant_;
    // With 20 samples left, a call of 16 leaves 4 and the next leaves -12. The samples are written
    // before the unit goes to sleep.
    static_countdown_ -= count;
    if (static_countdown_ <= 0) set_sleep_routine();
}

void TestOsc::on_plug_state_change(uint32_t time, connector* c, int32_t state) {
    if (state == ST_RUN) {
        set_block_routine(&TestOsc::sine);
        out()->set_pin_state(time, ST_RUN);
    } else {
        TestPass::on_plug_state_change(time, c, state);
        // Must follow the base call, which stores the gate's value in constant_. A gate that is
        // steady at 1 would otherwise come out as a constant 1 instead of silence.
        constant_ = 0.0f;
    }
}

void TestOsc::sine(int offset, int count) {
    for (int i = 0; i < count; ++i) {
        out_[offset + i] = in_[offset + i] * std::sin(phase_);
        phase_ += 0.05f;
        // Keeps the phase within one turn: 6.25 + 0.05 = 6.30 wraps to about 0.017.
        if (phase_ > 6.2831853f) phase_ -= 6.2831853f;
    }
}

}  // namespace voices
