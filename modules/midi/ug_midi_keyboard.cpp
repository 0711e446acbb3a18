/*
 * Turns note commands from the panel into MIDI words, which wait in a fixed ring until the block
 * routine runs. A command wakes the module and installs send_words, which empties the ring into
 * the output and goes back to sleep.
 */
#include "modules/midi/ug_midi_keyboard.h"

#include "document/pin_types.h"

ug_midi_keyboard::ug_midi_keyboard() { set_block_routine(&ug_midi_keyboard::send_words); }

void ug_midi_keyboard::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(&channel_, "Channel", DR_IN, DT_ENUM, "0",
                                       "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16", 0x3, "MIDI Channel"));
    pin_list_add(list, InterfaceObject(&out_, "MIDI Out", DR_OUT, DT_MIDI, "", "", 0, ""));
}

void ug_midi_keyboard::on_gui_message(int32_t code, int32_t value) {
    if (code != MSG_NOTE_ON && code != MSG_NOTE_OFF) {
        ug_base::on_gui_message(code, value);
        return;
    }
    wake();
    set_block_routine(&ug_midi_keyboard::send_words);
    // The channel is zero-based here. A negative value becomes 0 and the mask keeps the rest
    // within 0 to 15, so the status nibble stays intact.
    const auto channel = static_cast<uint8_t>(channel_ < 0 ? 0 : channel_ & 0x0F);
    const auto note = static_cast<uint8_t>(value & 0x7F);
    if (code == MSG_NOTE_ON)
        append(midi_word(static_cast<uint8_t>(0x90 | channel), note, kNoteOnVelocity));
    else
        append(midi_word(static_cast<uint8_t>(0x80 | channel), note, kNoteOffVelocity));
}

void ug_midi_keyboard::append(uint32_t word) {
    // More notes at one sample than wait here: the waiting ones go first.
    if (pending_count_ == kPending) send_pending();
    // The write slot wraps: with first at 62 and three words waiting, the next goes to slot (62 +
    // 3) % 64 = 1.
    pending_[(pending_first_ + pending_count_) % kPending] = word;
    ++pending_count_;
}

void ug_midi_keyboard::send_pending() {
    UPlug* out = plug_count() > PN_MIDI_OUT ? get_plug(PN_MIDI_OUT) : nullptr;
    while (pending_count_ > 0) {
        out_.push({own_clock(), 0, pending_[pending_first_]});
        pending_first_ = (pending_first_ + 1) % kPending;
        --pending_count_;
        if (out) out->wake_downstream();
    }
}

void ug_midi_keyboard::send_words(int, int) {
    send_pending();
    sleep();
}
