#pragma once
// What a container's MIDI-controller routing asks of a control unit, and of
// the output half of the "MIDI Automator".
#include <cstdint>

class midi_controllable {
public:
    virtual ~midi_controllable() = default;
    // The MIDI controller the control listens to (-1: none; 99 NRPN, 101 RPN).
    virtual int16_t midi_controller_number() const = 0;
    // The NRPN (or RPN) number it listens to under controller 99 or 101.
    virtual int16_t nrpn_number() const = 0;
    // Its value, 0 to 1.
    virtual float normalised_value() const = 0;
};

class controller_sender {
public:
    virtual ~controller_sender() = default;
    virtual void send_controller(uint32_t time, int32_t controller, int32_t nrpn, float value) = 0;
};
