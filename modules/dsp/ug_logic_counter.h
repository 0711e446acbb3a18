#pragma once
// Step counters: one output is high at a time; each rising "Clock" moves
// the high output on (wrapping after the last), a rising "Reset" returns
// to output 0, and clocks are ignored while "Reset" is high.
//   "Step Counter"   any number of outputs (one per wired "Out" pin)
//   "Step Counter2"  the same, but a clock at engine time 0 is ignored
//   "Decade Counter" ten outputs "B0" to "B9"
// A step counter without outputs ignores its clocks.
#include <cstdint>

#include "modules/dsp/ug_logic_complex.h"

class ug_logic_counter : public ug_logic_complex {
public:
    enum pin : int { PN_CLOCK = 0, PN_RESET = 1, PN_FIRST_OUTPUT = 2 };

    ug_base* create() override { return new ug_logic_counter(); }
    void declare_pins(InterfaceObjectArray& list) override;
    // Base opening; the step count is the number of outputs, and output 0
    // goes high.
    void open() override;
    void evaluate() override;

    int step_count() const { return step_count_; }
    int current_step() const { return current_step_; }

protected:
    // Whether a rising clock at engine time 0 counts.
    virtual bool counts_at_time_zero() const { return true; }

private:
    int step_count_ = 0;
    int current_step_ = 0;
    bool reset_level_ = false;
    bool clock_level_ = false;
};

class ug_logic_counter2 : public ug_logic_counter {
public:
    ug_base* create() override { return new ug_logic_counter2(); }

protected:
    bool counts_at_time_zero() const override { return false; }
};

class ug_logic_decade : public ug_logic_counter {
public:
    ug_base* create() override { return new ug_logic_decade(); }
    void declare_pins(InterfaceObjectArray& list) override;
};
