#pragma once
// Envelopes whose segments come from pins: each segment has a rate pin and
// either a level pin or a constant target.
#include <cstdint>

#include "modules/dsp/ug_envelope_base.h"

class ug_envelope : public ug_envelope_base {
public:
    ug_envelope();

    void start_segment() override;
    void on_plug_state_change(uint32_t time, connector* c, int32_t state) override;

    // Segment routines of streaming rates and levels.
    void segment_rate_modulated(int offset, int count);
    void segment_rate_level_modulated(int offset, int count);
    void segment_follow_level(int offset, int count);

protected:
    // The pin slot of the current segment.
    int slot() const;
    float segment_target(int s) const;

    float constant_level_[kMaxSegments] = {};
    UPlug* rate_pin_[kMaxSegments] = {};
    UPlug* level_pin_[kMaxSegments] = {};
    const float* rate_samples_ = nullptr;
    const float* level_samples_ = nullptr;
};
