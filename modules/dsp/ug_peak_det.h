#pragma once
// "Peak Follower": a level that rises towards |input| with the "Attack"
// time constant and falls with the "Decay" one (a rate of v volts gives v
// milliseconds; at least 0.01 V). The output always streams and the
// module never sleeps; with both rates static their coefficients are
// computed once per change.
#include "engine/ug_base.h"

class ug_peak_det : public ug_base {
public:
    ug_base* create() override { return new ug_peak_det(); }
    void declare_pins(InterfaceObjectArray& list) override;
    void open() override;
    void on_plug_state_change(uint32_t time, connector* c, int32_t state) override;

    void process_cached(int offset, int count);
    void process_streaming_rates(int offset, int count);

    float level() const { return level_; }
    // exp(-100 / (max(rate, 0.001) x fs)) for a rate in signal units.
    float coefficient(float rate) const;

private:
    void step(float x, float attack, float decay, float& out);

    float level_ = 0.0f;
    float* in_ = nullptr;
    float* attack_ = nullptr;
    float* decay_ = nullptr;
    float* out_ = nullptr;
    float attack_coef_ = 0.0f;
    float decay_coef_ = 0.0f;
};
