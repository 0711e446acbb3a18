#pragma once
// The 8-tap interpolation that sample playback shares: the frames from 3
// before to 4 after the current one, weighted by two neighbouring phase
// sets of the shared "Sine-C Interpolation" table (33 sets of 8) and
// blended by the phase's low 19 bits. The read position is an 8.24 fixed
// point phase: whole frames in the top byte, the fraction below.
#include <cstddef>
#include <cstdint>

// The blended sum of the 8 frames around `x` (frames `stride` elements
// apart) at the phase, before scaling: the weights are in 2^19 units.
template <class Sample>
inline double sinc_interpolate_sum(const float* table, const Sample* x, std::ptrdiff_t stride, uint32_t phase) {
    const float* a = table + 8 * (phase >> 19);
    const float* b = a + 8;
    const double f = static_cast<double>(phase & 0x7FFFFu);
    double sa = 0.0, sb = 0.0;
    for (int k = 0; k < 8; ++k) {
        const double v = x[(k - 3) * stride];
        sa += v * a[k];
        sb += v * b[k];
    }
    return sa * (524288.0 - f) + sb * f;
}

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
