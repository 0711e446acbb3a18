/*
 * Runs a signal through four one-pole stages with feedback around them and a cubic limiter on the
 * last. A pin change reaches on_plug_state_change, which recomputes the coefficients through
 * moog_for and picks process for steady controls or process_modulated for streaming ones; both run
 * moog_step and carry the ladder s_ from block to block. Timer events go to settle_check, which
 * resets a damaged ladder and puts the filter to sleep once its output stands still. open has to
 * fetch the tables before coefficients are computed, since moog_for reads them.
 */
#include "modules/dsp/ug_filter_biquad.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "document/pin_types.h"
#include "engine/lookup_table.h"
#include "modules/dsp/denormal_flush.h"
#include "modules/dsp/filter_cutoff.h"
#include "modules/dsp/gain_curves.h"

namespace {
// Shared by the formula path and the table builder so that both give the same scale: about 4 at k
// = -1 and exactly 1 at k = 1.
constexpr float kScaleExponent = 1.386249f;

// k runs from -1 at 0 Hz to 1 at half the sample rate. At a quarter of the rate big_f is 0.5 and k
// = 1.8 - 0.4 - 1 = 0.4.
inline float moog_k(double f_clamped, double rate) {
    const float big_f = static_cast<float>(2.0 * f_clamped / rate);
    return 3.6f * big_f - 1.6f * big_f * big_f - 1.0f;
}

// The coefficients for pitch p and resonance res: the tables from 0 V up on
// the 1 V/octave path (cutoff capped at 0.5 fs), else the formula (capped
// at 0.495 fs; a negative cutoff is 0 Hz).
inline ug_filter_biquad::coefficients moog_for(const float* kp, const float* scale_table, int16_t freq_scale,
                                               float rate, float p, float res, float& scale) {
    p = filter_input(p);
    res = filter_input(res);
    float k;
    if (!volts_per_khz(freq_scale) && p >= 0.0f) {
        k = read_curve(kp, p);
        scale = read_curve(scale_table, p);
    } else {
        double f = cutoff_hz(freq_scale, p);
        // The negated test sends NaN to 0 Hz as well, which gives k = -1 and p = 0.
        if (!(f > 0.0)) f = 0.0;
        k = moog_k(std::min(f, 0.495 * rate), rate);
        scale = std::exp((1.0f - (k + 1.0f) * 0.5f) * kScaleExponent);
    }
    // With p = (k + 1) / 2 a stage passes a constant input at gain 1, since y (1 + k) = 2 p x. The
    // scale weakens the feedback as the cutoff rises: a resonance of 0.5 gives r near 2 at k = -1
    // but 0.5 at k = 1.
    return {res * scale, (k + 1.0f) * 0.5f, k};
}

// One sample of the ladder. Beyond the limiter's turning point (the sign
// of the limited value flips) the last stage gives 0 instead of folding
// over; its output is flushed of values too small to matter.
inline float moog_step(ug_filter_biquad::ladder& s, const ug_filter_biquad::coefficients& c, float in) {
    const float x = in - c.r * s.y4;
    const float y1 = c.p * (x + s.xo) - c.k * s.y1;
    const float y2 = c.p * (y1 + s.y1o) - c.k * s.y2;
    const float y3 = c.p * (y2 + s.y2o) - c.k * s.y3;
    const float u = c.p * (y3 + s.y3o) - c.k * s.y4;
    // The cubic turns 1 into 0.833, peaks near 0.943 at the square root of 2 and changes sign past
    // the square root of 6. For u = 3 it gives 3 - 4.5 = -1.5, so the sign test below returns 0.
    float y4 = u - u * u * u * 0.16666667f;
    if (std::signbit(y4) != std::signbit(u)) y4 = 0.0f;
    // The state is written back only after all four stages are computed, because each stage needs
    // the previous sample's input and output.
    s.xo = x;
    s.y1 = s.y1o = y1;
    s.y2 = s.y2o = y2;
    s.y3 = s.y3o = y3;
    y4 = flush_small(y4);
    s.y4 = y4;
    return y4;
}

// One bad value is enough to fail: the feedback would carry it through all the stages and it would
// never decay.
inline bool ladder_finite(const ug_filter_biquad::ladder& s) {
    for (float v : {s.xo, s.y1, s.y1o, s.y2, s.y2o, s.y3, s.y3o, s.y4})
        if (!std::isfinite(v)) return false;
    return true;
}

double moog_table_f(int i, double rate) { return std::min(pitch_table_hz(i), 0.5 * rate); }
}  // namespace

// Repeats moog_k in double; the two must change together, or the cutoff would jump where the pitch
// crosses 0 V.
double moog_kp_table_entry(int i, double sample_rate) {
    const double big_f = 2.0 * moog_table_f(i, sample_rate) / sample_rate;
    return 3.6 * big_f - 1.6 * big_f * big_f - 1.0;
}

double moog_scale_table_entry(int i, double sample_rate) {
    const double p = (moog_kp_table_entry(i, sample_rate) + 1.0) * 0.5;
    return std::exp((1.0 - p) * static_cast<double>(kScaleExponent));
}

