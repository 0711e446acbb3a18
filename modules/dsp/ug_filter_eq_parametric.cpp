/*
 * Boosts or cuts one band with a single second-order section computed in double.
 * on_plug_state_change refreshes the coefficients k_ and selects process or process_modulated,
 * which share the history h_. settle_check, run from open, from timer events and after a change
 * while settled, compares the last outputs with a static input; on a match it hands over to
 * process_settled, which holds that value for a countdown and then sleeps. This relies on the
 * section having a gain of 1 for a constant input at any boost.
 */
#include "modules/dsp/ug_filter_eq_parametric.h"

#include <algorithm>
#include <cmath>

#include "document/pin_types.h"
#include "modules/dsp/denormal_flush.h"
#include "modules/dsp/filter_cutoff.h"

namespace {
constexpr double kHalfLn2 = 0.34657359027997264;

// NaN fails both comparisons and comes back unchanged, so the range holds for real numbers only.
inline double held_between(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }

// One sample; the output (the newest history value) is flushed of values
// too small to matter.
inline float eq_step(ug_filter_eq_parametric::history& h, const ug_filter_eq_parametric::coefficients& k, float in) {
    const double x = in;
    // The flushed value is what enters the history, so a decaying tail really reaches zero instead
    // of lingering as tiny numbers.
    const double y = flush_small(k.b0 * x + k.b1 * h.x1 + k.b2 * h.x2 - k.a1 * h.y1 - k.a2 * h.y2);
    // The older slots are filled first; the other order would overwrite x1 and y1 before they were
    // moved.
    h.x2 = h.x1;
    h.x1 = x;
    h.y2 = h.y1;
    h.y1 = y;
    return static_cast<float>(y);
}

bool finite(const ug_filter_eq_parametric::history& h) {
    return std::isfinite(h.x1) && std::isfinite(h.x2) && std::isfinite(h.y1) && std::isfinite(h.y2);
}
}  // namespace

ug_filter_eq_parametric::coefficients peaking_eq_for(int16_t freq_scale, double rate, float p, float r, float b) {
    // A signal value of 0.1 is 1 V, so r = 0.1 asks for one octave.
    const double bw = held_between(10.0 * static_cast<double>(filter_input(r)), 0.0, kEqMaxOctaves);
    // Both ends keep sin(w) above zero, which the division by s below needs.
    const double f = held_between(cutoff_hz(freq_scale, filter_input(p)), kEqMinCentreHz, 0.495 * rate);
    // This is the square root of the gain at the centre, because the section multiplies by it
    // above and divides by it below. For b = 0.1 it is 10^0.25 = 1.778, and 1.778 squared is 3.16,
    // or 10 dB.
    const double gain = std::pow(10.0, 100.0 * held_between(filter_input(b), -1.0, 1.0) * 0.025);
    const double w = static_cast<double>(kFilterTwoPi) * f / rate;
    const double s = std::sin(w);
    // A bandwidth of 0 makes alpha 0; numerator and denominator are then equal and the signal
    // passes unchanged.
    const double alpha = s * std::sinh(kHalfLn2 * bw * w / s);
    const double b1 = -2.0 * std::cos(w);
    const double a0 = 1.0 + alpha / gain;
    // The b terms and the terms 1, a1 and a2 have the same sum, (2 - 2 cos w) / a0, so a constant
    // input comes out at its own level.
    return {(1.0 + alpha * gain) / a0, b1 / a0, (1.0 - alpha * gain) / a0, b1 / a0, (1.0 - alpha / gain) / a0};
}

void ug_filter_eq_parametric::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(nullptr, "Signal", DR_IN, DT_FSAMPLE, "0", "", IO_VOICE_NEUTRAL, "", &signal_));
    pin_list_add(list, InterfaceObject(nullptr, "Pitch", DR_IN, DT_FSAMPLE, "5", "", IO_INPUT_MARK,
                                       "Controls the Filter's 'Cutoff'. 1 Volt per Octave or 1 Volt / kHz switchable",
                                       &pitch_));
    pin_list_add(list, InterfaceObject(nullptr, "Resonance", DR_IN, DT_FSAMPLE, "5", "", IO_INPUT_MARK,
                                       "Emphasises the Cutoff frequency", &resonance_));
    pin_list_add(list, InterfaceObject(nullptr, "Output", DR_OUT, DT_FSAMPLE, "0", "", 0, "", &out_));
    pin_list_add(list, InterfaceObject(&mode_, "Mode", DR_IN, DT_ENUM, "0", "4 Pole LP", 0, "Not used at present"));
    pin_list_add(list, InterfaceObject(nullptr, "Boost/Cut", DR_IN, DT_FSAMPLE, "0", "10,-10,10,-10", IO_INPUT_MARK,
                                       "For Parametric Filters, +ve = boost, -ve = cut. NOT USED AT PRESENT",
                                       &boost_cut_));
    pin_list_add(list, InterfaceObject(&freq_scale_, "Freq Scale", DR_PARAMETER, DT_ENUM, "0", kFreqScaleList, 0,
                                       kFreqScaleHelp));
}

