#pragma once
// "Pan": places "Input" between "Left Out" and "Right Out" by a fade law
// (-5 V all left, +5 V all right) and scales it by a decibel "Volume".
// Streams while the position or volume streams (gains per sample) or the
// input streams (fixed gains); otherwise, and for a static zero input or
// volume, the output is static for one static countdown, then it sleeps.
#include <cstdint>

#include "engine/ug_base.h"

class ug_pan : public ug_base {
public:
    enum fade_law : int16_t {
        FL_EQUAL_INTENSITY = 0,  // linear: 0.5 each at the centre
        FL_EQUAL_POWER = 1,      // quarter sine
        FL_SQR_ROOT = 2,
    };
    enum pin : int {
        PN_INPUT = 0,
        PN_PAN = 1,
        PN_LEFT_OUT = 2,
        PN_RIGHT_OUT = 3,
        PN_VOLUME = 4,
        PN_FADE_LAW = 5,
    };

    ug_base* create() override { return new ug_pan(); }
    void declare_pins(InterfaceObjectArray& list) override;
    void open() override;
    void on_plug_state_change(uint32_t time, connector* c, int32_t state) override;
    // True when pin 0 is reached by a voice signal and so is pin 1 or pin 4.
    bool voice_signal_test() override;

    void process_fixed_gains(int offset, int count);
    void process_static(int offset, int count);
    void process_modulated(int offset, int count);
    void process_modulated_linear(int offset, int count);

    // From a position u (-0.5 .. 0.5, signal units): a = 0.5 - u clamped to
    // 0..1 (NaN counts as the centre) goes to the first gain, 1 - a to the
    // second, linearly for law 0, through the law curve otherwise.
    void gains_from_position(float u);
    // The "db Curve" read at v up to 10 V, 10^(5v - 5) above; NaN counts as 0.
    float pan_volume_gain(float v) const;
    float left_gain() const { return left_gain_; }
    float right_gain() const { return right_gain_; }
    int16_t law() const { return fade_law_; }
    const float* law_curve() const { return law_curve_; }

protected:
    void select_law_curve();

    int16_t fade_law_ = FL_EQUAL_POWER;
    const float* law_curve_ = nullptr;
    const float* sin_table_ = nullptr;
    const float* sqrt_table_ = nullptr;
    const float* db_table_ = nullptr;
    float left_gain_ = 0.0f;
    float right_gain_ = 0.0f;
    float* input_ = nullptr;
    float* pan_ = nullptr;
    float* left_out_ = nullptr;
    float* right_out_ = nullptr;
    float* volume_ = nullptr;
};
