#pragma once
// "MIDI In": the input end of a MIDI port in a patch. It passes what its
// device queue holds on to "MIDI Data" at the events' samples (active
// sensing left out). Inside the plug-in no device fills the queue, so the
// module sends nothing: host MIDI enters through "VST Input".
#include <cstdint>

#include "engine/midi_ring.h"
#include "engine/ug_base.h"

class ug_midi_in : public ug_base {
public:
    ug_midi_in();
    ug_base* create() override { return new ug_midi_in(); }
    void declare_pins(InterfaceObjectArray& list) override;
    void open() override;
    void process_with_events(int n) override;

    // The queue an input device would fill (audio thread).
    midi_output& device_queue() { return device_; }

private:
    int32_t read_index_ = 0;
    midi_output out_;
    midi_output device_;
};
