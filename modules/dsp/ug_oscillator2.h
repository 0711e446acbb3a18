#pragma once
// "Oscillator": sine, rising saw, falling ramp, triangle and pulse from the
// band-limited tables, white and pink noise; 1 V per octave or 1 V per kHz;
// pulse width, phase modulation, hard sync with sub-sample timing and an
// optional four-sample crossfade, and a 20-sample crossfade at every change
// of band table. The output always streams; the module never sleeps.
#include <cstdint>

#include "engine/ug_base.h"
#include "modules/dsp/osc_pitch.h"
#include "modules/dsp/osc_wavetables.h"

class ug_oscillator2 : public ug_base {
public:
    enum waveform : int16_t {
        WS_SINE = 0,
        WS_SAW = 1,
        WS_RAMP = 2,
        WS_TRIANGLE = 3,
        WS_PULSE = 4,
        WS_WHITE_NOISE = 5,
        WS_PINK_NOISE = 6,
    };
    enum pin : int {
        PN_PITCH = 0,
        PN_PULSE_WIDTH = 1,
        PN_WAVEFORM = 2,
        PN_AUDIO_OUT = 3,
        PN_SYNC = 4,
        PN_PHASE_MOD = 5,
        PN_FREQ_SCALE = 6,
        PN_PM_DEPTH = 7,
        PN_SMOOTH_PEAKS = 8,
        PN_SYNC_XFADE = 9,
    };
    static constexpr int kTableCrossfadeLength = 20;
    static constexpr int kSyncCrossfadeLength = 4;

    ug_oscillator2();
    ug_base* create() override { return new ug_oscillator2(); }
    // A noise generator state of the engine's own for the clone.
    ug_base* clone() override;
    void declare_pins(InterfaceObjectArray& list) override;
    void open() override;
    void on_plug_state_change(uint32_t time, connector* c, int32_t state) override;

    void start_phase();
    void select_table_set();
    void select_band_table(uint32_t increment);
    void select_osc_routine();
    uint32_t pitch_to_increment(float v) const {
        return ::pitch_to_increment(pitch_table_, freq_scale_, sample_rate_, v);
    }

    // Table routines: kind (plain, negated, pulse with static width, pulse
    // with streaming width) x pitch streaming x Phase Mod streaming.
    enum routine_kind : int { RK_PLAIN = 0, RK_NEGATED = 1, RK_PULSE = 2, RK_PULSE_STREAMING = 3 };
    template <int Kind, bool PitchStreams, bool PmStreams>
    void table_routine(int offset, int count);
    void white_noise_routine(int offset, int count);
    void pink_noise_routine(int offset, int count);
    void table_crossfade_routine(int offset, int count);
    void sync_routine(int offset, int count);
    void sync_crossfade(int offset, int count);

    // The waveform played: the "Waveform" value, a value outside the list
    // clamped to its first or last item.
    int16_t waveform() const;
    uint32_t phase() const { return phase_; }
    uint32_t increment() const { return increment_; }
    int32_t phase_mod_offset() const { return pm_offset_; }
    uint32_t pulse_offset() const { return pw_offset_; }
    uint32_t sync_jump() const { return sync_jump_; }
    bool sync_low() const { return sync_low_; }
    float last_sync_sample() const { return last_sync_; }
    int table_crossfade_left() const { return table_xfade_left_; }
    int sync_crossfade_left() const { return sync_xfade_left_; }
    const Uwavetable* current_table() const { return current_table_; }
    const Uwavetable* faded_to_table() const { return new_table_; }
    const wavetable_set* table_set() const { return table_set_; }
    uint32_t noise_state() const { return noise_state_; }

private:
    using osc_routine = void (ug_oscillator2::*)(int, int);
    static const osc_routine kTableRoutines[2][4][2];

    bool streams(int pin) const { return get_plug(pin)->get_state() == ST_RUN; }
    float value(int pin) const { return get_plug(pin)->get_value(); }
    void use_table(const Uwavetable* t);

    uint32_t phase_ = 0;
    uint32_t increment_ = 0;
    uint32_t band_high_ = 0xFFFFFFFFu;
    uint32_t band_low_ = 0xFFFFFFFFu;
    const Uwavetable* current_table_ = nullptr;
    const uint32_t* pitch_table_ = nullptr;
    int16_t waveform_ = WS_SAW;
    const Uwavetable* new_table_ = nullptr;
    const wavetable_set* table_set_ = nullptr;
    float pink_[6] = {};
    float last_sync_ = 0.0f;
    bool smooth_peaks_ = true;
    bool sync_xfade_ = true;
    uint32_t pw_offset_ = 0;
    uint32_t sync_jump_ = 0;
    int sync_xfade_left_ = 0;
    int table_xfade_left_ = 0;
    osc_routine inner_routine_ = nullptr;
    osc_routine base_routine_ = nullptr;
    bool sync_low_ = false;
    int32_t pm_offset_ = 0;
    int16_t freq_scale_ = FS_VOLT_PER_OCTAVE;
    const float* samples_ = nullptr;
    float* pitch_ = nullptr;
    float* pulse_width_ = nullptr;
    float* sync_ = nullptr;
    float* phase_mod_ = nullptr;
    float* pm_depth_ = nullptr;
    float* out_ = nullptr;

    const osc_wavetables* tables_ = nullptr;
    float sample_rate_ = 44100.0f;
    // This unit's white-noise generator (pink noise filters it).
    uint32_t noise_state_ = 0;
};
