#pragma once
// "MIDI Automator": incoming controller, RPN and NRPN messages move the
// controls of its container that are bound to MIDI controllers. Each value
// goes to the container's controller dispatch with the RPN and NRPN numbers
// selected at that moment (none until a selection message arrives).
#include <cstdint>

#include "engine/midi_ring.h"
#include "engine/ug_midi_device.h"

class ug_container;

class ug_midi_automator : public ug_midi_device {
public:
    enum pin : int {
        PN_CHANNEL = 0,
        PN_MIDI_IN = 1,
        PN_MIDI_OUT = 2,
        PN_HIDDEN_OUTPUT = 3,
    };
    static constexpr int16_t kNotSelected = -1;

    ug_midi_automator();
    ug_base* create() override { return new ug_midi_automator(); }
    void declare_pins(InterfaceObjectArray& list) override;
    // ug_base open; the container whose controls follow this automator.
    void open() override;
    // Asleep while nothing waits at "MIDI In".
    void process_with_events(int n) override;
    void on_midi_data(uint32_t time, uint32_t word) override;

    int16_t rpn() const { return rpn_; }
    int16_t nrpn() const { return nrpn_; }

private:
    void dispatch(uint32_t time, int32_t controller, int32_t value14);

    ug_container* controls_ = nullptr;  // the program owner's container
    midi_output out_;     // stays empty: the pin leads to the output module's ring
    midi_output hidden_;  // orders the pair around the controls; nothing flows
    int16_t values_[32] = {};
    int16_t rpn_ = kNotSelected;
    int16_t nrpn_ = kNotSelected;
};
