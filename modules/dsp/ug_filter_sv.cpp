/*
 * Derives low-pass, high-pass, band-pass and band-reject outputs from two running values, low_ and
 * band_. on_plug_state_change turns resonance into the damping q_ and the ceiling limit_, turns
 * pitch into the coefficient c_, and lets choose_routine pick the cheapest routine that covers the
 * connected outputs and streaming controls. The routines all continue from the same low_ and
 * band_, so they can be swapped between blocks. Timer events either preset low_ from a static
 * input or run settle_check, which switches to process_settled once the filter is at rest.
 */
#include "modules/dsp/ug_filter_sv.h"

#include <algorithm>
#include <cmath>

#include "document/pin_types.h"
#include "engine/lookup_table.h"
#include "modules/dsp/denormal_flush.h"
#include "modules/dsp/filter_cutoff.h"
#include "modules/dsp/gain_curves.h"

namespace {
// Keeps the damping at 0.0016 or more, so ringing always dies away, and keeps the table index at
// 511, since 512 x 0.9992 = 511.59.
constexpr float kMaxResonance = 0.9992f;
// Keeps c above zero so that the state still moves towards the input; at 44100 Hz it corresponds
// to a cutoff of about 0.07 Hz.
constexpr float kMinCoefficient = 1e-5f;

// Resonance held to 0 .. 0.9992 in floating point before it indexes the
// limit table (NaN counts as 0).
inline float held_resonance(float r) {
    r = filter_input(r);
    if (!(r > 0.0f)) return 0.0f;
    return r < kMaxResonance ? r : kMaxResonance;
}

// The limit-table entry floor(512 r) of a held resonance: 0 .. 511.
inline float limit_of(const float* limits, float held) { return limits[static_cast<int32_t>(512.0f * held)]; }

// c for pitch p: the table from 0 V up on the 1 V/octave path (the index
// a floor: the position is never negative there), else 2 pi f / fs with a
// floor of 1e-5; then at most the limit.
inline float cutoff_of(const float* table, int16_t freq_scale, float rate, float p, float limit) {
    p = filter_input(p);
    float c;
    if (!volts_per_khz(freq_scale) && p >= 0.0f) {
        c = read_curve(table, p);
    } else {
        c = static_cast<float>(static_cast<double>(kFilterTwoPi) * cutoff_hz(freq_scale, p) / rate);
        // Written as a negation so that NaN also ends up at the floor.
        if (!(c >= kMinCoefficient)) c = kMinCoefficient;
    }
    // At zero resonance the limit is 0.78, so the cutoff stops rising at about 0.124 of the sample
    // rate, near 5.5 kHz at 44100 Hz.
    return c < limit ? c : limit;
}

// One sample, in this order; band is flushed of values too small to matter.
inline float sv_step(float& low, float& band, float c, float q, float x) {
    // low takes the old band, high takes the new low with the old band, and band takes the new
    // high; reordering changes the response and the stability range. At rest low equals x while
    // band and high are 0.
    low = low + c * band;
    const float high = x - q * band - low;
    band = flush_small(band + c * high);
    return high;
}
}  // namespace

// Tops out at pi at half the sample rate, well above the stable range, so a value read from this
// table must still pass through the limit in cutoff_of.
double sv_cutoff_table_entry(int i, double sample_rate) {
    return static_cast<double>(kFilterTwoPi) * std::min(pitch_table_hz(i), 0.5 * sample_rate) / sample_rate;
}

// The recursion in sv_step is stable only while c * c + 2 q c stays below 4. At q = 2 that means c
// below 0.828 and entry 0 gives 0.78; at q = 1 it means c below 1.236 and entry 256 gives 1.174.
// The sample rate plays no part.
double sv_limit_table_entry(int i, double) { return ((2.5e-5 * i + 0.009) * i + 7.8) * 0.1; }

void ug_filter_sv::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(nullptr, "Signal", DR_IN, DT_FSAMPLE, "0", "", IO_VOICE_NEUTRAL, "", &signal_));
    pin_list_add(list, InterfaceObject(nullptr, "Pitch", DR_IN, DT_FSAMPLE, "5", "", IO_INPUT_MARK,
                                       "Controls the Filter's 'Cutoff'. 1 Volt per Octave", &pitch_));
    pin_list_add(list, InterfaceObject(nullptr, "Resonance", DR_IN, DT_FSAMPLE, "5", "", IO_INPUT_MARK,
                                       "Emphasises the Cutoff frequency", &resonance_));
    // The four outputs must stay next to each other, because set_output_states loops from the
    // low-pass pin to the band-reject pin.
    pin_list_add(list, InterfaceObject(nullptr, "Low Pass", DR_OUT, DT_FSAMPLE, "0", "", 0, "", &lp_));
    pin_list_add(list, InterfaceObject(nullptr, "Hi Pass", DR_OUT, DT_FSAMPLE, "0", "", 0, "", &hp_));
    pin_list_add(list, InterfaceObject(nullptr, "Band Pass", DR_OUT, DT_FSAMPLE, "0", "", 0, "", &bp_));
    pin_list_add(list, InterfaceObject(nullptr, "Band Reject", DR_OUT, DT_FSAMPLE, "0", "", 0, "", &br_));
    pin_list_add(list, InterfaceObject(&freq_scale_, "Freq Scale", DR_PARAMETER, DT_ENUM, "0", kFreqScaleList, 0,
                                       kFreqScaleHelp));
}

