/*
 * Produces samples by bending a 32-bit phase along a line of breakpoints and reading a cosine
 * table at the bent position. Changes of the wave pins rebuild one packed breakpoint array, which
 * the sample loop walks with an index kept from block to block. Pitch values are turned into phase
 * increments and compared with the highest increment the table allows; a crossing swaps the block
 * routine between sounding and silent. Opening has to fetch the tables and build the breakpoints
 * before the first block is processed.
 */
#include "modules/dsp/ug_oscillator_pd.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>

#include "document/pin_types.h"
#include "engine/lookup_table.h"
#include "modules/dsp/osc_phase.h"
#include "modules/dsp/osc_wavetables.h"
#include "modules/dsp/wavetable_set.h"

namespace {

using bp = ug_oscillator_pd::breakpoint;

// Breakpoints of each wave, in phase order.
constexpr bp kSaw[] = {{0, 0, 0}, {0.5f, 0.5f, -0.5f}, {1, 1, 0}};
// At the top depth of 0.97 the corners lie at 0, 0.2425, 0.2575, 0.7425, 0.7575 and 1: the read
// position rests at 0, runs to 0.5 within 0.015 of a cycle, rests again, then runs on to 1. At
// depth 0 the pairs coincide and leave a straight line.
constexpr bp kSquare[] = {{0, 0, 0}, {0, 0, 0.25f}, {0.5f, 0.5f, -0.25f}, {0.5f, 0.5f, 0.25f}, {1, 1, -0.25f}, {1, 1, 0}};
constexpr bp kPulse[] = {{0, 0, 0}, {0, 0, 0.5f}, {1, 1, -0.5f}, {1, 1, 0}};
// Here y runs to 2, so one cycle reads the cosine twice; depth only shifts the midpoint, to phase
// 0.25 at depth 0.5.
constexpr bp kDblSine[] = {{0, 0, 0}, {0.5f, 1, -0.5f}, {1, 2, 0}};
constexpr bp kSawPulse[] = {{0, 0, 0}, {0.5f, 0.5f, 0}, {1, 1, -0.5f}, {1, 1, 0}};
constexpr bp kReso1[] = {{0, 0, 1}, {1, 1, 0}};
constexpr bp kReso2[] = {{0, 0, 0}, {0.5f, 0.5f, 1}, {1, 1, 0}};
constexpr bp kReso3[] = {{0, 0, 1}, {0.5f, 0.5f, 1}, {1, 1, 0}};

std::span<const bp> records_of(int16_t w) {
    switch (w) {
        case ug_oscillator_pd::PD_SAW: return kSaw;
        case ug_oscillator_pd::PD_SQUARE: return kSquare;
        case ug_oscillator_pd::PD_PULSE: return kPulse;
        case ug_oscillator_pd::PD_DBL_SINE: return kDblSine;
        case ug_oscillator_pd::PD_SAW_PULSE: return kSawPulse;
        case ug_oscillator_pd::PD_RESO1: return kReso1;
        case ug_oscillator_pd::PD_RESO2: return kReso2;
        case ug_oscillator_pd::PD_RESO3: return kReso3;
        default: return {};
    }
}

// The top 23 bits of the phase as a fraction in [0, 1).
inline float phase_fraction(uint32_t phase) {
    // 0x3F800000 is the bit pattern of 1.0f, so the phase bits become the mantissa of a number in
    // [1, 2): phase 0x80000000 gives 1.5, hence 0.5. The result stays below 1, the position of
    // every wave's last breakpoint.
    const uint32_t bits = 0x3F800000u | (phase >> 9);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f - 1.0f;
}

constexpr const char* kWaveHelp = "Selects different wave shapes";

}  // namespace

ug_oscillator_pd::ug_oscillator_pd() { set_block_routine(&ug_oscillator_pd::process<false>); }

