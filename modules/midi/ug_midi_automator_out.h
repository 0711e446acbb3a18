#pragma once
// "MIDI Automator Output": the hidden other half of "MIDI Automator". When
// an automated control of the container changes, it sends the control's
// controller (with its LSB partner below 32) or its RPN/NRPN number and
// data entry, on the automator's channel, at the time of the change.
#include <cstdint>

#include "engine/controller_sender.h"
#include "engine/midi_ring.h"
#include "engine/ug_base.h"

class ug_midi_automator;

class ug_midi_automator_out : public ug_base, public controller_sender {
public:
    enum pin : int {
        PN_CHANNEL = 0,
        PN_HIDDEN_INPUT = 1,
        PN_MIDI_OUT = 2,
        PN_HIDDEN_OUTPUT = 3,
    };

    ug_midi_automator_out();
    ug_base* create() override { return new ug_midi_automator_out(); }
    void declare_pins(InterfaceObjectArray& list) override;

    // Time, controller number (99 NRPN, 101 RPN), parameter number,
    // normalised value 0 to 1.
    void send_controller(uint32_t time, int32_t controller, int32_t parameter, float value) override;
    // One controller with a 14-bit value: the upper seven bits, then the
    // lower seven as the partner where it has one (n + 32 below 32; the
    // parameter number's LSB after 99 and 101).
    void send_cc(uint32_t time, int32_t controller, int32_t value14);

    void set_automator(ug_midi_automator* a) { automator_ = a; }
    ug_midi_automator* automator() const { return automator_; }
    uint32_t last_send_time() const { return last_send_; }

private:
    ug_midi_automator* automator_ = nullptr;
    midi_output out_;
    uint32_t last_send_ = 0;
    midi_input hidden_in_;
    int16_t channel_ = 0;
    midi_output hidden_out_;
};
