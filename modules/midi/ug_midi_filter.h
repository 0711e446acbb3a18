#pragma once
// "MIDI Filter": passes the MIDI words of a channel window, and the notes of
// a note and velocity window, unchanged (time stamp and word) from "MIDI
// In" to "MIDI Out". System messages always pass; controllers, program
// changes, pressure and bend are judged by their channel alone.
#include <cstdint>

#include "engine/midi_ring.h"
#include "engine/ug_base.h"

class ug_midi_filter : public ug_base {
public:
    enum pin : int {
        PN_MIDI_IN = 0,
        PN_MIDI_OUT = 1,
        PN_CHANNEL_LO = 2,
        PN_CHANNEL_HI = 3,
        PN_NOTE_LO = 4,
        PN_NOTE_HI = 5,
        PN_VELOCITY_LO = 6,
        PN_VELOCITY_HI = 7,
    };

    ug_midi_filter();
    ug_base* create() override { return new ug_midi_filter(); }
    void declare_pins(InterfaceObjectArray& list) override;
    // Moves the words of this sub-block that pass, then the usual events.
    void process_with_events(int n) override;

    // Whether one word passes the present windows.
    bool passes(uint32_t word) const;

private:
    midi_input in_;
    midi_output out_;
    int16_t channel_lo_ = 1;
    int16_t channel_hi_ = 16;
    int16_t note_lo_ = 0;
    int16_t note_hi_ = 127;
    int16_t velocity_lo_ = 0;
    int16_t velocity_hi_ = 127;
};
