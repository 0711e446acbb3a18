#pragma once
// "Shift Register": at each rising "Clock" the register shifts left by one
// and takes the "Input" level into bit 0; a rising "Reset" clears it (a
// rising Reset and Clock together clear first, then shift; a high Reset
// does not block the clock). Outputs "B0" to "B9" show bits 0 to 9.
#include <cstdint>

#include "modules/dsp/ug_logic_complex.h"

class ug_logic_shift : public ug_logic_complex {
public:
    enum pin : int { PN_CLOCK = 0, PN_INPUT = 1, PN_RESET = 2, PN_B0 = 3 };
    static constexpr int kBits = 10;

    ug_base* create() override { return new ug_logic_shift(); }
    void declare_pins(InterfaceObjectArray& list) override;
    void evaluate() override;

    uint32_t shift_register() const { return register_; }

private:
    uint32_t register_ = 0;  // unsigned: bits shifted out of the top are dropped
    bool reset_level_ = false;
    bool input_level_ = false;
    bool clock_level_ = false;
};
