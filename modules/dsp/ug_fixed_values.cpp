/*
 * Declares one self-duplicating output pin that carries a preset voltage, and goes to sleep as
 * soon as the base has opened.
 */
#include "modules/dsp/ug_fixed_values.h"

#include "document/pin_types.h"

void ug_fixed_values::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(nullptr, "Spare Value", DR_OUT, DT_FSAMPLE, "0", "",
                                       IO_RENAME | IO_AUTODUPLICATE | IO_DOC_VALUED | IO_DYNAMIC, "Pre-Set Voltage"));
}

void ug_fixed_values::open() {
    ug_base::open();
    set_sleep_routine();
}
