#pragma once
// "ADSR": attack to 10 V at the "Attack" rate, decay to "Sustain" at the
// "Decay" rate, held while the gate is high, release to 0 at the "Release"
// rate; the output is the level times "Overall Level".
#include "modules/dsp/ug_envelope.h"

class ug_adsr : public ug_envelope {
public:
    enum pin : int {
        PN_GATE = 0,
        PN_ATTACK = 1,
        PN_DECAY = 2,
        PN_SUSTAIN = 3,
        PN_RELEASE = 4,
        PN_OVERALL_LEVEL = 5,
        PN_SIGNAL_OUT = 6,
    };
    enum segment : int { SEG_ATTACK = 0, SEG_DECAY = 1, SEG_RELEASE = 2 };

    ug_adsr();
    ug_base* create() override { return new ug_adsr(); }
    void declare_pins(InterfaceObjectArray& list) override;
    void open() override;

private:
    float* attack_ = nullptr;
    float* decay_ = nullptr;
    float* sustain_ = nullptr;
    float* release_ = nullptr;
};