// Resonance 0 gives 2, 0.5 gives 1 and the held maximum gives 0.0016. process_general repeats this
// formula inline and must match it.
float ug_filter_sv::damping_from_resonance(float r) { return 2.0f - 2.0f * held_resonance(r); }

float ug_filter_sv::resonance_limit(float r) const { return limit_of(limit_table_, held_resonance(r)); }

// Uses the stored limit_, so limit_ has to be updated first when the resonance changes.
float ug_filter_sv::sv_cutoff_coefficient(float p) const {
    return cutoff_of(cutoff_table_, freq_scale_, rate_, p, limit_);
}

void ug_filter_sv::set_output_states(uint32_t time, int32_t state) {
    for (int p = PN_LOW_PASS; p <= PN_BAND_REJECT; ++p) get_plug(p)->set_pin_state(time, state);
}

void ug_filter_sv::open() {
    timer_.post(own_clock(), TC_PRESET);
    rate_ = sample_rate();
    cutoff_table_ = get_filter_table(this, kSvCutoffTableName, rate_key(this), sv_cutoff_table_entry)->float_data();
    // The entries do not depend on the sample rate, hence the fixed key -1 in place of rate_key.
    limit_table_ = get_filter_table(this, kSvResonanceLimitTableName, -1, sv_limit_table_entry)->float_data();
    ug_base::open();
    set_block_routine(&ug_filter_sv::process_general);
    lp_only_ = hp_only_ = false;
    // The shortcuts apply only if neither band output is connected, as their routines write a
    // single output. With nothing connected both flags are true, and choose_routine tests lp_only_
    // first.
    if (!get_plug(PN_BAND_PASS)->is_connected() && !get_plug(PN_BAND_REJECT)->is_connected()) {
        lp_only_ = !get_plug(PN_HI_PASS)->is_connected();
        hp_only_ = !get_plug(PN_LOW_PASS)->is_connected();
    }
}

void ug_filter_sv::handle_event(ug_event* e) {
    if (!filter_timer::is_timer_event(*e)) {
        ug_base::handle_event(e);
        return;
    }
    if (e->parm1 == TC_PRESET)
        preset_state_from_input();
    else
        settle_check();
}

void ug_filter_sv::choose_routine() {
    const bool pitch_streams = get_plug(PN_PITCH)->get_state() == ST_RUN;
    // A streaming resonance changes q and the limit at each sample, which only process_general
    // handles.
    if (get_plug(PN_RESONANCE)->get_state() == ST_RUN)
        set_block_routine(&ug_filter_sv::process_general);
    else if (lp_only_)
        set_block_routine(pitch_streams ? &ug_filter_sv::process_lp_modulated : &ug_filter_sv::process_lp);
    else if (hp_only_ && !pitch_streams)
        set_block_routine(&ug_filter_sv::process_hp);
    else
        set_block_routine(&ug_filter_sv::process_general);
}

void ug_filter_sv::on_plug_state_change(uint32_t time, connector* c, int32_t) {
    const UPlug* p = c->to;
    const UPlug* pitch = get_plug(PN_PITCH);
    if (p == get_plug(PN_RESONANCE)) {
        const float r = p->get_value();
        // Damping and limit are refreshed before the coefficient, which is capped by the new
        // limit.
        q_ = damping_from_resonance(r);
        limit_ = resonance_limit(r);
        // From the present pitch: the coefficient follows the new limit up
        // as well as down.
        c_ = sv_cutoff_coefficient(pitch->get_value());
    }
    if (p == pitch || p == get_plug(PN_FREQ_SCALE)) c_ = sv_cutoff_coefficient(pitch->get_value());
    if (p == get_plug(PN_SIGNAL)) set_output_states(time, ST_RUN);
    // The routine is chosen before the settle check, which may replace it with process_settled;
    // the other order would undo that.
    choose_routine();
    if (settled_) {
        settled_ = false;
        settle_check();
    }
}

void ug_filter_sv::preset_state_from_input() {
    const UPlug* s = get_plug(PN_SIGNAL);
    // Starting low_ at a static input puts the filter at its rest point at once, instead of
    // letting the output climb from 0 to that level.
    if (s->get_state() != ST_RUN) low_ = filter_input(s->get_value());
}

