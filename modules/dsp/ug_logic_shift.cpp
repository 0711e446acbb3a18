/*
 * Shifts a register at clock edges and steps the outputs whose bit changed, each time
 * ug_logic_complex calls evaluate().
 */
#include "modules/dsp/ug_logic_shift.h"

#include <string>

#include "document/pin_types.h"

void ug_logic_shift::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(nullptr, "Clock", DR_IN, DT_FSAMPLE, "", "", IO_INPUT_MARK, ""));
    pin_list_add(list, InterfaceObject(nullptr, "Input", DR_IN, DT_FSAMPLE, "", "", IO_INPUT_MARK, ""));
    pin_list_add(list, InterfaceObject(nullptr, "Reset", DR_IN, DT_FSAMPLE, "", "", IO_INPUT_MARK, ""));
    for (int i = 0; i < kBits; ++i)
        pin_list_add(list, InterfaceObject(nullptr, "B" + std::to_string(i), DR_OUT, DT_FSAMPLE, "", "", 0, ""));
}

void ug_logic_shift::evaluate() {
    const bool reset_rose = input_rose(PN_RESET, reset_level_);
    // Only the level is wanted here; reading it before the shift gives bit 0 the input's level at
    // the clock edge.
    input_rose(PN_INPUT, input_level_);
    const bool clock_rose = input_rose(PN_CLOCK, clock_level_);
    const uint32_t old = register_;
    if (reset_rose) register_ = 0;
    if (clock_rose) register_ = (register_ << 1) | (input_level_ ? 1u : 0u);
    // From 0101 with a high input the register becomes 1011, so B1 and B3 rise, B2 falls and B0 is
    // left alone.
    const uint32_t changed = old ^ register_;
    for (int bit = 0; bit < kBits; ++bit)
        if ((changed >> bit) & 1u) set_output(bit, ((register_ >> bit) & 1u) != 0);
}
