#pragma once
// "MIDI Adder2": merges the MIDI of every wire into "In" onto "Out" in time
// order, keeping the time stamps.
#include "engine/input_array.h"
#include "engine/midi_ring.h"
#include "engine/ug_base.h"

class ug_adder_midi : public ug_base {
public:
    ug_adder_midi();
    ug_base* create() override { return new ug_adder_midi(); }
    void declare_pins(InterfaceObjectArray& list) override;
    // Binds the output ring and the input array to the two pins.
    void count_audio_pins() override;
    void process_with_events(int n) override;

    midi_output& output() { return out_; }
    InputArray_Midi2& inputs() { return in_; }

private:
    midi_output out_;
    InputArray_Midi2 in_;
};