void ug_filter_sv::settle_check() {
    if (!std::isfinite(low_)) low_ = 0.0f;
    if (!std::isfinite(band_)) band_ = 0.0f;
    if (settled_) return;
    const UPlug* s = get_plug(PN_SIGNAL);
    if (s->get_state() != ST_RUN) {
        const float x = filter_input(s->get_value());
        // Looks two samples ahead without touching the state. One step is not enough: with band_
        // at 0 low stays put even when the input differs. For c = 0.1, low 0 and x = 1, l1 is 0
        // but l2 is 0.01.
        const float l1 = low_ + c_ * band_;
        const float h = x - q_ * band_ - l1;
        const float b1 = flush_small(band_ + c_ * h);
        const float l2 = l1 + c_ * b1;
        // The first test catches a state that rounding has frozen: floats near 0.5 lie about 6e-8
        // apart, so a step of 1e-8 is lost. The second accepts a state close enough to the input.
        if (low_ == l2 || std::fabs(low_ - x) + std::fabs(band_) < 1e-6f) {
            // Snapping to the exact rest point lets the filter resume from here without a jump
            // when it wakes.
            low_ = x;
            band_ = 0.0f;
            settled_ = true;
            reset_static_countdown();
            set_block_routine(&ug_filter_sv::process_settled);
            return;
        }
    }
    // Not at rest or still fed by a stream: check again in about a second.
    timer_.post(own_clock_ + static_cast<uint32_t>(rate_), TC_SETTLE_CHECK);
}

void ug_filter_sv::process_lp(int offset, int count) {
    const float* x = signal_ + offset;
    float* lp = lp_ + offset;
    const float c = c_, q = q_;
    float low = low_, band = band_;
    for (int i = 0; i < count; ++i) {
        sv_step(low, band, c, q, filter_input(x[i]));
        lp[i] = low;
    }
    low_ = low;
    band_ = band;
}

void ug_filter_sv::process_hp(int offset, int count) {
    const float* x = signal_ + offset;
    float* hp = hp_ + offset;
    const float c = c_, q = q_;
    float low = low_, band = band_;
    for (int i = 0; i < count; ++i) hp[i] = sv_step(low, band, c, q, filter_input(x[i]));
    low_ = low;
    band_ = band;
}

void ug_filter_sv::process_lp_modulated(int offset, int count) {
    const float* x = signal_ + offset;
    const float* p = pitch_ + offset;
    float* lp = lp_ + offset;
    const float* table = cutoff_table_;
    const int16_t scale = freq_scale_;
    const float rate = rate_, limit = limit_, q = q_;
    float low = low_, band = band_, c = c_;
    for (int i = 0; i < count; ++i) {
        // Only the coefficient follows the pitch here; q and the limit hold for the block, since
        // choose_routine uses this routine only while the resonance is not streaming.
        c = cutoff_of(table, scale, rate, p[i], limit);
        sv_step(low, band, c, q, filter_input(x[i]));
        lp[i] = low;
    }
    c_ = c;
    low_ = low;
    band_ = band;
}

void ug_filter_sv::process_general(int offset, int count) {
    const float* x = signal_ + offset;
    const float* p = pitch_ + offset;
    const float* r = resonance_ + offset;
    float* lp = lp_ + offset;
    float* hp = hp_ + offset;
    float* bp = bp_ + offset;
    float* br = br_ + offset;
    const float* table = cutoff_table_;
    const float* limits = limit_table_;
    const int16_t scale = freq_scale_;
    const float rate = rate_;
    float low = low_, band = band_, c = c_, q = q_, limit = limit_;
    for (int i = 0; i < count; ++i) {
        const float held = held_resonance(r[i]);
        q = 2.0f - 2.0f * held;
        limit = limit_of(limits, held);
        c = cutoff_of(table, scale, rate, p[i], limit);
        const float high = sv_step(low, band, c, q, filter_input(x[i]));
        lp[i] = low;
        hp[i] = high;
        bp[i] = band;
        // Equals the input minus q times the previous band value, so what is removed is the band
        // around the cutoff.
        br[i] = high + low;
    }
    // Storing the last coefficients lets settle_check and the other routines go on from the values
    // in force at the end of the block.
    c_ = c;
    q_ = q;
    limit_ = limit;
    low_ = low;
    band_ = band;
}

void ug_filter_sv::process_settled(int offset, int count) {
    for (int i = 0; i < count; ++i) {
        // settle_check has set low_ to the static input, so the low-pass output holds that level.
        lp_[offset + i] = low_;
        hp_[offset + i] = 0.0f;
        bp_[offset + i] = 0.0f;
        br_[offset + i] = 0.0f;
    }
    static_countdown_ -= count;
    if (static_countdown_ <= 0) {
        set_sleep_routine();
        set_output_states(own_clock_ + static_cast<uint32_t>(count), ST_STOP);
    }
}
