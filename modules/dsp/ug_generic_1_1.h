#pragma once
// Modules with one audio input and one audio output whose output is a pure
// per-sample function of the input. They stream while the input streams;
// otherwise they write their constant for one static countdown and sleep.
#include <cstdint>

#include "engine/ug_base.h"

class ug_generic_1_1 : public ug_base {
public:
    void declare_pins(InterfaceObjectArray& list) override;
    void open() override;
    void on_plug_state_change(uint32_t time, connector* c, int32_t state) override;

    // The member's kernel: count output samples from count input samples,
    // starting at offset.
    virtual void process_block(int offset, int count) = 0;
    void process_static(int offset, int count);

protected:
    float* in_ = nullptr;   // "Signal in"
    float* out_ = nullptr;  // "Signal Out"
};

// "Inverter" (and the retired types that create it): -x.
class ug_inverter : public ug_generic_1_1 {
public:
    ug_base* create() override { return new ug_inverter(); }
    void process_block(int offset, int count) override;
};

// "Rectifier": |x|.
class ug_rectifier : public ug_generic_1_1 {
public:
    ug_base* create() override { return new ug_rectifier(); }
    void process_block(int offset, int count) override;
};

// "Ceil": rounds up to a whole volt.
class ug_math_ceil : public ug_generic_1_1 {
public:
    ug_base* create() override { return new ug_math_ceil(); }
    void process_block(int offset, int count) override;
};

// "Floor": rounds down to a whole volt.
class ug_math_floor : public ug_generic_1_1 {
public:
    ug_base* create() override { return new ug_math_floor(); }
    void process_block(int offset, int count) override;
};

// "Denormal Detector": 5.0 (50 V) for a subnormal sample, else 0.
class ug_denormal_detect : public ug_generic_1_1 {
public:
    ug_base* create() override { return new ug_denormal_detect(); }
    void process_block(int offset, int count) override;
};

// "Denormal Cleaner": +0 for every sample whose exponent field is zero
// (subnormals and both zeros), every other sample bit for bit.
class ug_denormal_stop : public ug_generic_1_1 {
public:
    ug_base* create() override { return new ug_denormal_stop(); }
    void process_block(int offset, int count) override;
};
