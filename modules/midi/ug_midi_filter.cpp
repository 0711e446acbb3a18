/*
 * Moves due words from the input ring to the output ring and drops those that passes rejects.
 * process_with_events does this ahead of the base class's own events and wakes the modules
 * downstream only if something was pushed. The window limits are read for each word, so a changed
 * limit applies from the next word on.
 */
#include "modules/midi/ug_midi_filter.h"

#include "document/pin_types.h"

ug_midi_filter::ug_midi_filter() { set_sleep_routine(); }

void ug_midi_filter::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(&in_, "MIDI In", DR_IN, DT_MIDI, "", "", 0, "MIDI Input Plug"));
    pin_list_add(list, InterfaceObject(&out_, "MIDI Out", DR_OUT, DT_MIDI, "", "", 0, "MIDI Output Plug"));
    pin_list_add(list, InterfaceObject(&channel_lo_, "Channel Lo", DR_IN, DT_ENUM, "1", "range 1,16", 0x1,
                                       "MIDI Channel Low"));
    pin_list_add(list, InterfaceObject(&channel_hi_, "Channel Hi", DR_IN, DT_ENUM, "16", "range 1,16", 0x1,
                                       "MIDI Channel Hi"));
    pin_list_add(list, InterfaceObject(&note_lo_, "Note Lo", DR_IN, DT_ENUM, "0", "range 0,127", 0x1, "Note Low"));
    pin_list_add(list, InterfaceObject(&note_hi_, "Note Hi", DR_IN, DT_ENUM, "127", "range 0,127", 0x1, "Note Hi"));
    pin_list_add(list, InterfaceObject(&velocity_lo_, "Velocity Lo", DR_IN, DT_ENUM, "0", "range 0,127", 0x1,
                                       "Velocity Low"));
    pin_list_add(list, InterfaceObject(&velocity_hi_, "Velocity Hi", DR_IN, DT_ENUM, "127", "range 0,127", 0x1,
                                       "Velocity Hi"));
}

bool ug_midi_filter::passes(uint32_t word) const {
    const uint32_t status = word & 0xF0u;
    // In a system message the low four bits are part of the message type, not a channel.
    if (status == 0xF0u) return true;
    const int32_t channel = static_cast<int32_t>(word & 0x0Fu);
    // The limits count from 1, the word from 0: limits 3 and 5 let 2 to 4 through. If the low
    // limit is above the high one, no channel message passes.
    if (channel < channel_lo_ - 1 || channel > channel_hi_ - 1) return false;
    const int32_t d1 = static_cast<int32_t>((word >> 8) & 0xFFu);
    const int32_t d2 = static_cast<int32_t>((word >> 16) & 0xFFu);
    const bool note_in = d1 >= note_lo_ && d1 <= note_hi_;
    // A note on with velocity 0 is a note off: it takes the note test only,
    // so a velocity window never keeps back the end of a note it passed.
    if (status == 0x80u || (status == 0x90u && d2 == 0)) return note_in;
    // Both ends of each window are included.
    if (status == 0x90u) return note_in && d2 >= velocity_lo_ && d2 <= velocity_hi_;
    return true;
}

void ug_midi_filter::process_with_events(int n) {
    // A ring that still holds words keeps the module awake, since some may be due only in a later
    // pass.
    if (in_.is_empty())
        set_sleep_routine();
    else
        set_block_routine(&ug_base::no_op_routine);
    bool pushed = false;
    while (!in_.is_empty()) {
        // Signed: a word stamped before the clock is due now, not in 49 days.
        if (static_cast<int32_t>(in_.peek().time_stamp - own_clock()) >= n) break;
        const MidiEvent e = in_.pop();
        // The word is already popped, so a rejected one is gone and cannot block those behind it.
        if (!passes(e.word)) continue;
        out_.push(e);
        pushed = true;
    }
    if (pushed) get_plug(PN_MIDI_OUT)->wake_downstream();
    ug_base::process_with_events(n);
}
