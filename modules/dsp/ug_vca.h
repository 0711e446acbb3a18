#pragma once
// "VCA": scales "Signal" by the gain of "Volume" through a decibel,
// exponential or linear response curve. Streams while an input streams;
// a static zero signal or a static volume at the bottom of its curve makes
// the output static, written for one static countdown before it sleeps.
#include <cstdint>

#include "engine/ug_base.h"

class ug_vca : public ug_base {
public:
    enum response_curve : int16_t {
        RC_DECIBEL = 0,
        RC_EXPONENTIAL = 1,
        RC_LINEAR = 2,
    };
    enum pin : int {
        PN_SIGNAL = 0,
        PN_VOLUME = 1,
        PN_OUTPUT = 2,
        PN_RESPONSE_CURVE = 3,
    };

    ug_base* create() override { return new ug_vca(); }
    void declare_pins(InterfaceObjectArray& list) override;
    void open() override;
    void on_plug_state_change(uint32_t time, connector* c, int32_t state) override;
    // True when both inputs are reached by a voice signal.
    bool voice_signal_test() override;

    void process_static(int offset, int count);
    void process_static_volume(int offset, int count);
    void process_linear(int offset, int count);
    void process_curve(int offset, int count);

    // The curve in use: a "Response Curve" value outside the list clamped to
    // its first or last item.
    int16_t curve() const;
    float static_gain() const { return static_gain_; }
    const float* curve_samples() const { return curve_samples_; }

private:
    void select_curve_samples();

    float static_gain_ = 0.0f;
    int16_t response_curve_ = RC_EXPONENTIAL;
    const float* exp_table_ = nullptr;
    const float* db_table_ = nullptr;
    const float* curve_samples_ = nullptr;
    float* signal_ = nullptr;
    float* volume_ = nullptr;
    float* out_ = nullptr;
};

// The gain of a volume v (signal units, 1.0 = 10 V) by the formula of the
// curve; v below 0 and NaN count as 0.
float vca_gain(int16_t curve, float v);
