#pragma once
// "All Pass": a second-order all-pass section, numerator K2 - K1 z^-1 +
// z^-2 over 1 - K1 z^-1 + K2 z^-2, whose phase turns around the cutoff
// ("Pitch", cutoff convention) over a band set by "Resonance". The
// coefficients come from the shared tables "ug_filter_allpass A" and "B"
// from 0 V up, else from the formula. It never sleeps.
//
// The states are held in double: in single precision a low cutoff lost the
// signal's low frequencies (a DC input came out 1% low at 13.75 Hz). The
// cutoff is held at 5e-5 x fs or above: at 0 Hz the section's poles meet on
// the unit circle and any offset grew without bound.
#include <cstdint>

#include "engine/ug_base.h"

class ug_filter_allpass : public ug_base {
public:
    enum pin : int {
        PN_SIGNAL = 0,
        PN_PITCH = 1,
        PN_RESONANCE = 2,
        PN_OUTPUT = 3,
        PN_FREQ_SCALE = 4,
    };

    ug_base* create() override { return new ug_filter_allpass(); }
    void declare_pins(InterfaceObjectArray& list) override;
    void open() override;
    void on_plug_state_change(uint32_t time, connector* c, int32_t state) override;

    // K1 and K2 from pitch p and resonance r (signal units).
    void allpass_coefficients(float p, float r);

    void process(int offset, int count);
    void process_modulated(int offset, int count);

    double k1() const { return k1_; }
    double k2() const { return k2_; }

private:
    double w1_ = 0.0;
    double w2_ = 0.0;
    double k1_ = 0.0;
    double k2_ = 0.0;
    int16_t freq_scale_ = 0;
    float rate_ = 44100.0f;
    const float* table_a_ = nullptr;
    const float* table_b_ = nullptr;
    float* signal_ = nullptr;
    float* pitch_ = nullptr;
    float* resonance_ = nullptr;
    float* out_ = nullptr;
};

constexpr const char* kAllpassTableAName = "ug_filter_allpass A";
constexpr const char* kAllpassTableBName = "ug_filter_allpass B";
// The lowest cutoff, as a fraction of the sample rate.
constexpr double kAllpassMinCutoff = 5e-5;
// A[i] = exp(-2 pi i / 512), B[i] = 2 cos(2 pi i / 512).
double allpass_table_a_entry(int i, double sample_rate);
double allpass_table_b_entry(int i, double sample_rate);
