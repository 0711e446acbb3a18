/*
 * Filters a signal with one state variable and stops working once a static input has been reached.
 * Pin changes recompute the coefficient and choose between a routine with a fixed coefficient and
 * one that derives it for each sample from a streaming pitch. A timer event looks once a second
 * whether the state has arrived at the input; if so, a constant is written for one countdown and
 * the unit sleeps. The flag settled_ ties these together: while it is false a check is pending,
 * and the next pin change after settling starts a new round of checks.
 */
#include "modules/dsp/ug_filter_1pole.h"

#include <algorithm>
#include <cmath>

#include "document/pin_types.h"
#include "engine/lookup_table.h"
#include "modules/dsp/denormal_flush.h"
#include "modules/dsp/filter_cutoff.h"
#include "modules/dsp/gain_curves.h"

namespace {
// One sample: the low-pass state, flushed of values too small to matter.
inline float one_pole_step(float& y, float x, float a) {
    // The closer a is to 1, the slower y follows x. With a = 0.75, y = 0 and x = 1 the state goes
    // to 0.25, then to 0.4375.
    const float v = flush_small(x + a * (y - x));
    y = v;
    return v;
}

// a for pitch p: the table on the 1 V/octave path from 0 V up, else the
// formula with the cutoff held below 0.495 fs (a negative cutoff is 0 Hz).
inline float one_pole_a(const float* table, int16_t freq_scale, float rate, float p) {
    p = filter_input(p);
    if (!volts_per_khz(freq_scale) && p >= 0.0f) return read_curve(table, p);
    double f = cutoff_hz(freq_scale, p);
    // The negated test catches a NaN as well. A cutoff of 0 gives a = 1, which holds the low-pass
    // state where it is.
    if (!(f > 0.0)) f = 0.0;
    f = std::min(f, 0.495 * rate);
    // For example, 1000 Hz at a rate of 44100 gives exp(-0.1425), about 0.867.
    return static_cast<float>(std::exp(-static_cast<double>(kFilterTwoPi) * f / rate));
}
}  // namespace

double one_pole_table_entry(int i, double sample_rate) {
    const double f = std::min(pitch_table_hz(i), 0.495 * sample_rate);
    return std::exp(-static_cast<double>(kFilterTwoPi) * f / sample_rate);
}

void ug_filter_1pole::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(nullptr, "Signal", DR_IN, DT_FSAMPLE, "0", "", IO_VOICE_NEUTRAL, "", &signal_));
    pin_list_add(list, InterfaceObject(nullptr, "Pitch", DR_IN, DT_FSAMPLE, "5", "", IO_INPUT_MARK,
                                       "Controls the Filter's 'Cutoff'. 1 Volt per Octave or 1 Volt / kHz switchable",
                                       &pitch_));
    pin_list_add(list, InterfaceObject(nullptr, "Output", DR_OUT, DT_FSAMPLE, "0", "", 0, "", &out_));
    pin_list_add(list, InterfaceObject(&freq_scale_, "Freq Scale", DR_PARAMETER, DT_ENUM, "0", kFreqScaleList,
                                       IO_INPUT_MARK, kFreqScaleHelp));
}

float ug_filter_1pole::coefficient_for(float p) const { return one_pole_a(table_, freq_scale_, rate_, p); }

void ug_filter_1pole::one_pole_coefficient(float p) { a_ = coefficient_for(p); }

// The cast is needed because a pointer to a member of the derived class does not convert to one of
// the base class by itself.
ug_base::block_routine ug_filter_1pole::modulated_routine() const {
    return low_pass_ ? static_cast<block_routine>(&ug_filter_1pole::process_lp_modulated)
                     : static_cast<block_routine>(&ug_filter_1pole::process_hp_modulated);
}

ug_base::block_routine ug_filter_1pole::static_routine() const {
    return low_pass_ ? static_cast<block_routine>(&ug_filter_1pole::process_lp)
                     : static_cast<block_routine>(&ug_filter_1pole::process_hp);
}

void ug_filter_1pole::open() {
    // The preset runs as an event, after opening has zeroed y_, and puts the state on a static
    // input so that the filter does not have to glide up from 0.
    timer_.post(own_clock(), TC_PRESET);
    rate_ = sample_rate();
    // The entries depend on the sample rate, so the table is requested with a rate key.
    table_ = get_filter_table(this, kOnePoleTableName, rate_key(this), one_pole_table_entry)->float_data();
    ug_base::open();
    y_ = 0.0f;
    set_block_routine(modulated_routine());
}

void ug_filter_1pole::handle_event(ug_event* e) {
    if (!filter_timer::is_timer_event(*e)) {
        ug_base::handle_event(e);
        return;
    }
    if (e->parm1 == TC_PRESET)
        preset_state_from_input();
    else
        settle_check();
}

