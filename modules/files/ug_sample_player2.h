#pragma once
// "Soundfont Player": a note source that plays a SoundFont 2 bank from
// MIDI, one clone per voice of its polyphonic container. The master decodes
// "MIDI In" (channels switched off in the document ignore everything); each
// voice plays one zone through a linear volume envelope (attack, decay,
// sustain, release from the zone's generators) to two outputs. Velocity only
// chooses the zone.
//
// "Sample Player obsolete" decodes MIDI like the base note source and
// sounds nothing: it keeps old patches loading.
#include <cstdint>

#include "modules/files/ug_soundfont_user.h"
#include "modules/midi/ug_notesource.h"

class soundfont_source;

class ug_sample_player2 : public ug_notesource, public ug_soundfont_user {
public:
    enum pin : int {
        PN_MIDI_IN = 0,
        PN_LEFT = 1,
        PN_RIGHT = 2,
        PN_BANK = 3,
        PN_PATCH = 4,
    };
    // Document messages: the selection changed; another bank was loaded.
    static constexpr int32_t kSelectionChanged = 1;
    static constexpr int32_t kBankLoaded = 9;

    enum envelope_state : int32_t { ENV_ATTACK = 0, ENV_DECAY = 1, ENV_SUSTAIN = 2, ENV_RELEASE = 3, ENV_IDLE = 4 };

    ug_sample_player2();
    ~ug_sample_player2() override;

    ug_base* create() override { return new ug_sample_player2(); }
    void declare_pins(InterfaceObjectArray& list) override;
    void open() override;
    void on_gui_message(int32_t code, int32_t value) override;
    void on_plug_state_change(uint32_t time, connector* c, int32_t state) override;
    void on_program_change(int32_t channel, int32_t program) override;
    void reset_notes() override;
    void on_bank_select(int32_t channel, int32_t bank) override;
    void note_off(int32_t channel, int32_t note, int32_t velocity) override;
    void note_steal(int32_t channel, int32_t note, int32_t velocity) override;
    void note_on(int32_t channel, int32_t note, int32_t velocity) override;
    void on_midi_message(uint32_t time, uint32_t word) override;
    void on_pitch_bend(float value) override;

    // Samples of one envelope segment of time value t: the timecents t x
    // 1200 - 8000 as seconds, at least one sample.
    static double segment_samples(double t, double sample_rate);

    int32_t envelope_state() const { return env_state_; }
    float envelope_level() const { return level_; }
    float envelope_increment() const { return increment_; }
    int64_t next_envelope_time() const { return next_time_; }
    float bend() const { return bend_; }
    // Root key and tuning (semitones) of the playing zone, copied at note on.
    int32_t root_key() const { return root_; }
    double tuning() const { return tune_; }

private:
    ug_sample_player2* first_voice();
    soundfont_source* source();
    void set_first_rom_flag(int32_t flag);
    void compute_step();
    void envelope_step();
    void segment(float target, float t);
    void end_of_voice();
    // Block routines.
    void silence_routine(int offset, int count);
    void finish_routine(int offset, int count);
    // Mono and stereo zones alike (the voice core writes each side).
    void play_routine(int offset, int count);

    int64_t next_time_ = -1;
    float* left_ = nullptr;
    float* right_ = nullptr;
    float level_ = 0.0f;
    float increment_ = 0.0f;
    float bend_ = 0.0f;
    float attack_ = 0.0f;
    float decay_ = 0.0f;
    float sustain_ = 0.0f;
    float release_ = 0.0f;
    int32_t env_state_ = ENV_IDLE;
    int16_t bank_value_ = 0;
    int16_t patch_value_ = 0;
    bool held_ = false;
    int32_t root_ = 60;
    double tune_ = 0.0;
};

class ug_sample_player : public ug_notesource {
public:
    ug_base* create() override { return new ug_sample_player(); }
    void declare_pins(InterfaceObjectArray& list) override;

private:
    std::string file_name_;
};
