/*
 * Follows the absolute value of a signal with a one-pole smoother that uses one coefficient while
 * rising and another while falling. Static rates are turned into coefficients when their pins
 * change, streaming rates at each sample, and both routines share one step function and one stored
 * level.
 */
#include "modules/dsp/ug_peak_det.h"

#include <cmath>

#include "document/pin_types.h"

void ug_peak_det::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(nullptr, "Signal in", DR_IN, DT_FSAMPLE, "0", "", IO_INPUT_MARK,
                                       "Input signal", &in_));
    pin_list_add(list, InterfaceObject(nullptr, "Attack", DR_IN, DT_FSAMPLE, "8", "", IO_INPUT_MARK,
                                       "Rate at which current_level rises to track input level", &attack_));
    pin_list_add(list, InterfaceObject(nullptr, "Decay", DR_IN, DT_FSAMPLE, "7", "", IO_INPUT_MARK,
                                       "Rate at which current_level falls to track input level", &decay_));
    pin_list_add(list, InterfaceObject(nullptr, "Signal Out", DR_OUT, DT_FSAMPLE, "0", "", 0, "current_level Signal",
                                       &out_));
}

// A rate of 8 V is 0.8: at 44100 Hz the exponent is -100 / 35280, giving about 0.99717, which is a
// time constant of 353 samples or 8 ms. The floor of 0.001 prevents a division by zero.
float ug_peak_det::coefficient(float rate) const {
    const float v = rate > 0.001f ? rate : 0.001f;  // NaN too
    return std::exp(-100.0f / (v * sample_rate()));
}

void ug_peak_det::open() {
    ug_base::open();
    // Starts from the first sample of each rate buffer; a null buffer counts as rate 0 and so gets
    // the floor.
    attack_coef_ = coefficient(attack_ ? attack_[0] : 0.0f);
    decay_coef_ = coefficient(decay_ ? decay_[0] : 0.0f);
    set_block_routine(&ug_peak_det::process_cached);
    get_plug(3)->set_pin_state(own_clock_, ST_RUN);
}

void ug_peak_det::on_plug_state_change(uint32_t time, connector* c, int32_t state) {
    if (c->to == get_plug(1)) attack_coef_ = coefficient(get_plug(1)->get_value());
    if (c->to == get_plug(2)) decay_coef_ = coefficient(get_plug(2)->get_value());
    if (get_plug(1)->get_state() == ST_RUN || get_plug(2)->get_state() == ST_RUN) {
        set_block_routine(&ug_peak_det::process_streaming_rates);
    } else {
        reset_static_countdown();
        set_block_routine(&ug_peak_det::process_cached);
    }
}

inline void ug_peak_det::step(float x, float attack, float decay, float& out) {
    const float a = x == x ? std::fabs(x) : 0.0f;  // a NaN sample would hold the level at NaN
    float l = level_;
    // The distance to the target shrinks by the coefficient at each sample: from level 0 with x =
    // -1 and 0.99717, the new level is 1 - 0.99717 = 0.00283.
    l = a + (l - a) * (a > l ? attack : decay);
    // Rounds a decaying level to exactly 0 once it is tiny beside 1e-18, so it does not linger in
    // slow denormal numbers. Compiler options that reorder float arithmetic would cancel this.
    l = (l + 1e-18f) - 1e-18f;
    level_ = l;
    out = l;
}

void ug_peak_det::process_cached(int offset, int count) {
    const float* x = in_ + offset;
    float* out = out_ + offset;
    for (int i = 0; i < count; ++i) step(x[i], attack_coef_, decay_coef_, out[i]);
}

// Costs two exponentials per sample, so it is selected only while Attack or Decay streams.
void ug_peak_det::process_streaming_rates(int offset, int count) {
    const float* x = in_ + offset;
    const float* at = attack_ + offset;
    const float* de = decay_ + offset;
    float* out = out_ + offset;
    for (int i = 0; i < count; ++i) step(x[i], coefficient(at[i]), coefficient(de[i]), out[i]);
}
