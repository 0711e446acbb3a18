#include "modules/midi/ug_cv_midi.h"

#include <cmath>

#include "document/pin_types.h"
#include "engine/kv_audio_master.h"

namespace {
bool is_high(float gate) { return gate > 0.0f; }
}  // namespace

ug_cv_midi::ug_cv_midi() { set_sleep_routine(); }

void ug_cv_midi::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(nullptr, "Gate", DR_IN, DT_FSAMPLE, "0", "", 0x1,
                                       "Triggers the Note on message", &gate_));
    pin_list_add(list, InterfaceObject(nullptr, "Pitch", DR_IN, DT_FSAMPLE, "5", "", 0x1, "Sets the note pitch"));
    pin_list_add(list, InterfaceObject(nullptr, "Velocity", DR_IN, DT_FSAMPLE, "5", "", 0x1,
                                       "Sets the note velocity"));
    pin_list_add(list, InterfaceObject(&channel_, "Channel", DR_IN, DT_ENUM, "0",
                                       "All=-1,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16", 0x3, "MIDI Channel"));
    pin_list_add(list, InterfaceObject(&out_, "MIDI Data", DR_OUT, DT_MIDI, "", "", 0, ""));
    pin_list_add(list, InterfaceObject(&freq_scale_, "Freq Scale", DR_PARAMETER, DT_ENUM, "0",
                                       "1 Volt/Octave, 1 Volt/kHz ", 0,
                                       "Switches between 1 Volt per Octave or 1 Volt per kHz response."));
}

int32_t ug_cv_midi::pitch_to_note(float pitch, int16_t freq_scale) {
    double note;
    if (freq_scale == FS_VOLT_PER_KHZ) {
        // No logarithm of 0 or less: such a pitch is the lowest note.
        if (!(pitch > 0.0f)) return 0;
        const float hz = 10000.0f * pitch;
        note = 12.0 * (std::log2(static_cast<double>(hz)) - std::log2(440.0)) + 69.0;
    } else {
        note = (10.0 * static_cast<double>(pitch) - 5.0) * 12.0 + 69.5;
    }
    // Truncated; limited before the conversion (a huge or undefined value
    // never reaches it).
    if (!(note >= 1.0)) return 0;
    if (note >= 127.0) return 127;
    return static_cast<int32_t>(note);
}

int32_t ug_cv_midi::level_to_velocity(float level) {
    const double v = static_cast<double>(level) * 127.0;
    if (!(v >= 1.0)) return 1;
    if (v >= 127.0) return 127;
    return static_cast<int32_t>(v);
}

void ug_cv_midi::on_plug_state_change(uint32_t time, connector* c, int32_t state) {
    wake();
    if (c->to != get_plug(PN_GATE)) return;
    if (state == ST_RUN) {
        set_block_routine(&ug_cv_midi::scan_gate);
    } else {
        evaluate_gate();
        set_sleep_routine();
    }
}

void ug_cv_midi::evaluate_gate() {
    const bool high = is_high(get_plug(PN_GATE)->get_value());
    if (high == (gate_state_ != 0)) return;
    gate_state_ = high ? 1 : 0;
    uint32_t word;
    if (high) {
        last_channel_ = channel_ < 0 ? 0 : channel_ & 0x0F;
        last_note_ = pitch_to_note(get_plug(PN_PITCH)->get_value(), freq_scale_);
        const int32_t velocity = level_to_velocity(get_plug(PN_VELOCITY)->get_value());
        word = midi_word(static_cast<uint8_t>(0x90 | last_channel_), static_cast<uint8_t>(last_note_),
                         static_cast<uint8_t>(velocity));
    } else {
        word = midi_word(static_cast<uint8_t>(0x80 | last_channel_), static_cast<uint8_t>(last_note_ & 0x7F), 64);
    }
    out_.push({own_clock(), 0, word});
    get_plug(PN_MIDI_DATA)->wake_downstream();
}

void ug_cv_midi::scan_gate(int offset, int count) {
    // Each edge is judged at its own sample: the clock moves there for the
    // reads of Pitch and Velocity, and comes back for the rest of the piece.
    const uint32_t clock = own_clock();
    const uint32_t grid = master()->grid_start();
    const int end = offset + count;
    int i = offset;
    while (i < end) {
        const bool high = gate_state_ != 0;
        while (i < end && is_high(gate_[i]) == high) ++i;
        if (i == end) break;
        set_own_clock(grid + static_cast<uint32_t>(i));
        evaluate_gate();
    }
    set_own_clock(clock);
}
