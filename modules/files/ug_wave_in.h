#pragma once
// "Wave Player" and the hidden "Audio In": a WAVE file streamed from disk
// (or from the patch's embedded files) through a 4096-float buffer and
// resampled with the 8-tap interpolator. A rising "Gate" starts the file
// from its beginning; "Pitch Shift" transposes it at 1 V per octave (5 V
// plays the file at its own rate); the file's first "smpl" loop repeats
// while the gate is high. "Audio In" also has "Mode", whose "Soundcard In"
// plays nothing (zeros, outputs stopped) inside the plug-in.
#include <cstdint>
#include <string>

#include "engine/sinc_table.h"
#include "engine/ug_soundcard.h"
#include "modules/files/wav_reader.h"

class ug_wave_in : public ug_soundcard_in_base {
public:
    enum pin : int {
        PN_GATE = 0,
        PN_PITCH = 1,
        PN_LEFT = 2,
        PN_RIGHT = 3,
        PN_FILE_NAME = 4,
        PN_MODE = 5,
    };
    static constexpr int kBufferSize = 4096;  // floats
    static constexpr int kHistory = 8;        // frames kept from the previous fill

    ug_wave_in();
    ug_base* create() override { return new ug_wave_in(); }
    void declare_pins(InterfaceObjectArray& list) override;
    void open() override;
    void on_plug_state_change(uint32_t time, connector* c, int32_t state) override;

    // The 8.24 step for a Pitch Shift value (1.0 = 10 V) with the loaded
    // file's rate: 2^((v - 0.5) x 10) x file rate / engine rate frames a
    // sample, computed in double, truncated once and held to 255 frames.
    uint32_t step_for_pitch(float pitch) const;

    const wav_reader& reader() const { return reader_; }
    bool playing() const { return sound_ == &ug_wave_in::play<1> || sound_ == &ug_wave_in::play<2>; }
    uint32_t step() const { return step_; }

protected:
    // The pins of "Wave Player" (the first five).
    void declare_player_pins(InterfaceObjectArray& list);

private:
    using sound_routine = void (ug_wave_in::*)(int, int);

    // Loads the file named by "File Name" unless it is the one loaded;
    // false after reporting a problem.
    bool wav_load();
    void start_playback();
    // The next piece of the file behind the history; false at the data's end.
    bool refill();
    void select_file_routines();

    void gate_splitter(int offset, int count);
    void idle_routine(int offset, int count);
    void silent_routine(int offset, int count);
    // Mono or stereo frames.
    template <int Channels>
    void play(int offset, int count);
    // Both outputs stop at the sample; the rest of the run is zeros.
    void finish_run(int offset, int at, int count);

    std::string file_name_;
    int16_t mode_ = 0;
    float* gate_in_ = nullptr;
    float* pitch_in_ = nullptr;
    float* left_ = nullptr;
    float* right_ = nullptr;
    uint8_t gate_state_ = 0;
    bool file_mode_ = true;
    wav_reader reader_;
    uint32_t step_ = 0;
    uint32_t phase_ = 0;
    int index_ = 0;     // the current frame's first float in the buffer
    int end_mark_ = 0;  // reaching it refills
    const sinc_pair_table* table_ = nullptr;
    sound_routine sound_ = &ug_wave_in::idle_routine;
    int32_t gate_stream_state_ = 0;
    int32_t pitch_stream_state_ = 0;
    std::string last_loaded_name_;
    uint32_t opened_at_ = 0;  // the initial pin values arrive at this time
    float buffer_[kBufferSize] = {};
};

class ug_wave_player : public ug_wave_in {
public:
    ug_base* create() override { return new ug_wave_player(); }
    void declare_pins(InterfaceObjectArray& list) override { declare_player_pins(list); }
};