void ug_filter_1pole::on_plug_state_change(uint32_t time, connector* c, int32_t) {
    const UPlug* p = c->to;
    const UPlug* pitch = get_plug(PN_PITCH);
    // This comes before the settle check below, which uses a_ for its trial step.
    if (p == pitch || p == get_plug(PN_FREQ_SCALE)) one_pole_coefficient(pitch->get_value());
    if (p == get_plug(PN_SIGNAL)) get_plug(PN_OUTPUT)->set_pin_state(time, ST_RUN);
    set_block_routine(pitch->get_state() == ST_RUN ? modulated_routine() : static_routine());
    // An unsettled filter already has a check pending, and a second one here would start another
    // chain of timer events. A pitch change on a settled filter settles again at once, because y_
    // equals the input whatever a_ is.
    if (settled_) {
        settled_ = false;
        settle_check();
    }
}

void ug_filter_1pole::preset_state_from_input() {
    const UPlug* s = get_plug(PN_SIGNAL);
    if (s->get_state() != ST_RUN) y_ = filter_input(s->get_value());
}

void ug_filter_1pole::settle_check() {
    // A state that is not finite would feed itself back in every later step, so it is restarted
    // from 0.
    if (!std::isfinite(y_)) y_ = 0.0f;
    if (settled_) return;
    const UPlug* s = get_plug(PN_SIGNAL);
    if (s->get_state() != ST_RUN) {
        const float x = filter_input(s->get_value());
        // One trial step of the filter. With a_ near 1, rounding can stall the state while it is
        // still more than 1e-6 from the input, so a step that no longer moves y_ counts as settled
        // too.
        const float g = (y_ - x) * a_ + x;
        if (y_ == g || std::fabs(x - y_) < 1e-6f) {
            y_ = x;
            settled_ = true;
            reset_static_countdown();
            // Replaces the routine that on_plug_state_change has just chosen, so this check must
            // come after that choice.
            set_block_routine(&ug_filter_1pole::process_settled);
            return;
        }
    }
    // The clock counts samples, so adding the rate asks for the next check one second on.
    timer_.post(own_clock_ + static_cast<uint32_t>(rate_), TC_SETTLE_CHECK);
}

void ug_filter_1pole::process_lp(int offset, int count) {
    const float* x = signal_ + offset;
    float* out = out_ + offset;
    const float a = a_;
    float y = y_;
    for (int i = 0; i < count; ++i) out[i] = one_pole_step(y, filter_input(x[i]), a);
    y_ = y;
}

void ug_filter_1pole::process_hp(int offset, int count) {
    const float* x = signal_ + offset;
    float* out = out_ + offset;
    const float a = a_;
    float y = y_;
    for (int i = 0; i < count; ++i) {
        const float xi = filter_input(x[i]);
        // The high-pass subtracts the state after its update with this same sample, so a constant
        // input decays to 0.
        out[i] = xi - one_pole_step(y, xi, a);
    }
    y_ = y;
}

void ug_filter_1pole::process_lp_modulated(int offset, int count) {
    const float* x = signal_ + offset;
    const float* p = pitch_ + offset;
    float* out = out_ + offset;
    const float* table = table_;
    const int16_t scale = freq_scale_;
    const float rate = rate_;
    float a = a_;
    float y = y_;
    for (int i = 0; i < count; ++i) {
        a = one_pole_a(table, scale, rate, p[i]);
        out[i] = one_pole_step(y, filter_input(x[i]), a);
    }
    // The last coefficient is stored because settle_check takes its trial step with it.
    a_ = a;
    y_ = y;
}

void ug_filter_1pole::process_hp_modulated(int offset, int count) {
    const float* x = signal_ + offset;
    const float* p = pitch_ + offset;
    float* out = out_ + offset;
    const float* table = table_;
    const int16_t scale = freq_scale_;
    const float rate = rate_;
    float a = a_;
    float y = y_;
    for (int i = 0; i < count; ++i) {
        a = one_pole_a(table, scale, rate, p[i]);
        const float xi = filter_input(x[i]);
        out[i] = xi - one_pole_step(y, xi, a);
    }
    a_ = a;
    y_ = y;
}

void ug_filter_1pole::process_settled(int offset, int count) {
    // At rest the low-pass equals its input, and the high-pass, input minus state, is 0.
    const float v = low_pass_ ? y_ : 0.0f;
    float* out = out_ + offset;
    for (int i = 0; i < count; ++i) out[i] = v;
    static_countdown_ -= count;
    if (static_countdown_ <= 0) {
        set_sleep_routine();
        // ST_STOP is announced only after the constant has been written for the whole countdown.
        get_plug(PN_OUTPUT)->set_pin_state(own_clock_, ST_STOP);
    }
}
