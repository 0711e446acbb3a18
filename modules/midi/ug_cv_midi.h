#pragma once
// "Trigger to MIDI": a rising gate sends a note on whose note number comes
// from "Pitch" (1 V/octave, or 1 V/kHz) and whose velocity from "Velocity";
// a falling gate sends the note off of that note, on the channel the note
// on went to. While the gate streams every edge is found at its own sample.
#include <cstdint>

#include "engine/midi_ring.h"
#include "engine/ug_base.h"

class ug_cv_midi : public ug_base {
public:
    enum pin : int {
        PN_GATE = 0,
        PN_PITCH = 1,
        PN_VELOCITY = 2,
        PN_CHANNEL = 3,
        PN_MIDI_DATA = 4,
        PN_FREQ_SCALE = 5,
    };
    enum freq_scale : int16_t { FS_VOLT_PER_OCTAVE = 0, FS_VOLT_PER_KHZ = 1 };

    ug_cv_midi();
    ug_base* create() override { return new ug_cv_midi(); }
    void declare_pins(InterfaceObjectArray& list) override;
    void on_plug_state_change(uint32_t time, connector* c, int32_t state) override;

    // The block routine while the gate streams.
    void scan_gate(int offset, int count);
    // Judges the gate at the module's present sample; sends on an edge.
    void evaluate_gate();

    // Note number of a "Pitch" value (1.0 = 10 V), 0 to 127.
    static int32_t pitch_to_note(float pitch, int16_t freq_scale);
    // Velocity of a "Velocity" value (1.0 = 10 V), 1 to 127.
    static int32_t level_to_velocity(float level);

    bool gate_high() const { return gate_state_ != 0; }

private:
    float* gate_ = nullptr;
    midi_output out_;
    uint8_t gate_state_ = 0;
    int16_t channel_ = 0;
    int32_t last_note_ = 0;
    int32_t last_channel_ = 0;  // where the last note on went
    int16_t freq_scale_ = FS_VOLT_PER_OCTAVE;
};
