#pragma once
// "Patch Parameter - Level Out": measures "Signal in" (VU, PPM, peak,
// headroom or the plain value) and offers a reading to its document a few
// times a second while the input streams; the document shows it and
// reports it to the host as an output parameter.
#include <atomic>
#include <cstdint>

#include "engine/parameter_unit_faces.h"
#include "engine/ug_base.h"

class ug_param_float_out : public ug_base, public level_unit_face {
public:
    enum pin : int {
        PN_SIGNAL_IN = 0,
        PN_MIDI_IN = 1,
        PN_MIDI_OUT = 2,
        PN_RESPONSE = 3,
        PN_UPDATE_RATE = 4,
    };
    enum response : int16_t { R_VU = 0, R_PPM = 1, R_PEAK = 2, R_HEADROOM = 3, R_FAST_DC = 4 };

    ug_param_float_out();
    ug_base* create() override { return new ug_param_float_out(); }
    void declare_pins(InterfaceObjectArray& list) override;
    void open() override;
    void on_plug_state_change(uint32_t time, connector* c, int32_t state) override;

    void mean_square_routine(int offset, int count);
    void peak_routine(int offset, int count);
    void reading_routine();

    // The value last handed to the document (signal units).
    float reading() const { return reading_.load(std::memory_order_relaxed); }
    // GUI thread.
    float level_reading() override { return reading(); }
    int32_t period() const { return period_; }
    float level() const { return level_; }

private:
    void set_response();
    void set_period();

    std::atomic<float> reading_{-1000.0f};
    int16_t response_ = R_PEAK;
    float* input_ = nullptr;
    bool input_stopped_ = false;
    bool reading_scheduled_ = false;
    block_routine analysis_routine_ = &ug_base::no_op_routine;
    int32_t period_ = 0;
    float attack_ = 0.0f;
    float release_ = 0.0f;
    float level_ = 0.0f;
    int16_t update_rate_ = 5;
    float mean_square_ = 0.0f;
    float mean_square_coefficient_ = 0.0f;
};
