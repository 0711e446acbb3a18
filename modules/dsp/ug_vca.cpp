/*
 * Multiplies one sample stream by a gain derived from a second. on_plug_state_change() does the
 * deciding: from the states and values of both inputs it picks one of four block routines, which
 * then runs until the next change or until it puts the unit to sleep. Two fields must be current
 * before a routine runs: curve_samples_, the table of the chosen curve, and static_gain_, the gain
 * of a volume that is not streaming. Both are refreshed there ahead of the choice, from tables
 * that open() has fetched.
 */
#include "modules/dsp/ug_vca.h"

#include <cmath>

#include "document/pin_types.h"
#include "engine/lookup_table.h"
#include "modules/dsp/gain_curves.h"

// The three curves all give 1 at v = 1.0. Decibel: v = 0.2 gives b = -4 and a gain of 0.0001;
// below that the slope is three times as steep, so v = 0 gives b = -7, a tiny gain but not zero.
// Exponential: v = 0.5 gives about 0.18 and v = 0 gives 0. Nothing is capped above 1.0: decibel at
// 1.2 gives 10.
float vca_gain(int16_t curve, float v) {
    const double x = v > 0.0f ? static_cast<double>(v) : 0.0;  // NaN too
    switch (curve) {
        case ug_vca::RC_DECIBEL: {
            double b = 5.0 * x - 5.0;
            if (b < -4.0) b = (b + 4.0) * 3.0 - 4.0;
            return static_cast<float>(std::pow(10.0, b));
        }
        case ug_vca::RC_EXPONENTIAL:
            return static_cast<float>(1.0 - (1.0 - std::exp(-3.0 * (1.0 - x))) / (1.0 - std::exp(-3.0)));
        default: return static_cast<float>(x);
    }
}

// The order of the pins must match the pin enum, whose values are passed to get_plug().
void ug_vca::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(nullptr, "Signal", DR_IN, DT_FSAMPLE, "0", "", IO_VOICE_NEUTRAL,
                                       "The 2 inputs are Multiplied (Ring Modulated). Then 'normalised' eg 5V "
                                       "multiplied by 2 V = 1V, (5 * 2 ) / 10 ",
                                       &signal_));
    pin_list_add(list, InterfaceObject(nullptr, "Volume", DR_IN, DT_FSAMPLE, "8", "", IO_INPUT_MARK, "", &volume_));
    pin_list_add(list, InterfaceObject(nullptr, "Output", DR_OUT, DT_FSAMPLE, "0", "", 0, "", &out_));
    pin_list_add(list, InterfaceObject(&response_curve_, "Response Curve", DR_PARAMETER, DT_ENUM, "1",
                                       "Decibel,Exponential,Linear", 0,
                                       "In db mode: 10V to 2V gives 0 to -40db, 2V to 0v gives -40db to -70db "
                                       "(silence)"));
}

int16_t ug_vca::curve() const {
    if (response_curve_ < RC_DECIBEL) return RC_DECIBEL;
    if (response_curve_ > RC_LINEAR) return RC_LINEAR;
    return response_curve_;
}

// The linear case leaves the pointer as it was; open() presets the decibel table, so the pointer
// is set even when the unit starts out linear.
void ug_vca::select_curve_samples() {
    switch (curve()) {
        case RC_DECIBEL: curve_samples_ = db_table_; break;
        case RC_EXPONENTIAL: curve_samples_ = exp_table_; break;
        default: break;  // the linear curve reads no table
    }
}

void ug_vca::open() {
    exp_table_ = get_trunc_exp_curve(this)->float_data();
    db_table_ = get_db_curve(this)->float_data();
    curve_samples_ = db_table_;
    select_curve_samples();
    ug_base::open();
}

bool ug_vca::voice_signal_test() {
    return (get_plug(PN_SIGNAL)->flags & PF_VOICE_REACHED) && (get_plug(PN_VOLUME)->flags & PF_VOICE_REACHED);
}

void ug_vca::on_plug_state_change(uint32_t time, connector* c, int32_t state) {
    const UPlug* changed = c->to;
    const UPlug* signal = get_plug(PN_SIGNAL);
    const UPlug* volume = get_plug(PN_VOLUME);
    const bool curve_changed = changed == get_plug(PN_RESPONSE_CURVE);
    if (curve_changed) select_curve_samples();
    // A new curve also changes the gain of a static volume.
    if (changed == volume || curve_changed) static_gain_ = vca_gain(curve(), volume->get_value());

    const int32_t s_signal = signal->get_state();
    const int32_t s_volume = volume->get_state();
    int32_t d = s_signal > s_volume ? s_signal : s_volume;
    // A static zero signal makes the product zero whatever the volume does, so the output need not
    // stream even while the volume runs.
    if (s_signal < ST_RUN && signal->get_value() == 0.0f) d = ST_ONE_OFF;

    const bool volume_static = s_volume < ST_RUN;
    const float v = nan_to_zero(volume->get_value());
    const bool silent = curve() == RC_LINEAR ? v == 0.0f : v <= 0.0f;
    if (volume_static && silent) {
        d = ST_ONE_OFF;
    } else if (d == ST_RUN) {
        if (volume_static)
            set_block_routine(&ug_vca::process_static_volume);
        else if (curve() == RC_LINEAR)
            set_block_routine(&ug_vca::process_linear);
        else
            set_block_routine(&ug_vca::process_curve);
        get_plug(PN_OUTPUT)->set_pin_state(time, d);
        return;
    }
    // The countdown restarts on each change that ends here, so the new value is written for a full
    // countdown before process_static() sleeps.
    set_block_routine(&ug_vca::process_static);
    reset_static_countdown();
    get_plug(PN_OUTPUT)->set_pin_state(time, d);
}

void ug_vca::process_static(int offset, int count) {
    const float y = signal_[offset] * static_gain_;
    float* out = out_ + offset;
    for (int i = 0; i < count; ++i) out[i] = y;
    static_countdown_ -= count;
    if (static_countdown_ <= 0) set_sleep_routine();
}

void ug_vca::process_static_volume(int offset, int count) {
    const float* x = signal_ + offset;
    const float g = static_gain_;
    float* out = out_ + offset;
    for (int i = 0; i < count; ++i) out[i] = g * x[i];
}

void ug_vca::process_linear(int offset, int count) {
    const float* x = signal_ + offset;
    const float* v = volume_ + offset;
    float* out = out_ + offset;
    // A negative or NaN volume fails the comparison and gives a gain of 0 instead of inverting the
    // signal.
    for (int i = 0; i < count; ++i) out[i] = x[i] * (v[i] > 0.0f ? v[i] : 0.0f);
}

void ug_vca::process_curve(int offset, int count) {
    const float* x = signal_ + offset;
    const float* v = volume_ + offset;
    const float* c = curve_samples_;
    const int16_t k = curve();
    float* out = out_ + offset;
    for (int i = 0; i < count; ++i) {
        // Above 10 V the curve continues by its formula.
        const float gain = v[i] > 1.0f ? vca_gain(k, v[i]) : read_curve(c, v[i]);
        out[i] = gain * x[i];
    }
}
