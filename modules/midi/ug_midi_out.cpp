/*
 * Empties the input ring before the base class runs each block and drops the words; the block
 * routine does nothing.
 */
#include "modules/midi/ug_midi_out.h"

#include "document/pin_types.h"

ug_midi_out::ug_midi_out() { set_block_routine(&ug_base::no_op_routine); }

void ug_midi_out::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(&in_, "MIDI In", DR_IN, DT_MIDI, "0", "", 0, ""));
}

void ug_midi_out::process_with_events(int n) {
    while (!in_.is_empty()) in_.pop();
    ug_base::process_with_events(n);
}
