#pragma once
// "NOT Gate": the inverted logic level of "Signal in" (5 V while the input
// is low, so an unwired gate outputs 5 V). The output steps at the sample
// where the input level changes.
#include <cstdint>

#include "modules/dsp/ug_generic_1_1.h"

class ug_logic_not : public ug_generic_1_1 {
public:
    ug_base* create() override { return new ug_logic_not(); }
    void on_plug_state_change(uint32_t time, connector* c, int32_t state) override;
    void process_block(int offset, int count) override;
    // Applies the level rule to the input value; on a change the output
    // steps at the module's present time.
    void flip(float value);

    bool level() const { return level_; }
    float output_value() const { return output_value_; }

private:
    bool level_ = false;
    float output_value_ = 0.5f;
    int32_t input_state_ = ST_STOP;
};
