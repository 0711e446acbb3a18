/*
 * Takes a program number from a MIDI program change or a document message and passes it on. Both
 * paths call take_program first, which stores the number and publishes it for other threads, then
 * send_program, which sends the stored number to "MIDI Out" and to the container's voices. A MIDI
 * change to the current program is dropped, while a document message is sent on even when the
 * number is the same.
 */
#include "engine/ug_patch_sel.h"

#include "document/pin_types.h"
#include "engine/container_services.h"
#include "engine/kv_audio_master.h"
#include "engine/midi_event.h"
#include "engine/voice.h"

ug_patch_sel::ug_patch_sel() { set_sleep_routine(); }

void ug_patch_sel::declare_pins(InterfaceObjectArray& list) {
    ug_midi_device::declare_pins(list);
    pin_list_add(list, InterfaceObject(&midi_out_, "MIDI Out", DR_OUT, DT_MIDI, "", "", 0,
                                       "Transmits MIDI Program change messages"));
}

void ug_patch_sel::process_with_events(int n) {
    if (midi_in_.is_empty()) set_sleep_routine();
    ug_midi_device::process_with_events(n);
}

void ug_patch_sel::set_program(uint16_t program) { take_program(program); }

void ug_patch_sel::take_program(uint16_t program) {
    program_ = program;
    // One atomic word holds both numbers, so a reader cannot pair a program with the wrong count:
    // program 5 after 3 document messages is 0x00030005.
    taken_.store(static_cast<uint32_t>(document_programs_) << 16 | program, std::memory_order_relaxed);
}

ug_patch_sel::taken_program ug_patch_sel::taken() const {
    const uint32_t t = taken_.load(std::memory_order_relaxed);
    return taken_program{static_cast<uint16_t>(t & 0xFFFF), static_cast<uint16_t>(t >> 16)};
}

void ug_patch_sel::on_midi_data(uint32_t, uint32_t word) {
    if ((word & 0xF0) != 0xC0) return;
    // The program is the first data byte: word 0x05C2 is program 5 on channel 2, counted from 0.
    const auto p = static_cast<uint16_t>((word >> 8) & 0x7F);
    if (p == program_) return;
    take_program(p);
    send_program();
    request_gui_update();
}

void ug_patch_sel::on_gui_message(int32_t code, int32_t value) {
    if (code == kProgramSet) {
        document_programs_ = static_cast<uint16_t>(static_cast<uint32_t>(value) >> 16);
        take_program(static_cast<uint16_t>(value & 0xFFFF));
        send_program();
    } else {
        ug_midi_device::on_gui_message(code, value);
    }
}

void ug_patch_sel::send_program() {
    // A program taken before the unit is open is kept but not sent.
    if (!has_flag(UGF_OPEN)) return;
    const uint32_t channel = channel_ < 0 ? 0u : static_cast<uint32_t>(channel_ & 0x0F);
    MidiEvent e;
    e.time_stamp = own_clock_;
    // MIDI carries seven bits, so program 130 goes out as 2, while the voices below get the full
    // number.
    e.word = (0xC0u + channel) | (static_cast<uint32_t>(program_ & 0x7F) << 8);
    midi_out_.push(e);
    UPlug* out = get_plug(PN_MIDI_OUT);
    out->set_pin_state(own_clock_, ST_ONE_OFF);
    out->wake_downstream();
    auto* voices = dynamic_cast<VoiceList*>(get_container());
    if (voices) voices->send_program_change(program_owner(), program_);
}
