#pragma once
// "Sample and Hold": the "Audio" sample is captured on every rise of
// "Hold" above 0 after it has been at or below 0, and held on "Output"
// (which starts at 0). The routine never changes and the module never
// sleeps; "Output" follows the stream state of "Hold".
#include <cstdint>

#include "engine/ug_base.h"

class ug_sample_hold : public ug_base {
public:
    ug_base* create() override { return new ug_sample_hold(); }
    void declare_pins(InterfaceObjectArray& list) override;
    void open() override;
    void on_plug_state_change(uint32_t time, connector* c, int32_t state) override;

    void process(int offset, int count);
    float held() const { return held_; }

private:
    float* audio_ = nullptr;
    float* hold_ = nullptr;
    float* out_ = nullptr;
    uint8_t armed_ = 0;
    float held_ = 0.0f;
};
