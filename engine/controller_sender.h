#pragma once
// The output half of the "MIDI Automator" as its container sees it: sends a
// control's value on as MIDI controllers.
#include <cstdint>

class controller_sender {
public:
    virtual ~controller_sender() = default;
    virtual void send_controller(uint32_t time, int32_t controller, int32_t nrpn, float value) = 0;
};
