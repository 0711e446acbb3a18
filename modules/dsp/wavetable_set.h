#pragma once
// Band-limited single-cycle tables of an oscillator waveform: 512 samples
// plus two guard samples, one table per band about half an octave wide,
// richest first.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/lookup_table.h"

using wavetable_set = std::vector<std::unique_ptr<Uwavetable>>;

enum wavetable_kind : int {
    WK_SINE = 0,
    WK_COSINE = 1,
    WK_SAW = 2,
    WK_TRIANGLE = 5,
};

constexpr int kWavetableLength = 512;
constexpr int kWavetableSize = kWavetableLength + 2;

// Empties the set and fills it with the bands of the waveform kind; with
// `smooth` every band's harmonics are tapered against the Gibbs effect.
void build_wavetable_set(wavetable_set& set, int kind, bool smooth);

// The table at a 32-bit phase: entry phase >> 23, linear interpolation on
// the low 23 bits.
inline float wavetable_read(const float* t, uint32_t phase) {
    const uint32_t k = phase >> 23;
    const float f = static_cast<float>(phase & 0x7FFFFFu) * (1.0f / 8388608.0f);
    const float a = t[k];
    return a + (t[k + 1] - a) * f;
}
