#include "engine/ug_midi_device.h"

#include "document/pin_types.h"

ug_midi_device::ug_midi_device() = default;

void ug_midi_device::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(&channel_, "Channel", DR_IN, DT_ENUM, "-1",
                                       "All=-1,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16", 0x3, "MIDI Channel"));
    pin_list_add(list, InterfaceObject(&midi_in_, "MIDI In", DR_IN, DT_MIDI, "0", "", 0, ""));
}

void ug_midi_device::process_with_events(int n) {
    drain_midi_input(midi_in_, channel_, 0);
    ug_base::process_with_events(n);
}

void ug_midi_device::handle_event(ug_event* e) {
    if (e->event_type == UET_MIDI)
        on_midi_data(e->time_stamp, static_cast<uint32_t>(e->parm1));
    else
        ug_base::handle_event(e);
}
