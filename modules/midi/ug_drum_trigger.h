#pragma once
// "Drum Trigger": plays a drum kit from MIDI notes inside a polyphonic
// container. Fifteen drum slots (eleven General MIDI sounds, four chosen
// notes) each have a trigger and a velocity output; the hi-hat has a third
// telling which of its three notes was played. One instance serves every
// voice: each slot whose outputs are wired plays in a voice of its own, so
// every drum retriggers only itself. A trigger pulse rises 3 samples after
// its note on and lasts at least 20 ms.
#include <cstdint>

#include "engine/smart_output.h"
#include "modules/midi/ug_notesource.h"

class USampBlock;

class ug_drum_trigger : public ug_notesource {
public:
    static constexpr int kSlots = 15;
    static constexpr int kKeys = 58;
    static constexpr int kUserNotes = 4;
    static constexpr uint32_t kTriggerDelay = 3;
    static constexpr int kMinimumPulseMs = 20;
    enum pin : int {
        PN_OPEN_HH_DECAY = 2,
        PN_PEDAL_HH_DECAY = 3,
        PN_CLOSE_HH_DECAY = 4,
        PN_KICK_TRIG = 5,
        PN_HI_HAT_DECAY = 11,
        PN_USER1_NOTE = 32,
        PN_USER3_TRIG = 36,
    };
    enum slot_index : int { SLOT_KICK = 0, SLOT_SNARE = 1, SLOT_HI_HAT = 2, SLOT_USER1 = 11 };

    ug_drum_trigger();
    ug_base* create() override { return new ug_drum_trigger(); }
    void declare_pins(InterfaceObjectArray& list) override;
    void open() override;
    void resume() override;
    void handle_event(ug_event* e) override;

    // Each output group that is wired: the modules it feeds join a voice of
    // their own (numbered from 1 in slot order). Answers the last number.
    bool is_note_source() override { return false; }
    int32_t assign_voices() override;

    void render_block(int offset, int count) override;
    void note_off(int32_t channel, int32_t key, int32_t velocity) override;
    void note_on(int32_t channel, int32_t key, int32_t velocity) override;
    void on_midi_message(uint32_t time, uint32_t word) override;
    // No fast release, pressure or bend for a drum.
    void note_steal(int32_t, int32_t, int32_t) override {}

    // The drum key of a MIDI note: the user notes first, then the General
    // MIDI aliases, then the note itself below 58; -1 for none.
    int32_t drum_key(int32_t note) const;
    // The slot that answers a key, -1 when none (or when it is not wired).
    int32_t slot_of_key(int32_t key) const { return key >= 0 && key < kKeys ? key_table_[key] : -1; }
    int32_t slot_voice(int slot) const { return slots_[slot].voice; }
    float decay_value() const { return decay_value_; }
    int32_t minimum_pulse() const { return minimum_pulse_; }

    // The first pin of each slot's output group, in slot order.
    static const int kGroupPins[kSlots];

private:
    struct drum_slot {
        int32_t key = -1;
        int32_t voice = -1;
        UPlug* trigger = nullptr;
        USampBlock* trigger_block = nullptr;
        smart_output velocity;
        int32_t countdown = 0;  // samples for which the trigger is still written
        float trigger_level = 0.0f;
        uint32_t pulse_start = 0;
    };

    void pulse_edge(int32_t slot, bool start);
    bool trigger_high_in(int32_t voice) const;

    int16_t user_notes_[kUserNotes] = {62, 64, 70, 37};
    float decay_value_ = 0.0f;
    int32_t decay_countdown_ = 0;
    USampBlock* decay_block_ = nullptr;
    drum_slot slots_[kSlots];
    int32_t key_table_[kKeys];
    int32_t minimum_pulse_ = 0;
};
