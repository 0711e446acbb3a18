#pragma once
// "KeyBoard": the engine side of the panel's piano keyboard. Its document
// posts note commands (code 3 note on, 4 note off, value the note); each
// becomes a MIDI word on "MIDI Out" at the start of the block in which the
// engine took it, in the order the commands were posted.
#include <cstdint>

#include "engine/midi_ring.h"
#include "engine/ug_base.h"

class ug_midi_keyboard : public ug_base {
public:
    enum pin : int { PN_CHANNEL = 0, PN_MIDI_OUT = 1 };
    enum message : int32_t { MSG_NOTE_ON = 3, MSG_NOTE_OFF = 4 };
    static constexpr uint8_t kNoteOnVelocity = 90;
    static constexpr uint8_t kNoteOffVelocity = 64;
    // Notes waiting for the next block (each note message is an event:
    // every one arrives).
    static constexpr int kPending = 64;

    ug_midi_keyboard();
    ug_base* create() override { return new ug_midi_keyboard(); }
    void declare_pins(InterfaceObjectArray& list) override;
    void on_gui_message(int32_t code, int32_t value) override;
    bool gui_message_is_event(int32_t code) const override { return code == MSG_NOTE_ON || code == MSG_NOTE_OFF; }

    // The block routine while words wait: sends them all, then sleeps.
    void send_words(int offset, int count);

    int pending_count() const { return pending_count_; }

private:
    void append(uint32_t word);
    void send_pending();

    uint32_t pending_[kPending] = {};
    int pending_first_ = 0;
    int pending_count_ = 0;
    midi_output out_;
    int16_t channel_ = 0;
};
