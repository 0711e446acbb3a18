#pragma once
// "Parametric EQ": one peaking section (the audio-EQ cookbook's, bandwidth
// form) that boosts or cuts a band around the centre frequency ("Pitch",
// cutoff convention): "Resonance" is the bandwidth in octaves (1 V each),
// "Boost/Cut" the gain (10 dB per volt). The coefficients are computed in
// double.
//
// The section and its history are kept in double: in single precision it
// settled away from its input (a DC gain up to 0.7% off) or kept cycling,
// so it could not settle without a click. The centre frequency is held
// between 1 Hz and 0.495 fs, the bandwidth between 0 and 20 octaves and the
// gain between -10 and +10 V, so every coefficient stays finite.
//
// With its signal static the filter settles once the section has converged
// on the input (the last two outputs together within 1.5e-6 of it); it then
// holds the input, announces ST_STOP after one static countdown and sleeps.
#include <cstdint>

#include "engine/ug_base.h"
#include "modules/dsp/filter_timer.h"

class ug_filter_eq_parametric : public ug_base {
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

    // The section's coefficients divided by a0.
    struct coefficients {
        double b0, b1, b2, a1, a2;
    };
    struct history {
        double x1, x2, y1, y2;
    };

    ug_base* create() override { return new ug_filter_eq_parametric(); }
    void declare_pins(InterfaceObjectArray& list) override;
    void open() override;
    void on_plug_state_change(uint32_t time, connector* c, int32_t state) override;
    void handle_event(ug_event* e) override;

    void peaking_eq_coefficients(float p, float r, float b);

    void process(int offset, int count);
    void process_modulated(int offset, int count);
    void process_settled(int offset, int count);
    void settle_check();

    const coefficients& section() const { return k_; }
    const history& state() const { return h_; }
    float held_value() const { return held_; }
    bool settled() const { return settled_; }
    // Overwrites the newest output of the history (tests: a damaged section).
    void set_last_output(double v) { h_.y1 = v; }

private:
    int16_t mode_ = 0;
    int16_t freq_scale_ = 0;
    history h_{};
    float held_ = 0.0f;
    coefficients k_{1.0, 0.0, 0.0, 0.0, 0.0};
    float rate_ = 44100.0f;
    float* signal_ = nullptr;
    float* pitch_ = nullptr;
    float* resonance_ = nullptr;
    float* out_ = nullptr;
    float* boost_cut_ = nullptr;
    bool settled_ = false;
    filter_timer timer_{this};
};

constexpr double kEqMinCentreHz = 1.0;
constexpr double kEqMaxOctaves = 20.0;
constexpr double kEqSettleThreshold = 1.5e-6;

// The coefficients for centre pitch p, resonance r and boost b (signal
// units) at that rate and "Freq Scale".
ug_filter_eq_parametric::coefficients peaking_eq_for(int16_t freq_scale, double rate, float p, float r, float b);
