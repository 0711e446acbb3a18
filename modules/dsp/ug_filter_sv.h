#pragma once
// "SV Filter": a two-integrator state-variable filter with low-pass,
// high-pass, band-pass and band-reject outputs. "Pitch" sets the frequency
// coefficient c (cutoff convention; the shared table "ug_filter_sv Cutoff"
// from 0 V up), "Resonance" the damping q = 2 - 2r and, through the table
// "ug_filter_sv Resonance Limit", a ceiling on c that keeps the recursion
// stable. The block routine follows what is wired and what streams. With
// its signal static the filter settles (low-pass holding the input, the
// others 0), announces ST_STOP after one static countdown and sleeps.
#include <cstdint>

#include "engine/ug_base.h"
#include "modules/dsp/filter_timer.h"

class ug_filter_sv : public ug_base {
public:
    enum pin : int {
        PN_SIGNAL = 0,
        PN_PITCH = 1,
        PN_RESONANCE = 2,
        PN_LOW_PASS = 3,
        PN_HI_PASS = 4,
        PN_BAND_PASS = 5,
        PN_BAND_REJECT = 6,
        PN_FREQ_SCALE = 7,
    };

    ug_base* create() override { return new ug_filter_sv(); }
    void declare_pins(InterfaceObjectArray& list) override;
    void open() override;
    void on_plug_state_change(uint32_t time, connector* c, int32_t state) override;
    void handle_event(ug_event* e) override;

    // r in signal units, held to 0 .. 0.9992 (NaN counts as 0).
    static float damping_from_resonance(float r);
    float resonance_limit(float r) const;
    // c for a pitch, at or below the present limit.
    float sv_cutoff_coefficient(float p) const;
    void set_output_states(uint32_t time, int32_t state);

    void process_lp(int offset, int count);
    void process_hp(int offset, int count);
    void process_lp_modulated(int offset, int count);
    void process_general(int offset, int count);
    void process_settled(int offset, int count);

    void preset_state_from_input();
    void settle_check();

    float low() const { return low_; }
    float band() const { return band_; }
    float c() const { return c_; }
    float q() const { return q_; }
    float limit() const { return limit_; }
    bool settled() const { return settled_; }
    bool low_pass_only() const { return lp_only_; }
    bool high_pass_only() const { return hp_only_; }

private:
    enum timed_call : int32_t { TC_PRESET = 0, TC_SETTLE_CHECK = 1 };
    void choose_routine();

    float band_ = 0.0f;
    float low_ = 0.0f;
    const float* limit_table_ = nullptr;
    float limit_ = 0.78f;
    int16_t freq_scale_ = 0;
    bool lp_only_ = false;
    bool hp_only_ = false;
    const float* cutoff_table_ = nullptr;
    float c_ = 0.0f;
    float q_ = 2.0f;
    float rate_ = 44100.0f;
    float* signal_ = nullptr;
    float* pitch_ = nullptr;
    float* resonance_ = nullptr;
    float* lp_ = nullptr;
    float* hp_ = nullptr;
    float* bp_ = nullptr;
    float* br_ = nullptr;
    bool settled_ = true;
    filter_timer timer_{this};
};

constexpr const char* kSvCutoffTableName = "ug_filter_sv Cutoff";
constexpr const char* kSvResonanceLimitTableName = "ug_filter_sv Resonance Limit";
// "ug_filter_sv Cutoff" entry i: 2 pi min(f_i, 0.5 fs) / fs.
double sv_cutoff_table_entry(int i, double sample_rate);
// "ug_filter_sv Resonance Limit" entry i: ((2.5e-5 i + 0.009) i + 7.8) x 0.1.
double sv_limit_table_entry(int i, double sample_rate);
