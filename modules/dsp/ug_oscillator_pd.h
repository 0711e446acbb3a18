#pragma once
// "Phase Dist Osc": a cosine cycle read through a distorted phase. Each
// wave bends the phase of a cycle along a piecewise-linear curve whose
// breakpoints move with "Modulation Depth" (at depth 0 every curve but
// "Dbl Sine" is the identity: a plain cosine); the three resonance waves
// instead window a cosine running at a multiple of the pitch. "Wave1" and
// "Wave2" alternate cycle by cycle ("Wave2" "None": Wave1 only). A slow DC
// tracker (about 7 Hz) removes the offset the distortion makes; above the
// cosine table's alias limit the output is silent, phase and DC kept.
// The output always streams; the module never sleeps.
#include <cstdint>

#include "engine/ug_base.h"
#include "modules/dsp/osc_pitch.h"

class ug_oscillator_pd : public ug_base {
public:
    enum pin : int {
        PN_PITCH = 0,
        PN_MODULATION_DEPTH = 1,
        PN_AUDIO_OUT = 2,
        PN_WAVE1 = 3,
        PN_WAVE2 = 4,
        PN_FREQ_SCALE = 5,
    };
    enum wave : int16_t {
        PD_NONE = -1,
        PD_SAW = 0,
        PD_SQUARE = 1,
        PD_PULSE = 2,
        PD_DBL_SINE = 3,
        PD_SAW_PULSE = 4,
        PD_RESO1 = 5,
        PD_RESO2 = 6,
        PD_RESO3 = 7,
    };
    // {x0, y, c}: for a plain wave the breakpoint lies at phase x0 + u c
    // (u the depth) and maps it to y; for a resonance wave it lies at x0
    // and c is the window there.
    struct breakpoint {
        float x0;
        float y;
        float c;
    };
    static constexpr int kMaxBreakpoints = 18;
    static constexpr float kMaxDepth = 0.97f;

    ug_oscillator_pd();
    ug_base* create() override { return new ug_oscillator_pd(); }
    void declare_pins(InterfaceObjectArray& list) override;
    void open() override;
    void on_plug_state_change(uint32_t time, connector* c, int32_t state) override;

    void build_pd_breakpoints();
    // The increment of a pitch value; a crossing of the alias limit
    // chooses the routine anew.
    uint32_t pitch_to_increment(float v);
    void choose_routine();

    // `process` (static pitch) and `process_modulated` (streaming pitch).
    template <bool PitchStreams>
    void process(int offset, int count);
    void process_silent(int offset, int count);
    void process_silent_modulated(int offset, int count);

    // The waves played: values outside the lists read as their nearest item.
    int16_t wave1() const;
    int16_t wave2() const;
    // 2 sin(7 pi / sr): the tracker's coefficient at that rate.
    static float dc_coefficient(float sample_rate);

    uint32_t phase() const { return phase_; }
    uint32_t increment() const { return increment_; }
    float dc_state() const { return dc_; }
    float dc_k() const { return dc_k_; }
    bool above_limit() const { return above_limit_; }
    int current_wave() const { return current_wave_; }
    int breakpoint_count() const { return record_count_; }

private:
    void start_wave(int slot);

    uint32_t phase_ = 0;
    uint32_t increment_ = 0;
    const uint32_t* pitch_table_ = nullptr;
    int16_t wave1_ = PD_SAW;
    int16_t wave2_ = PD_SAW;
    float dc_ = 0.0f;
    bool above_limit_ = false;
    int wave_start_[3] = {0, 0, 0};
    int wave_size_[3] = {0, 0, 0};
    uint8_t resonance_[3] = {0, 0, 0};
    int current_wave_ = 0;
    breakpoint records_[kMaxBreakpoints] = {};
    int record_count_ = 0;
    int current_breakpoint_ = 0;
    int first_breakpoint_ = 0;  // of the wave playing
    int last_breakpoint_ = 0;
    bool resonance_mode_ = false;
    int16_t freq_scale_ = FS_VOLT_PER_OCTAVE;
    const float* cosine_ = nullptr;
    uint32_t band_high_ = 0xFFFFFFFFu;
    float* pitch_ = nullptr;
    float* depth_ = nullptr;
    float* out_ = nullptr;
    // Per unit: two instances may run at different rates.
    float dc_k_ = 0.0f;
    float sample_rate_ = 44100.0f;
};
