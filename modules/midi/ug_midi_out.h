#pragma once
// "MIDI Out": the output end of a MIDI port in a patch. It takes every word
// that reaches it and sends it nowhere: host MIDI output leaves a patch
// through "VST Output". It stays awake, so its source's ring never fills.
#include "engine/midi_ring.h"
#include "engine/ug_base.h"

class ug_midi_out : public ug_base {
public:
    ug_midi_out();
    ug_base* create() override { return new ug_midi_out(); }
    void declare_pins(InterfaceObjectArray& list) override;
    void process_with_events(int n) override;

private:
    midi_input in_;
};