void ug_oscillator_pd::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(nullptr, "Pitch", DR_IN, DT_FSAMPLE, "5", "100, 0, 10, 0", IO_INPUT_MARK,
                                       "1 Volt per Octave, 5V = Middle A", &pitch_));
    pin_list_add(list, InterfaceObject(nullptr, "Modulation Depth", DR_IN, DT_FSAMPLE, "5", "", IO_INPUT_MARK,
                                       "Controls Waveshape distortion. 0 to 10 Volts = 0 to 100%", &depth_));
    pin_list_add(list, InterfaceObject(nullptr, "Audio Out", DR_OUT, DT_FSAMPLE, "0", "", 0, "", &out_));
    pin_list_add(list, InterfaceObject(&wave1_, "Wave1", DR_IN, DT_ENUM, "0",
                                       "Saw,Square,Pulse,Dbl Sine,Saw-Pulse,Reso1,Reso2,Reso3", IO_INPUT_MARK,
                                       kWaveHelp));
    // None is numbered -1 so that Saw is 0 in both lists, as in the wave enum.
    pin_list_add(list, InterfaceObject(&wave2_, "Wave2", DR_IN, DT_ENUM, "0",
                                       "None=-1,Saw,Square,Pulse,Dbl Sine,Saw-Pulse,Reso1,Reso2,Reso3", IO_INPUT_MARK,
                                       kWaveHelp));
    pin_list_add(list, InterfaceObject(&freq_scale_, "Freq Scale", DR_PARAMETER, DT_ENUM, "0",
                                       "1 Volt/Octave, 1 Volt/kHz ", 0,
                                       "Switches between 1 Volt per Octave or 1 Volt per kHz response."));
}

// Clamping to Saw and not to None keeps slot 0 filled, so there is a wave to play whatever Wave2
// holds.
int16_t ug_oscillator_pd::wave1() const { return std::clamp<int16_t>(wave1_, PD_SAW, PD_RESO3); }
int16_t ug_oscillator_pd::wave2() const { return std::clamp<int16_t>(wave2_, PD_NONE, PD_RESO3); }

// At 44100 Hz this is about 0.000997, a time constant of roughly 1000 samples.
float ug_oscillator_pd::dc_coefficient(float sample_rate) { return 2.0f * std::sin(21.99115f / sample_rate); }

void ug_oscillator_pd::open() {
    pitch_table_ = reinterpret_cast<const uint32_t*>(build_osc_pitch_lookup(this)->int_data());
    const Uwavetable& cosine = *shared_cosine_wavetables().front();
    sample_rate_ = sample_rate();
    ug_base::open();
    increment_ = 0;
    cosine_ = cosine.float_data();
    band_high_ = cosine.band_high;
    build_pd_breakpoints();
    dc_k_ = dc_coefficient(sample_rate_);
    get_plug(PN_AUDIO_OUT)->set_pin_state(own_clock_, ST_RUN);
}

// Packs the chosen waves one after another: Saw then Square gives starts 0 and 3, sizes 3 and 6.
// The longest list has 6 entries, so two waves need at most 12 of the 18 records. The phase is
// left alone, so a change in mid-cycle restarts at Wave1 and the loop in process walks forward to
// the right segment.
void ug_oscillator_pd::build_pd_breakpoints() {
    record_count_ = 0;
    int slot = 0;
    for (const int16_t w : {wave1(), wave2()}) {
        const std::span<const bp> list = records_of(w);
        if (list.empty()) continue;  // "None": the slot is given back
        wave_start_[slot] = record_count_;
        wave_size_[slot] = static_cast<int>(list.size());
        resonance_[slot] = w >= PD_RESO1 ? 1 : 0;
        for (bp r : list) {
            if (w != PD_DBL_SINE) r.y = r.x0;
            records_[record_count_++] = r;
        }
        ++slot;
    }
    for (; slot < 3; ++slot) {
        wave_start_[slot] = 0;
        wave_size_[slot] = 0;
        resonance_[slot] = 0;
    }
    start_wave(0);
}

void ug_oscillator_pd::start_wave(int slot) {
    current_wave_ = slot;
    current_breakpoint_ = first_breakpoint_ = wave_start_[slot];
    last_breakpoint_ = first_breakpoint_ + std::max(wave_size_[slot], 2) - 1;
    resonance_mode_ = resonance_[slot] != 0;
}

uint32_t ug_oscillator_pd::pitch_to_increment(float v) {
    const uint32_t inc = ::pitch_to_increment(pitch_table_, freq_scale_, sample_rate_, v);
    // An increment equal to the limit still sounds. The streaming routine gets here for each
    // sample, so a crossing can replace the routine while the current block runs on to its end in
    // the old one.
    const bool above = band_high_ < inc;
    if (above != above_limit_) {
        above_limit_ = above;
        choose_routine();
    }
    return inc;
}

void ug_oscillator_pd::choose_routine() {
    const bool streams = get_plug(PN_PITCH)->get_state() == ST_RUN;
    if (streams) {
        if (above_limit_)
            set_block_routine(&ug_oscillator_pd::process_silent_modulated);
        else
            set_block_routine(&ug_oscillator_pd::process<true>);
    } else if (above_limit_) {
        set_block_routine(&ug_oscillator_pd::process_silent);
    } else {
        set_block_routine(&ug_oscillator_pd::process<false>);
    }
}

