#pragma once
// Modules with two audio inputs and one audio output. The block routine
// follows the input states: both streaming, one of them static (its value
// read once per call), or both static (the output computed once, written
// for one static countdown, then sleep). With the zero-decides rule a static
// input at exactly 0 makes the output a static 0 whatever the other does.
#include <cstdint>

#include "engine/ug_base.h"

class ug_math_base : public ug_base {
public:
    void declare_pins(InterfaceObjectArray& list) override;
    void on_plug_state_change(uint32_t time, connector* c, int32_t state) override;
    // True only when both inputs are reached by a voice signal.
    bool voice_signal_test() override;

    virtual void process_streaming(int offset, int count) {}
    virtual void process_input2_constant(int offset, int count) {}
    virtual void process_input1_constant(int offset, int count) {}

    void compute_static(int offset, int count);
    void process_static(int offset, int count);

    bool zero_decides() const { return zero_decides_; }
    float held_value() const { return held_value_; }

protected:
    // The help text of "Input 1" and the flags of both inputs.
    virtual const char* input1_help() const { return ""; }
    virtual uint32_t input1_flags() const { return IO_VOICE_NEUTRAL; }
    virtual uint32_t input2_flags() const { return IO_INPUT_MARK; }

    float* in1_ = nullptr;
    float* in2_ = nullptr;
    float* out_ = nullptr;
    bool zero_decides_ = false;
    float held_value_ = 0.0f;
};

// "Multiply": x1 x x2 x 10 (V1 x V2 in volts).
class ug_math_mult : public ug_math_base {
public:
    ug_math_mult() { zero_decides_ = true; }
    ug_base* create() override { return new ug_math_mult(); }
    void process_streaming(int offset, int count) override;
    void process_input2_constant(int offset, int count) override;
    void process_input1_constant(int offset, int count) override;

protected:
    const char* input1_help() const override { return "The 2 inputs are Multiplied"; }
};

// "Divide": x1 / x2 x 0.1 (V1 / V2 in volts); IEEE results for a zero divisor.
class ug_math_div : public ug_math_base {
public:
    ug_base* create() override { return new ug_math_div(); }
    void process_streaming(int offset, int count) override;
    void process_input2_constant(int offset, int count) override;
    void process_input1_constant(int offset, int count) override;

protected:
    const char* input1_help() const override { return "Input 1 is Divided by Input 2"; }
};

// "Subtract": x1 - x2.
class ug_math_sub : public ug_math_base {
public:
    ug_base* create() override { return new ug_math_sub(); }
    void process_streaming(int offset, int count) override;
    void process_input2_constant(int offset, int count) override;
    void process_input1_constant(int offset, int count) override;

protected:
    const char* input1_help() const override { return "Input 2 is Subtracted from Input 1"; }
    uint32_t input1_flags() const override { return IO_INPUT_MARK; }
};

// "Level Adj" and "Ring Modulator": x1 x x2 (V1 x V2 / 10 in volts).
class ug_multiplier : public ug_math_base {
public:
    ug_multiplier() { zero_decides_ = true; }
    ug_base* create() override { return new ug_multiplier(); }
    void process_streaming(int offset, int count) override;
    void process_input2_constant(int offset, int count) override;
    void process_input1_constant(int offset, int count) override;

protected:
    const char* input1_help() const override {
        return "The 2 inputs are Multiplied. Then 'normalised' eg 5V multiplied by 2 V = 1V, (5 * 2 ) / 10 ";
    }
    uint32_t input2_flags() const override { return IO_VOICE_NEUTRAL; }
};
