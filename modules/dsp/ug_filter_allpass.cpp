/*
 * Turns the phase of a signal around a cutoff while leaving the level of each frequency alone,
 * using a second-order section with two stored values. Pitch and resonance become the coefficients
 * k1 and k2, by table for pitches from 0 V up and by direct formula below. A change on a control
 * pin recomputes them once for the fixed routine; a streaming pitch selects the routine that
 * recomputes them for each sample. Both routines share the state and the coefficients, so
 * switching between them continues without a restart.
 */
#include "modules/dsp/ug_filter_allpass.h"

#include <cmath>

#include "document/pin_types.h"
#include "engine/lookup_table.h"
#include "modules/dsp/denormal_flush.h"
#include "modules/dsp/filter_cutoff.h"
#include "modules/dsp/gain_curves.h"

namespace {
constexpr double kTwoPi = static_cast<double>(kFilterTwoPi);

struct allpass_k {
    double k1, k2;
};

inline allpass_k allpass_k_for(const float* a, const float* b, int16_t freq_scale, float rate, float p, float r) {
    p = filter_input(p);
    r = filter_input(r);
    // Bandwidth factor, held between 0.5 and 4: r = 0 gives 0.5, r = 1 gives 2, and r above about
    // 2.33 stays at 4. The negated test also turns a NaN into 0.5.
    float l = 1.5f * r + 0.5f;
    if (!(l > 0.5f)) l = 0.5f;
    if (l >= 4.0f) l = 4.0f;
    double f = cutoff_hz(freq_scale, p);
    if (!(f > 0.0)) f = 0.0;
    // Cutoff as a fraction of the sample rate, at most 0.5. At d = 0, k2 would be 1 and the
    // section would ring without decay, hence the lower limit.
    double d = f / rate;
    if (!(d < 0.5)) d = 0.5;
    if (d < kAllpassMinCutoff) d = kAllpassMinCutoff;
    if (p < 0.0f) {
        // The poles have radius rr and angle 2 pi d; k1 is 2 rr cos(angle) and k2 is rr squared.
        const double rr = std::exp(-0.5 * kTwoPi * d * l);
        return {2.0 * rr * std::cos(kTwoPi * d), std::exp(-kTwoPi * d * l)};
    }
    double c = d * l;
    if (c > 1.0) c = 1.0;
    const float cf = static_cast<float>(c);
    // The same two formulas from tables: half of c gives the radius and the whole of c its square,
    // so k1 and k2 stay consistent. With d = 0.25 and l = 2, c is 0.5.
    return {static_cast<double>(read_curve(a, cf * 0.5f)) * read_curve(b, static_cast<float>(d)),
            static_cast<double>(read_curve(a, cf))};
}

// One sample; both the states and the output are flushed of values too
// small to matter.
inline float allpass_step(double& w1, double& w2, double k1, double k2, float x) {
    // Feedback and output use the same k1 * w1. Their coefficients are k1, k2 in mirrored order,
    // which keeps the gain at 1 for all frequencies; changing one side alone would break that.
    const double t = k1 * w1;
    const double w = flush_small(static_cast<double>(x) + t - k2 * w2);
    const double y = flush_small(k2 * w + w2 - t);
    // The older value has to move first, or w1 would be lost.
    w2 = w1;
    w1 = w;
    return static_cast<float>(y);
}
}  // namespace

// The step is 1/512 of a turn: entry 256 is exp(-pi), about 0.043, here and 2 cos(pi) = -2 in the
// table below.
double allpass_table_a_entry(int i, double) { return std::exp(i * kTwoPi * -0.001953125); }
double allpass_table_b_entry(int i, double) { return 2.0 * std::cos(i * kTwoPi * 0.001953125); }

void ug_filter_allpass::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(nullptr, "Signal", DR_IN, DT_FSAMPLE, "0", "", IO_VOICE_NEUTRAL, "", &signal_));
    pin_list_add(list, InterfaceObject(nullptr, "Pitch", DR_IN, DT_FSAMPLE, "5", "", IO_INPUT_MARK,
                                       "Controls the Filter's 'Cutoff'. 1 Volt per Octave", &pitch_));
    pin_list_add(list, InterfaceObject(nullptr, "Resonance", DR_IN, DT_FSAMPLE, "5", "", IO_INPUT_MARK,
                                       "Controls the rollover frequency band width", &resonance_));
    pin_list_add(list, InterfaceObject(nullptr, "Output", DR_OUT, DT_FSAMPLE, "0", "", 0, "", &out_));
    pin_list_add(list, InterfaceObject(&freq_scale_, "Freq Scale", DR_PARAMETER, DT_ENUM, "0", kFreqScaleList, 0,
                                       kFreqScaleHelp));
}

void ug_filter_allpass::open() {
    rate_ = sample_rate();
    // The entries ignore the sample rate, so the key is -1 rather than a rate key.
    table_a_ = get_filter_table(this, kAllpassTableAName, -1, allpass_table_a_entry)->float_data();
    table_b_ = get_filter_table(this, kAllpassTableBName, -1, allpass_table_b_entry)->float_data();
    ug_base::open();
    w1_ = w2_ = 0.0;
    set_block_routine(&ug_filter_allpass::process_modulated);
}

void ug_filter_allpass::allpass_coefficients(float p, float r) {
    const allpass_k k = allpass_k_for(table_a_, table_b_, freq_scale_, rate_, p, r);
    k1_ = k.k1;
    k2_ = k.k2;
}

void ug_filter_allpass::on_plug_state_change(uint32_t time, connector* c, int32_t) {
    const UPlug* p = c->to;
    const UPlug* pitch = get_plug(PN_PITCH);
    const UPlug* resonance = get_plug(PN_RESONANCE);
    // Both coefficients depend on all three pins, so a change of one recomputes the pair from the
    // current values.
    if (p == pitch || p == resonance || p == get_plug(PN_FREQ_SCALE))
        allpass_coefficients(pitch->get_value(), resonance->get_value());
    if (p == get_plug(PN_SIGNAL)) get_plug(PN_OUTPUT)->set_pin_state(time, ST_RUN);
    if (pitch->get_state() == ST_RUN)
        set_block_routine(&ug_filter_allpass::process_modulated);
    else
        set_block_routine(&ug_filter_allpass::process);
}

void ug_filter_allpass::process(int offset, int count) {
    const float* x = signal_ + offset;
    float* out = out_ + offset;
    const double k1 = k1_, k2 = k2_;
    double w1 = w1_, w2 = w2_;
    for (int i = 0; i < count; ++i) out[i] = allpass_step(w1, w2, k1, k2, filter_input(x[i]));
    w1_ = w1;
    w2_ = w2;
}

void ug_filter_allpass::process_modulated(int offset, int count) {
    const float* x = signal_ + offset;
    const float* p = pitch_ + offset;
    const float* r = resonance_ + offset;
    float* out = out_ + offset;
    const float* a = table_a_;
    const float* b = table_b_;
    const int16_t scale = freq_scale_;
    const float rate = rate_;
    // Starting from the stored pair leaves it unchanged when count is 0.
    allpass_k k{k1_, k2_};
    double w1 = w1_, w2 = w2_;
    for (int i = 0; i < count; ++i) {
        k = allpass_k_for(a, b, scale, rate, p[i], r[i]);
        out[i] = allpass_step(w1, w2, k.k1, k.k2, filter_input(x[i]));
    }
    k1_ = k.k1;
    k2_ = k.k2;
    w1_ = w1;
    w2_ = w2;
}
