#pragma once
// Base of the modules that take MIDI through a channel choice: words on
// "MIDI In" that pass the channel rule become events at their own time
// stamps and reach on_midi_data at their sample.
#include <cstdint>

#include "engine/midi_ring.h"
#include "engine/ug_base.h"

class ug_midi_device : public ug_base {
public:
    ug_midi_device();

    void process_with_events(int n) override;
    void handle_event(ug_event* e) override;
    ug_base* create() override { return new ug_midi_device(); }
    void declare_pins(InterfaceObjectArray& list) override;
    // One word at its time stamp; nothing here.
    virtual void on_midi_data(uint32_t time, uint32_t word) {}

    int16_t channel() const { return channel_; }

protected:
    int16_t channel_ = 0;  // -1 all channels, 0 to 15
    midi_input midi_in_;
};
