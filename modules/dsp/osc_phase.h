#pragma once
// Phase offsets of the table oscillators (2^32 is one cycle). Every float
// becomes an offset through a 64-bit integer of which the low 32 bits are
// kept, so an offset of a whole cycle or more wraps; NaN and infinities give
// offset 0 and never reach a table index.
#include <cmath>
#include <cstdint>

// The low 32 bits of trunc(v).
inline uint32_t phase_wrap(float v) {
    if (!(std::fabs(v) < 9223372036854775808.0f)) return 0;  // NaN, inf, or a multiple of 2^32
    return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(v)));
}

// Phase Mod x PM Depth x 2^32, rounded to single precision, as a signed
// offset.
inline int32_t phase_mod_offset(float phase_mod, float depth) {
    return static_cast<int32_t>(phase_wrap(phase_mod * depth * 4294967296.0f));
}

// trunc((1 - w) x 2^31) with w clamped to -0.99 .. +0.99 (NaN to -0.99):
// the phase distance between the two saws of a pulse.
inline uint32_t pulse_width_offset(float w) {
    w = std::fmin(std::fmax(w, -0.99f), 0.99f);
    return phase_wrap((1.0f - w) * 2147483648.0f);
}

// The phase at the first sample after a rising zero crossing between prev
// (at or below 0) and cur: the share of the sample interval after the
// crossing, clamped to 0 .. 1 (1 when cur - prev is not positive or the
// fraction is not a number), times the increment.
inline uint32_t sync_restart_phase(float prev, float cur, uint32_t increment) {
    const float den = cur - prev;
    float f = den > 0.0f ? cur / den : 1.0f;
    if (!(f <= 1.0f)) f = 1.0f;
    if (f < 0.0f) f = 0.0f;
    return static_cast<uint32_t>(static_cast<double>(f) * static_cast<double>(increment));
}
