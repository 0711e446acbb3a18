/*
 * Counts clock edges and steps the outputs of the bits that changed, each time ug_logic_complex
 * calls evaluate().
 */
#include "modules/dsp/ug_logic_bin_count.h"

#include <string>

#include "document/pin_types.h"

void ug_logic_Bin_Count::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(nullptr, "Clock", DR_IN, DT_FSAMPLE, "", "", IO_INPUT_MARK, ""));
    pin_list_add(list, InterfaceObject(nullptr, "Reset", DR_IN, DT_FSAMPLE, "", "", IO_INPUT_MARK, ""));
    for (int i = 0; i < kBits; ++i)
        pin_list_add(list, InterfaceObject(nullptr, "B" + std::to_string(i), DR_OUT, DT_FSAMPLE, "", "", 0, ""));
}

void ug_logic_Bin_Count::evaluate() {
    const bool reset_rose = input_rose(PN_RESET, reset_level_);
    const bool clock_rose = input_rose(PN_CLOCK, clock_level_);
    const uint32_t old = count_;
    if (reset_rose) count_ = 0;
    // reset_level_ is already updated here, so a clock that rises together with Reset is not
    // counted.
    if (clock_rose && !reset_level_ && own_clock_ != 0) ++count_;
    // Only differing bits step: from 3 to 4 is 011 to 100, so B0 and B1 fall and B2 rises.
    const uint32_t changed = old ^ count_;
    for (int bit = 0; bit < kBits; ++bit)
        if ((changed >> bit) & 1u) set_output(bit, ((count_ >> bit) & 1u) != 0);
}
