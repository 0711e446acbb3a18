#pragma once
// "Comparator": "Hi Out Val" volts when "Input A" is above "Input B", else
// "Lo Out Val" (equal inputs give the low value). An input that does not
// stream is read once per call; with neither streaming the output is
// written for one static countdown before the module sleeps.
#include "engine/ug_base.h"

class ug_comparator : public ug_base {
public:
    ug_base* create() override { return new ug_comparator(); }
    void declare_pins(InterfaceObjectArray& list) override;
    void on_plug_state_change(uint32_t time, connector* c, int32_t state) override;

    void process_both(int offset, int count);
    void process_a(int offset, int count);
    void process_b(int offset, int count);
    void process_static(int offset, int count);

private:
    float compare(float a, float b) const { return a > b ? hi_ : lo_; }

    float* a_ = nullptr;
    float* b_ = nullptr;
    float* out_ = nullptr;
    double hi_out_ = 5.0;
    double lo_out_ = -5.0;
    float hi_ = 0.5f;  // hi_out_ x 0.1, taken at each state change
    float lo_ = -0.5f;
};
