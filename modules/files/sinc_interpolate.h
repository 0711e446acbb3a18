#pragma once
// The 8-tap interpolation that sample playback shares: the frames from 3
// before to 4 after the current one, weighted by two neighbouring phase
// sets of the shared "Sine-C Interpolation" kernel (33 sets of 8) and
// blended by the phase's low 19 bits. The read position is an 8.24 fixed
// point phase: whole frames in the top byte, the fraction below.
//
// The two sets' sums are the two lanes of one SSE2 register, each formed in
// double tap after tap from 0 in the kernel's order, and blended as
// A x (2^19 - f) + B x f: the results are those of the plain per-tap sums,
// bit for bit. A stereo pair is two such registers in one pass, one lane
// per channel.
//
// Playback runs step the position first and interpolate after, with no
// branch but the loop's own: the owner bounds a run so that no step reaches
// the limit its routine watches (sinc_steps_within) and handles that step
// on its own.
#include <cstddef>
#include <cstdint>

#include "engine/sinc_table.h"

// The largest step: 255 frames a sample, so that phase plus step never
// leaves 32 bits.
constexpr uint32_t kMaxInterpolationStep = 0xFF000000u;

// The 8.24 step of a playback ratio (frames per output sample), in double,
// its fraction dropped once, held to 0 .. kMaxInterpolationStep (not a
// number gives 0).
inline uint32_t interpolation_step(double ratio) {
    const double s = ratio * 16777216.0;
    if (!(s > 0.0)) return 0;
    if (s >= static_cast<double>(kMaxInterpolationStep)) return kMaxInterpolationStep;
    return static_cast<uint32_t>(s);
}

// Full scale at the outputs: 16-bit frames (32767 gives 0.25) and float
// frames (1.0 gives 0.5).
inline constexpr double kSincScaleInt16 = 1.0 / 68719476736.0;  // 2^-36
inline constexpr double kSincScaleFloat = 1.0 / 1048576.0;      // 2^-20

// One value from the 8 frames around `x` (consecutive) at the phase.
float sinc_interpolate(const sinc_pair_table& t, const int16_t* x, uint32_t phase);
float sinc_interpolate(const sinc_pair_table& t, const float* x, uint32_t phase);

// How many of the next `n` steps keep the position short of `room` whole
// frames ahead, from a phase below 2^24 (a room below 1 counts as 1, so
// steps that do not advance are within); `steps` is one step a sample, or
// null for `step` throughout.
int sinc_steps_within(int64_t room, uint32_t phase, uint32_t step, const uint32_t* steps, int n);

// The state a playback run carries on: the phase (below 2^24 between
// samples), and a level raised by `increment` before each sample and
// multiplied in (1 and 0 play the values as they are).
struct sinc_run {
    uint32_t phase = 0;
    float level = 1.0f;
    float increment = 0.0f;
    uint32_t step = 0;               // when `steps` is null
    const uint32_t* steps = nullptr;  // one step a sample
};

// n samples of 16-bit frames from `position`: a mono voice writes the same
// value to `a` and `b`; a stereo pair (`partner` frames away) writes the
// main sample to `a` and the partner to `b`. Returns the new position.
const int16_t* sinc_play_mono(const sinc_pair_table& t, const int16_t* position, sinc_run& run, int n, float* a,
                              float* b);
const int16_t* sinc_play_pair(const sinc_pair_table& t, const int16_t* position, std::ptrdiff_t partner, sinc_run& run,
                              int n, float* a, float* b);
// n samples of float frames, mono (one float a frame; the same value to
// `a` and `b`) or stereo (interleaved frames; channel 0 to `a`, 1 to `b`),
// at the float scale. Returns the new position.
const float* sinc_play_mono(const sinc_pair_table& t, const float* position, sinc_run& run, int n, float* a, float* b);
const float* sinc_play_frames(const sinc_pair_table& t, const float* position, sinc_run& run, int n, float* a,
                              float* b);
