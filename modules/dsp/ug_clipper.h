#pragma once
// "Clipper": "Signal In" limited to "Hi Limit" above and "Lo Limit" below
// (the high limit is tested first, so with the limits crossed every input
// above the high one gives it). Streams while any input streams; otherwise
// writes its constant for one static countdown and sleeps.
#include "engine/ug_base.h"

class ug_clipper : public ug_base {
public:
    ug_base* create() override { return new ug_clipper(); }
    void declare_pins(InterfaceObjectArray& list) override;
    void open() override;
    void on_plug_state_change(uint32_t time, connector* c, int32_t state) override;

    void process(int offset, int count);
    void process_static(int offset, int count);

private:
    float* in_ = nullptr;
    float* out_ = nullptr;
    float* hi_ = nullptr;
    float* lo_ = nullptr;
};

inline float clip_sample(float x, float hi, float lo) { return x > hi ? hi : x < lo ? lo : x; }
