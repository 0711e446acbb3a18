#pragma once
// "8 Stage Env": eight segments, each with a rate pin and a level pin;
// "Sus Seg" picks the segment held while the gate is high (None, or any
// value outside 0 to 7: no hold), "End Seg" the last segment played
// (clamped to 0 to 7).
#include "modules/dsp/ug_envelope.h"

class ug_8_stage : public ug_envelope {
public:
    enum pin : int {
        PN_GATE = 0,
        PN_RATE_0 = 1,   // Rate i: 1 + 2 i
        PN_LEVEL_0 = 2,  // Level i: 2 + 2 i
        PN_OVERALL_LEVEL = 17,
        PN_SIGNAL_OUT = 18,
        PN_SUS_SEG = 19,
        PN_END_SEG = 20,
    };
    static constexpr int16_t kNoSustain = 10;

    ug_8_stage();
    ug_base* create() override { return new ug_8_stage(); }
    void declare_pins(InterfaceObjectArray& list) override;
    void open() override;

    int16_t sus_seg_value() const { return sustain_segment_; }
    int16_t end_seg_value() const { return end_segment_; }

private:
    float* rates_[kMaxSegments] = {};
    float* levels_[kMaxSegments] = {};
};
