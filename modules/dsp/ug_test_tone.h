#pragma once
// "1 KHz Tone": a 1000 Hz sine of 5 V peak that always streams and ignores
// every state change.
#include "engine/ug_base.h"

class ug_test_tone : public ug_base {
public:
    ug_base* create() override { return new ug_test_tone(); }
    void declare_pins(InterfaceObjectArray& list) override;
    void open() override;
    void process(int offset, int count);

private:
    float phase_ = 0.0f;
    float phase_step_ = 0.0f;
    float* out_ = nullptr;
};
