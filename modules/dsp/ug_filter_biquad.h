#pragma once
// "Moog Filter" (and the retired "Filter2 obsolete" and "Filter obs" that
// old patches name): a four-pole low-pass ladder with resonance feedback
// and a cubic soft limiter on the last stage. "Pitch" follows the cutoff
// convention (the shared tables "Moog LP kp" and "Moog LP Scale" from 0 V
// up); "Mode" and "Boost/Cut" are declared for old patches and not read.
// The filter settles when a whole output block is exactly constant with
// its signal static, announces ST_STOP and sleeps at once; a check finding
// a non-finite ladder clears it.
#include <cstdint>

#include "engine/ug_base.h"
#include "modules/dsp/filter_timer.h"

class ug_filter_biquad : public ug_base {
public:
    enum pin : int {
        PN_SIGNAL = 0,
        PN_PITCH = 1,
        PN_RESONANCE = 2,
        PN_OUTPUT = 3,
        PN_MODE = 4,
        PN_BOOST_CUT = 5,
        PN_FREQ_SCALE = 6,
    };

    ug_base* create() override { return new ug_filter_biquad(); }
    void declare_pins(InterfaceObjectArray& list) override;
    void open() override;
    void on_plug_state_change(uint32_t time, connector* c, int32_t state) override;
    void handle_event(ug_event* e) override;

    // P, k, scale and r from pitch p and resonance res (signal units).
    void moog_coefficients(float p, float res);

    void process(int offset, int count);
    void process_modulated(int offset, int count);
    void settle_check();

    float output_state() const { return s_.y4; }
    float p_coefficient() const { return p_; }
    float k_coefficient() const { return k_; }
    float feedback() const { return r_; }
    bool settled() const { return settled_; }
    // Overwrites the first stage (tests: a damaged ladder).
    void set_first_stage(float v) { s_.y1 = v; }

    // The state of the ladder between samples.
    struct ladder {
        float xo, y1, y1o, y2, y2o, y3, y3o, y4;
    };
    struct coefficients {
        float r, p, k;
    };

private:
    void clear_ladder();

    int16_t mode_ = 0;
    int16_t freq_scale_ = 0;
    float r_ = 0.0f;
    ladder s_{};  // xo, y1, y1o, y2, y2o, y3, y3o, y4
    float p_ = 0.0f;
    float k_ = 0.0f;
    float scale_ = 1.0f;
    float rate_ = 44100.0f;
    const float* scale_table_ = nullptr;
    const float* kp_table_ = nullptr;
    float* signal_ = nullptr;
    float* pitch_ = nullptr;
    float* resonance_ = nullptr;
    float* out_ = nullptr;
    float* boost_cut_ = nullptr;
    bool settled_ = true;
    filter_timer timer_{this};
};

constexpr const char* kMoogScaleTableName = "Moog LP Scale";
constexpr const char* kMoogKpTableName = "Moog LP kp";
// Entry i, with F = 2 min(f_i, 0.5 fs) / fs: "Moog LP kp" k = 3.6 F - 1.6
// F^2 - 1; "Moog LP Scale" exp((1 - (k + 1) / 2) x 1.386249).
double moog_kp_table_entry(int i, double sample_rate);
double moog_scale_table_entry(int i, double sample_rate);
