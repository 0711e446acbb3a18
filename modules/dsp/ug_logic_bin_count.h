#pragma once
// "Binary Counter": counts rising "Clock" edges (not at engine time 0, and
// not while "Reset" is high); a rising "Reset" clears the count. Outputs
// "B0" to "B7" show bits 0 to 7 of the count.
#include <cstdint>

#include "modules/dsp/ug_logic_complex.h"

class ug_logic_Bin_Count : public ug_logic_complex {
public:
    enum pin : int { PN_CLOCK = 0, PN_RESET = 1, PN_B0 = 2 };
    static constexpr int kBits = 8;

    ug_base* create() override { return new ug_logic_Bin_Count(); }
    void declare_pins(InterfaceObjectArray& list) override;
    void evaluate() override;

    uint32_t count() const { return count_; }

private:
    bool clock_level_ = false;
    bool reset_level_ = false;
    uint32_t count_ = 0;
};
