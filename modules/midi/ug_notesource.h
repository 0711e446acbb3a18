#pragma once
// Base of the note sources: one instance per voice of a polyphonic
// container. The instance of voice 0 (the master) reads "MIDI In", decodes
// the channel voice messages and drives the container's voices; every
// instance carries out the note events its voice receives.
#include <cstdint>
#include <vector>

#include "engine/midi_ring.h"
#include "engine/note_source.h"
#include "engine/ug_base.h"

class VoiceList;

class ug_notesource : public ug_base, public note_source {
public:
    static constexpr int kChannels = 16;

    // The state of one MIDI channel, shared by the master and its clones.
    struct channel_state {
        float bend;        // last pitch bend, -1 .. 8191/8192
        float bend_range;  // semitones
    };

    enum pin : int {
        PN_MIDI_IN = 0,
        PN_CHANNEL = 1,
    };

    ug_notesource();

    void process_with_events(int n) override;
    void handle_event(ug_event* e) override;
    ug_base* create() override { return new ug_notesource(); }
    void on_plug_state_change(uint32_t time, connector* c, int32_t state) override;
    void declare_pins(InterfaceObjectArray& list) override;
    void open() override;
    void close() override;

    // What the container asks of a note source.
    bool uses_cloned_voices() override { return is_note_source(); }

    // True: the container clones every voice of its polyphony ahead of time.
    virtual bool is_note_source() { return true; }
    // The block routine; nothing here.
    virtual void render_block(int offset, int count) {}
    // After every voice was released for a change of "Channel".
    virtual void reset_notes() {}
    virtual void on_bank_select(int32_t channel, int32_t bank) {}
    virtual void note_off(int32_t channel, int32_t note, int32_t velocity) {}
    // A new note for the channel and note this released voice still sounds.
    virtual void note_steal(int32_t channel, int32_t note, int32_t velocity) {}
    virtual void note_on(int32_t channel, int32_t note, int32_t velocity);
    // Master only: one word that passed the channel rule, at its sample.
    virtual void on_midi_message(uint32_t time, uint32_t word);
    virtual void on_channel_pressure(float value) {}
    virtual void on_pitch_bend(float value) {}

    // An envelope of this voice registers at its open; a stolen voice fades
    // them out (event 9 from note_steal).
    void add_envelope(ug_base* envelope) override { envelopes_.push_back(envelope); }
    const std::vector<ug_base*>& envelopes() const { return envelopes_; }

    bool is_master() { return get_original() == this; }
    int16_t note_channel() const { return note_channel_; }
    int16_t note() const { return note_; }
    const channel_state& channel_table(int ch) const { return table_[ch & 0x0F]; }
    bool sustained(int ch) const { return sustain_[ch & 0x0F] != 0; }
    int16_t data_entry() const { return data_entry_; }
    int16_t parameter_number() const { return parameter_number_; }

protected:
    // Note off as the decoder does it: held by the pedal, or released.
    void release_note(uint32_t time, int32_t channel, int32_t note, int32_t velocity);
    // An event taken from the container's pool (made when it has none).
    void post_event(EventProcessor* to, uint32_t time, int32_t type, int32_t p1, int32_t p2, void* payload = nullptr);
    // Event 9 to every listed envelope at the current time.
    void steal_envelopes(int32_t channel, int32_t note, int32_t velocity);
    VoiceList* voice_list() const { return voices_; }
    ug_notesource* master_instance();

    int16_t channel_ = -1;
    midi_input midi_in_;
    channel_state* table_ = own_table_;
    int16_t note_channel_ = -1;  // none before the first note
    int16_t note_ = 0;
    int16_t mono_mode_ = 0;
    int16_t retrigger_ = 0;
    int16_t data_entry_ = 0;
    int16_t parameter_number_ = 0;
    uint8_t sustain_[kChannels] = {};
    std::vector<ug_base*> envelopes_;
    int32_t last_channel_ = -1;

private:
    void render_forwarder(int offset, int count) { render_block(offset, count); }
    void on_controller(uint32_t time, int32_t channel, int32_t controller, int32_t value);
    // Event `type` with `p1` to every instance whose note channel is `channel`.
    void post_to_channel(uint32_t time, int32_t channel, int32_t type, int32_t p1);

    channel_state own_table_[kChannels] = {};
    VoiceList* voices_ = nullptr;
};