// The pins are added in the order of enum pin, whose values are passed to get_plug.
void ug_filter_biquad::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(nullptr, "Signal", DR_IN, DT_FSAMPLE, "0", "", IO_VOICE_NEUTRAL, "", &signal_));
    pin_list_add(list, InterfaceObject(nullptr, "Pitch", DR_IN, DT_FSAMPLE, "5", "", IO_INPUT_MARK,
                                       "Controls the Filter's 'Cutoff'. 1 Volt per Octave or 1 Volt / kHz switchable",
                                       &pitch_));
    pin_list_add(list, InterfaceObject(nullptr, "Resonance", DR_IN, DT_FSAMPLE, "5", "", IO_INPUT_MARK,
                                       "Emphasises the Cutoff frequency", &resonance_));
    pin_list_add(list, InterfaceObject(nullptr, "Output", DR_OUT, DT_FSAMPLE, "0", "", 0, "", &out_));
    pin_list_add(list, InterfaceObject(&mode_, "Mode", DR_IN, DT_ENUM, "0", "4 Pole LP", IO_HIDDEN, "Not used at present"));
    pin_list_add(list, InterfaceObject(nullptr, "Boost/Cut", DR_IN, DT_FSAMPLE, "0", "10,-10,10,-10",
                                       IO_HIDDEN | IO_INPUT_MARK,
                                       "For Parametric Filters, +ve = boost, -ve = cut. NOT USED AT PRESENT",
                                       &boost_cut_));
    pin_list_add(list, InterfaceObject(&freq_scale_, "Freq Scale", DR_PARAMETER, DT_ENUM, "0", kFreqScaleList, 0,
                                       kFreqScaleHelp));
}

void ug_filter_biquad::open() {
    rate_ = sample_rate();
    // Filled together; "Moog LP Scale" carries the mark.
    kp_table_ = get_filter_table(this, kMoogKpTableName, rate_key(this), moog_kp_table_entry)->float_data();
    scale_table_ = get_filter_table(this, kMoogScaleTableName, rate_key(this), moog_scale_table_entry)->float_data();
    ug_base::open();
    clear_ladder();
    // Computes its coefficients for each sample, so it works before a pin change has filled r_, p_
    // and k_.
    set_block_routine(&ug_filter_biquad::process_modulated);
}

void ug_filter_biquad::clear_ladder() { s_ = ladder{}; }

void ug_filter_biquad::moog_coefficients(float p, float res) {
    const coefficients c = moog_for(kp_table_, scale_table_, freq_scale_, rate_, p, res, scale_);
    r_ = c.r;
    p_ = c.p;
    k_ = c.k;
}

void ug_filter_biquad::handle_event(ug_event* e) {
    if (filter_timer::is_timer_event(*e))
        settle_check();
    else
        ug_base::handle_event(e);
}

void ug_filter_biquad::on_plug_state_change(uint32_t time, connector* c, int32_t) {
    const UPlug* p = c->to;
    const UPlug* pitch = get_plug(PN_PITCH);
    const UPlug* resonance = get_plug(PN_RESONANCE);
    if (p == pitch || p == resonance || p == get_plug(PN_FREQ_SCALE))
        moog_coefficients(pitch->get_value(), resonance->get_value());
    if (p == get_plug(PN_SIGNAL)) get_plug(PN_OUTPUT)->set_pin_state(time, ST_RUN);
    if (pitch->get_state() == ST_RUN || resonance->get_state() == ST_RUN)
        set_block_routine(&ug_filter_biquad::process_modulated);
    else
        set_block_routine(&ug_filter_biquad::process);
    // While settled_ is false a check is already pending, as settle_check either settles or posts
    // the next one. Posting only here keeps a single chain of checks going.
    if (settled_) {
        settled_ = false;
        timer_.post(own_clock_ + 50u, 0);
    }
}

void ug_filter_biquad::settle_check() {
    if (!ladder_finite(s_)) clear_ladder();
    if (settled_) return;
    if (get_plug(PN_SIGNAL)->get_state() == ST_RUN) {
        timer_.post(own_clock_ + static_cast<uint32_t>(rate_), 0);
        return;
    }
    const int n = sub_block_size();
    const float first = out_[0];
    bool constant = true;
    // The comparison is exact, so a slow drift still counts as movement, and a NaN in the block is
    // unequal to itself and prevents sleep.
    for (int i = 1; i < n && constant; ++i) constant = out_[i] == first;
    if (constant) {
        settled_ = true;
        get_plug(PN_OUTPUT)->set_pin_state(own_clock_, ST_STOP);
        set_sleep_routine();
        return;
    }
    // Still ringing: look again after four sub-blocks, for example 256 samples later when a
    // sub-block is 64.
    timer_.post(own_clock_ + 4u * static_cast<uint32_t>(n), 0);
}

void ug_filter_biquad::process(int offset, int count) {
    const float* x = signal_ + offset;
    float* out = out_ + offset;
    const coefficients c{r_, p_, k_};
    ladder s = s_;
    for (int i = 0; i < count; ++i) out[i] = moog_step(s, c, filter_input(x[i]));
    s_ = s;
}

void ug_filter_biquad::process_modulated(int offset, int count) {
    const float* x = signal_ + offset;
    const float* p = pitch_ + offset;
    const float* res = resonance_ + offset;
    float* out = out_ + offset;
    const float* kp = kp_table_;
    const float* scale_table = scale_table_;
    const int16_t freq_scale = freq_scale_;
    const float rate = rate_;
    float scale = scale_;
    coefficients c{r_, p_, k_};
    ladder s = s_;
    for (int i = 0; i < count; ++i) {
        c = moog_for(kp, scale_table, freq_scale, rate, p[i], res[i], scale);
        out[i] = moog_step(s, c, filter_input(x[i]));
    }
    // The last sample's coefficients are kept, so the accessors and a later process see the values
    // in force at the end of the block.
    scale_ = scale;
    r_ = c.r;
    p_ = c.p;
    k_ = c.k;
    s_ = s;
}
