/*
 * Moves one high output along a row of outputs. open() sizes the row and raises output 0;
 * evaluate(), called by the base class, then lowers the old output and raises the new one.
 */
#include "modules/dsp/ug_logic_counter.h"

#include <string>

#include "document/pin_types.h"

namespace {
void clock_and_reset(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(nullptr, "Clock", DR_IN, DT_FSAMPLE, "", "", IO_INPUT_MARK, ""));
    pin_list_add(list, InterfaceObject(nullptr, "Reset", DR_IN, DT_FSAMPLE, "", "", IO_INPUT_MARK, ""));
}
}  // namespace

void ug_logic_counter::declare_pins(InterfaceObjectArray& list) {
    clock_and_reset(list);
    pin_list_add(list, InterfaceObject(nullptr, "Out", DR_OUT, DT_FSAMPLE, "", "", IO_AUTODUPLICATE, ""));
}

void ug_logic_decade::declare_pins(InterfaceObjectArray& list) {
    clock_and_reset(list);
    for (int i = 0; i < 10; ++i)
        pin_list_add(list, InterfaceObject(nullptr, "B" + std::to_string(i), DR_OUT, DT_FSAMPLE, "", "", 0, ""));
}

void ug_logic_counter::open() {
    ug_logic_complex::open();
    // The two input pins are not steps: 6 pins give 4 steps.
    step_count_ = plug_count() - PN_FIRST_OUTPUT;
    if (step_count_ < 0) step_count_ = 0;
    current_step_ = 0;
    if (step_count_ > 0) set_output(0, true);
}

void ug_logic_counter::evaluate() {
    // Both inputs are read before any return, so the stored levels keep following them.
    const bool reset_rose = input_rose(PN_RESET, reset_level_);
    const bool clock_rose = input_rose(PN_CLOCK, clock_level_);
    if (step_count_ <= 0) return;  // nothing to show
    int step = current_step_;
    if (reset_rose) step = 0;
    if (clock_rose && !reset_level_ && (counts_at_time_zero() || own_clock_ != 0)) {
        // With 4 steps, a clock at step 3 gives 4 and wraps to 0; with one step it wraps to itself
        // and no output is set.
        if (++step >= step_count_) step = 0;
    }
    if (step == current_step_) return;
    set_output(current_step_, false);
    set_output(step, true);
    current_step_ = step;
}
