/*
 * Rounds a signal to multiples of a step by adding half a step and taking the floor, with one loop
 * for each combination of streaming and constant inputs.
 */
#include "modules/dsp/ug_quantiser.h"

#include <cmath>

#include "document/pin_types.h"

void ug_quantiser::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(nullptr, "Signal In", DR_IN, DT_FSAMPLE, "0", "", IO_INPUT_MARK, "", &in1_));
    pin_list_add(list, InterfaceObject(nullptr, "Step Size", DR_IN, DT_FSAMPLE, "1", "", IO_INPUT_MARK,
                                       "Quantisation step size in Volts", &in2_));
    pin_list_add(list, InterfaceObject(nullptr, "Signal Out", DR_OUT, DT_FSAMPLE, "", "", 0, "", &out_));
}

void ug_quantiser::process_streaming(int offset, int count) {
    const float* x = in1_ + offset;
    const float* step = in2_ + offset;
    float* out = out_ + offset;
    for (int i = 0; i < count; ++i) {
        const float s = quantiser_step(step[i]);
        // With step 0.5, x = 0.6 gives floor(0.85 / 0.5) = 1, so 0.5. Halfway values go up: 0.25
        // becomes 0.5 and -0.25 becomes 0.
        out[i] = s * std::floor((x[i] + s * 0.5f) / s);
    }
}

void ug_quantiser::process_input2_constant(int offset, int count) {
    // The step is read once per call, so one division serves the whole block.
    const float s = quantiser_step(in2_[offset]);
    const float r = 1.0f / s;
    const float half = s * 0.5f;
    const float* x = in1_ + offset;
    float* out = out_ + offset;
    for (int i = 0; i < count; ++i) out[i] = s * std::floor(r * (half + x[i]));
}

void ug_quantiser::process_input1_constant(int offset, int count) {
    const float x = in1_[offset];
    const float* step = in2_ + offset;
    float* out = out_ + offset;
    for (int i = 0; i < count; ++i) {
        const float s = quantiser_step(step[i]);
        out[i] = s * std::floor((x + s * 0.5f) / s);
    }
}
