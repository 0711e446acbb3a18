#pragma once
// "Quantiser": "Signal In" rounded to the nearest multiple of "Step Size"
// (a step of 0 or below, or NaN, counts as 1e-9). A member of the
// two-input family: its routine follows the input states.
#include "modules/dsp/ug_math_base.h"

class ug_quantiser : public ug_math_base {
public:
    ug_base* create() override { return new ug_quantiser(); }
    void declare_pins(InterfaceObjectArray& list) override;
    void process_streaming(int offset, int count) override;
    void process_input2_constant(int offset, int count) override;
    void process_input1_constant(int offset, int count) override;
};

// The step the kernels use: at least 1e-9.
inline float quantiser_step(float step) { return step > 1e-9f ? step : 1e-9f; }
