/*
 * Once a block, moves the queued events that are due from the device queue to the output ring,
 * then lets the base class run the block.
 */
#include "modules/midi/ug_midi_in.h"

#include "document/pin_types.h"

namespace {
constexpr uint32_t kActiveSensing = 0xFE;
}

ug_midi_in::ug_midi_in() { set_block_routine(&ug_base::no_op_routine); }

void ug_midi_in::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(&out_, "MIDI Data", DR_OUT, DT_MIDI, "", "", 0, ""));
}

void ug_midi_in::open() {
    ug_base::open();
    read_index_ = 0;
}

void ug_midi_in::process_with_events(int n) {
    bool moved = false;
    while (!device_.is_empty_at(read_index_)) {
        MidiEvent e = device_.peek_at(read_index_);
        // The signed difference holds across clock wrap-around: n or more belongs to a later
        // block, below zero is late and goes out stamped now.
        const int32_t ahead = static_cast<int32_t>(e.time_stamp - own_clock());
        if (ahead >= n) break;
        device_.pop_at(read_index_);
        if (e.word == kActiveSensing) continue;
        if (ahead < 0) e.time_stamp = own_clock();
        out_.push(e);
        moved = true;
    }
    if (moved) get_plug(0)->wake_downstream();
    ug_base::process_with_events(n);
}
