#pragma once
// "Midi to CV": the usual note source of a polyphonic container. Each voice
// gets a gate, a pitch with glide and pitch bend, a velocity and an
// aftertouch voltage. The gate of every note rises 3 samples after its note
// on; a legato note in mono mode without retrigger keeps it high.
#include <cstdint>

#include "engine/smart_output.h"
#include "modules/midi/ug_notesource.h"

class ug_midi_to_cv : public ug_notesource {
public:
    enum pin : int {
        PN_BEND_RANGE = 2,
        PN_GATE = 3,
        PN_PITCH = 4,
        PN_VELOCITY = 5,
        PN_AFTERTOUCH = 6,
        PN_MONO_MODE = 7,
        PN_RETRIGGER = 8,
        PN_PORTAMENTO = 9,
    };
    // The samples between a note's on (or off) and its gate step.
    static constexpr uint32_t kGateDelay = 3;

    ug_midi_to_cv();

    void handle_event(ug_event* e) override;
    ug_base* create() override { return new ug_midi_to_cv(); }
    void resume() override;
    void declare_pins(InterfaceObjectArray& list) override;
    void open() override;
    void render_block(int offset, int count) override;
    void note_off(int32_t channel, int32_t note, int32_t velocity) override;
    void note_steal(int32_t channel, int32_t note, int32_t velocity) override;
    void note_on(int32_t channel, int32_t note, int32_t velocity) override;
    void on_midi_message(uint32_t time, uint32_t word) override;
    void on_channel_pressure(float value) override;
    void on_pitch_bend(float value) override;

    // The pitch of a note: 1/120 per semitone, note 69 = 0.5 (5 V).
    static float note_pitch(int32_t note);
    // Glide length in samples for a "Portamento Time" value (1.0 = 10 V).
    static double glide_samples(float portamento, float sample_rate);

    float glide_position() const { return glide_position_; }
    float glide_increment() const { return glide_increment_; }
    float bend_position() const { return bend_position_; }
    float bend_increment() const { return bend_increment_; }
    float master_glide_position() const { return master_glide_position_; }
    int32_t last_held_note() const { return last_held_note_; }

private:
    void gate_step();
    void start_glide(float start, float target);
    float portamento_value();
    // (target - start) over the glide length; 0 when that is not a number.
    float glide_increment_for(float start, float target);

    int16_t bend_range_ = 12;
    int32_t last_held_note_ = -1;
    smart_output gate_;
    smart_output velocity_;
    smart_output aftertouch_;
    float* pitch_ = nullptr;
    float glide_target_ = 0.0f;
    float glide_increment_ = 0.0f;
    float glide_position_ = 0.0f;
    float master_glide_target_ = 0.0f;
    float master_glide_increment_ = 0.0f;
    float master_glide_position_ = 0.0f;
    float bend_position_ = 0.0f;
    float bend_target_ = 0.0f;
    float bend_increment_ = 0.0f;
    float pending_gate_ = 0.0f;
};
