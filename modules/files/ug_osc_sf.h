#pragma once
// "Soundfont Oscillator": one voice of a SoundFont 2 bank played from
// control voltages. A rising "Gate" starts the zone that "Pitch" (as the
// nearest key, 5 V = key 69) and "Velocity" choose; the sample then follows
// "Pitch" continuously at 1 V per octave. No envelope and no MIDI: the patch
// shapes the output. It uses channel slot 0 of its document's bank.
#include <cstdint>
#include <string>

#include "engine/ug_base.h"
#include "modules/files/ug_soundfont_user.h"

class soundfont_source;

class ug_osc_sf : public ug_base, public ug_soundfont_user {
public:
    enum pin : int {
        PN_FILE = 0,
        PN_BANK = 1,
        PN_PATCH = 2,
        PN_GATE = 3,
        PN_PITCH = 4,
        PN_VELOCITY = 5,
        PN_LEFT = 6,
        PN_RIGHT = 7,
        PN_IGNORE_PROGRAM_CHANGE = 8,
    };
    static constexpr int32_t kSelectionChanged = 1;
    static constexpr int32_t kBankLoaded = 9;

    ug_osc_sf();
    ug_base* create() override { return new ug_osc_sf(); }
    void declare_pins(InterfaceObjectArray& list) override;
    void open() override;
    void on_gui_message(int32_t code, int32_t value) override;
    void on_plug_state_change(uint32_t time, connector* c, int32_t state) override;
    void on_program_change(int32_t channel, int32_t program) override;

    // The key of a pitch value (1.0 = 10 V), rounded to the nearest, 0..127.
    static int pitch_to_key(float pitch);
    // The velocity of a value, its fraction dropped, 0..127.
    static int value_to_velocity(float value);

    bool playing() const { return playing_; }
    bool gate() const { return gate_flag_ != 0; }
    float root_pitch() const { return root_pitch_; }
    // The step for a pitch value on the playing zone.
    uint32_t step_for_pitch(float pitch) const;

private:
    using routine = void (ug_osc_sf::*)(int, int);

    ug_osc_sf* first_voice();
    soundfont_source* source();
    void set_first_rom_flag(int32_t flag);
    void start_note(float pitch, float velocity);
    void end_voice();
    void restart();
    void gate_change(float value);
    void select_routine();
    bool gate_streams() const;
    bool pitch_streams() const;

    void gate_splitter(int offset, int count);
    void silence_sound(int offset, int count);
    void silence_routine(int offset, int count);
    // Mono and stereo zones alike (the voice core writes each side).
    template <bool StreamingPitch>
    void play(int offset, int count);

    uint8_t gate_flag_ = 0;
    float* left_ = nullptr;
    float* right_ = nullptr;
    float* gate_in_ = nullptr;
    float* pitch_in_ = nullptr;
    float* velocity_in_ = nullptr;
    float root_pitch_ = 0.5f;
    double rate_ratio_ = 1.0;  // sample rate of the sample / engine rate
    std::string file_text_;
    int16_t bank_value_ = 0;
    int16_t patch_value_ = 0;
    uint8_t ignore_program_change_ = 1;
    routine sound_ = &ug_osc_sf::silence_sound;
    bool playing_ = false;
};