void ug_filter_eq_parametric::open() {
    rate_ = sample_rate();
    ug_base::open();
    set_block_routine(&ug_filter_eq_parametric::process_modulated);
    // The history must be reset and the routine chosen before settle_check, which may find a
    // static input of 0 already converged and install process_settled instead.
    h_ = history{};
    held_ = 0.0f;
    settle_check();
}

void ug_filter_eq_parametric::peaking_eq_coefficients(float p, float r, float b) {
    k_ = peaking_eq_for(freq_scale_, rate_, p, r, b);
}

void ug_filter_eq_parametric::handle_event(ug_event* e) {
    if (filter_timer::is_timer_event(*e))
        settle_check();
    else
        ug_base::handle_event(e);
}

void ug_filter_eq_parametric::on_plug_state_change(uint32_t time, connector* c, int32_t) {
    const UPlug* p = c->to;
    const UPlug* pitch = get_plug(PN_PITCH);
    const UPlug* signal = get_plug(PN_SIGNAL);
    if (p == pitch || p == get_plug(PN_RESONANCE) || p == get_plug(PN_BOOST_CUT) || p == get_plug(PN_FREQ_SCALE))
        peaking_eq_coefficients(pitch->get_value(), get_plug(PN_RESONANCE)->get_value(),
                                get_plug(PN_BOOST_CUT)->get_value());
    if (p == signal) get_plug(PN_OUTPUT)->set_pin_state(time, ST_RUN);
    if (pitch->get_state() == ST_RUN)
        set_block_routine(&ug_filter_eq_parametric::process_modulated);
    else
        set_block_routine(&ug_filter_eq_parametric::process);
    if (settled_) {
        // Cleared before the check, which returns early while settled_ is true. The routine above
        // is also set first, so that process_settled can replace it.
        settled_ = false;
        // A new signal gets a second to ring; any other change finds the
        // section at rest on its static input and settles again at once.
        if (p == signal)
            timer_.post(own_clock_ + static_cast<uint32_t>(rate_), 0);
        else
            settle_check();
    }
}

void ug_filter_eq_parametric::settle_check() {
    if (!finite(h_) || !std::isfinite(held_)) {
        h_ = history{};
        held_ = 0.0f;
    }
    if (settled_) return;
    const UPlug* s = get_plug(PN_SIGNAL);
    if (s->get_state() != ST_RUN) {
        const float x = filter_input(s->get_value());
        const double xd = x;
        // Two outputs are tested because a ringing section can pass through the input value at a
        // single sample. Errors of 5e-7 each add up to 1e-6 and settle; 1e-6 each add up to 2e-6
        // and do not.
        if (std::fabs(h_.y1 - xd) + std::fabs(h_.y2 - xd) < kEqSettleThreshold) {
            held_ = x;
            h_ = {xd, xd, xd, xd};  // at rest on the input: waking continues from here
            settled_ = true;
            reset_static_countdown();
            set_block_routine(&ug_filter_eq_parametric::process_settled);
            return;
        }
    }
    // Reached while the signal streams or the section still rings; the next look comes about a
    // second later.
    timer_.post(own_clock_ + static_cast<uint32_t>(rate_), 0);
}

void ug_filter_eq_parametric::process(int offset, int count) {
    const float* x = signal_ + offset;
    float* out = out_ + offset;
    const coefficients k = k_;
    history h = h_;
    for (int i = 0; i < count; ++i) out[i] = eq_step(h, k, filter_input(x[i]));
    h_ = h;
}

void ug_filter_eq_parametric::process_modulated(int offset, int count) {
    const float* x = signal_ + offset;
    const float* p = pitch_ + offset;
    const float* r = resonance_ + offset;
    const float* b = boost_cut_ + offset;
    float* out = out_ + offset;
    const int16_t scale = freq_scale_;
    const double rate = rate_;
    coefficients k = k_;
    history h = h_;
    for (int i = 0; i < count; ++i) {
        // Evaluates pow, sin, sinh and cos for each sample, which makes this routine far costlier
        // than process.
        k = peaking_eq_for(scale, rate, p[i], r[i], b[i]);
        out[i] = eq_step(h, k, filter_input(x[i]));
    }
    k_ = k;
    h_ = h;
}

void ug_filter_eq_parametric::process_settled(int offset, int count) {
    float* out = out_ + offset;
    for (int i = 0; i < count; ++i) out[i] = held_;
    // The countdown lets the held value fill the output buffer before sleep. Starting from 200
    // with blocks of 64 it runs 136, 72, 8, -56, so the fourth block ends it.
    static_countdown_ -= count;
    if (static_countdown_ <= 0) {
        set_sleep_routine();
        get_plug(PN_OUTPUT)->set_pin_state(own_clock_, ST_STOP);
    }
}