void ug_oscillator_pd::on_plug_state_change(uint32_t time, connector* c, int32_t state) {
    const UPlug* pin = c->to;
    // A static pitch is converted once, here; a change of Freq Scale alters the result for the
    // same voltage, so it needs this too.
    if ((pin == get_plug(PN_PITCH) || pin == get_plug(PN_FREQ_SCALE)) && get_plug(PN_PITCH)->get_state() != ST_RUN)
        increment_ = pitch_to_increment(get_plug(PN_PITCH)->get_value());
    if (pin == get_plug(PN_WAVE1) || pin == get_plug(PN_WAVE2)) build_pd_breakpoints();
    // Needed even without a crossing of the limit, since the pitch may have started or stopped
    // streaming.
    choose_routine();
}

template <bool PitchStreams>
void ug_oscillator_pd::process(int offset, int count) {
    const float* depth = depth_ + offset;
    [[maybe_unused]] const float* pitch = pitch_ + offset;
    float* out = out_ + offset;
    const float* table = cosine_;
    const float k = dc_k_;
    uint32_t phase = phase_;
    float dc = dc_;
    int a = current_breakpoint_;
    for (int i = 0; i < count; ++i) {
        float u = depth[i];
        if (!(u > 0.0f)) u = 0.0f;  // NaN too
        // Stopping at 0.97 keeps the steep segments 0.015 of a cycle wide; at 1 they would shrink
        // to nothing and become jumps.
        if (!(u < kMaxDepth)) u = kMaxDepth;
        const float w = phase_fraction(phase);
        const bool reso = resonance_mode_;
        const breakpoint* r = records_;
        // Depth can move the breakpoints at each sample, so the index is corrected both ways:
        // forward past points at or before w, then back from points after it. Coinciding points
        // are stepped over, which leaves p0 <= w < p1 and the division below without a zero
        // divisor.
        auto pos = [r, u, reso](int j) { return reso ? r[j].x0 : r[j].x0 + u * r[j].c; };
        while (a + 1 < last_breakpoint_ && pos(a + 1) <= w) ++a;
        while (a > first_breakpoint_ && w < pos(a)) --a;
        const float p0 = pos(a);
        const float p1 = pos(a + 1);
        const float v0 = reso ? r[a].c : r[a].y;
        const float v1 = reso ? r[a + 1].c : r[a + 1].y;
        // Saw at depth 0.5 has its corner at 0.25: w = 0.1 gives 0.5 / 0.25 * 0.1 = 0.2, and w =
        // 0.625 gives 0.75.
        const float v = v0 + (v1 - v0) / (p1 - p0) * (w - p0);
        const float d = reso ? w * (10.0f * u + 1.0f) : v;
        // d reaches 2 for Dbl Sine and nearly 10.7 for the resonance waves, so the product can
        // exceed 32 bits, where a plain cast to an unsigned phase would be undefined.
        float s = wavetable_read(table, phase_wrap(d * 4294967296.0f));
        // The window v blends the cosine with a constant 0.5: v = 1 passes the cosine, v = 0
        // leaves 0.5.
        if (reso) s = 0.5f - 0.5f * v + s * v;
        out[i] = s - dc;
        dc -= k * (dc - s);
        const uint32_t before = phase;
        if constexpr (PitchStreams)
            phase += pitch_to_increment(pitch[i]);
        else
            phase += increment_;
        // Unsigned overflow marks the end of a cycle; an increment of 0 does not trigger it.
        if (phase < before) {
            // The next cycle plays the next wave slot (back to Wave1 after
            // the last).
            int next = current_wave_ + 1;
            // A start of 0 marks an empty slot, as a filled slot after the first starts at 2 or
            // later. With two waves, slot 2 is empty and the sequence goes 0, 1, 0.
            if (next >= 3 || wave_start_[next] == 0) next = 0;
            start_wave(next);
            a = current_breakpoint_;
        }
    }
    phase_ = phase;
    dc_ = dc;
    current_breakpoint_ = a;
}

void ug_oscillator_pd::process_silent(int offset, int count) { std::fill(out_ + offset, out_ + offset + count, 0.0f); }

// Checks only the first pitch of the block, to find out when it falls back to the limit; a fall
// later in the block is noticed at the start of the next one.
void ug_oscillator_pd::process_silent_modulated(int offset, int count) {
    pitch_to_increment(pitch_[offset]);
    std::fill(out_ + offset, out_ + offset + count, 0.0f);
}

// The template body is in this source file, so other translation units can link to it only through
// these instantiations.
template void ug_oscillator_pd::process<false>(int, int);
template void ug_oscillator_pd::process<true>(int, int);
