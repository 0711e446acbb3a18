#pragma once
// "Monostable": one 5 V pulse per rising edge of "Signal in", lasting
// "Pulse Length" x 10 V seconds (1 V = 0.1 s, at least one sample). An edge
// during a pulse is ignored. A pulse longer than a sub-block ends through
// a timed call, so it ends on time while the module sleeps.
#include <cstdint>

#include "engine/ug_base.h"

class ug_monostable : public ug_base {
public:
    enum pin : int { PN_SIGNAL_IN = 0, PN_PULSE_LENGTH = 1, PN_SIGNAL_OUT = 2 };
    // Longest pulse, in samples (about 6 hours at 48 kHz).
    static constexpr int32_t kMaxPulse = 1 << 30;

    ug_monostable();
    ug_base* create() override { return new ug_monostable(); }
    void declare_pins(InterfaceObjectArray& list) override;
    void on_plug_state_change(uint32_t time, connector* c, int32_t state) override;

    // The level rule on the input value; a rising level starts a pulse
    // when none runs.
    void trigger_check(float value);
    void end_pulse();
    void process(int offset, int count);

    bool pulse_running() const { return pulse_running_; }
    uint32_t pulse_end() const { return pulse_end_; }
    float output_value() const { return output_; }

private:
    float* in_ = nullptr;
    float* out_ = nullptr;
    uint32_t pulse_end_ = 0;
    bool pulse_running_ = false;
    bool level_ = false;
    float output_ = 0.0f;
    int32_t input_state_ = ST_STOP;
};
