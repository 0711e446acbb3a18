#include "engine/ug_io_mod.h"

#include "document/pin_types.h"

ug_io_mod::ug_io_mod() { set_flag(UGF_CONTAINER_IO | UGF_VOICE_STOP); }

void ug_io_mod::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(nullptr, "Spare", DR_CONTAINER_IO, DT_FSAMPLE, "0", "",
                                       IO_RENAME | IO_AUTODUPLICATE | IO_DYNAMIC,
                                       "Connection to modules outside (at higher level of structure)"));
}

void ug_io_mod::open() {
    ug_base::open();
    set_sleep_routine();
}
