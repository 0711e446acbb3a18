#pragma once
// "X-Mix": cross-fades "Input A" (Mix +5 V) and "Input B" (Mix -5 V) by the
// fade laws of "Pan". Streams while an input or the mix streams; a static
// zero input does not make the output static.
#include <cstdint>

#include "modules/dsp/ug_pan.h"

// Reuses the pan's input, position and left-output buffers for "Input A",
// "Mix" and "Signal Out"; its first gain is Input B's, the second Input A's.
class ug_cross_fade : public ug_pan {
public:
    enum pin : int {
        PN_INPUT_A = 0,
        PN_INPUT_B = 1,
        PN_MIX = 2,
        PN_SIGNAL_OUT = 3,
        PN_FADE_LAW = 4,
    };

    ug_base* create() override { return new ug_cross_fade(); }
    void declare_pins(InterfaceObjectArray& list) override;
    void on_plug_state_change(uint32_t time, connector* c, int32_t state) override;

    void process_fixed_gains(int offset, int count);
    void process_static(int offset, int count);
    void process_modulated(int offset, int count);
    void process_modulated_linear(int offset, int count);

    float gain_a() const { return right_gain_; }
    float gain_b() const { return left_gain_; }

private:
    float* input_b_ = nullptr;
};
