#pragma once
// Phase offsets of the table oscillators (2^32 is one cycle). Every float
// becomes an offset as the low 32 bits of its whole part, so an offset of a
// whole cycle or more wraps; NaN and infinities give offset 0 and never
// reach a table index.
#include <bit>
#include <cmath>
#include <cstdint>

// The low 32 bits of trunc(v) through 32-bit integers only: below 2^31 in
// magnitude by the truncating 32-bit conversion; above it a float is a
// whole number, mantissa x 2^e with e >= 8, whose low bits are shifted out
// of its bits.
inline uint32_t phase_wrap_32(float v) {
    if (std::fabs(v) < 2147483648.0f) return static_cast<uint32_t>(static_cast<int32_t>(v));
    const auto bits = std::bit_cast<uint32_t>(v);
    const int e = static_cast<int>((bits >> 23) & 0xFFu) - 150;  // NaN and inf: 105
    const uint32_t magnitude = e < 32 ? ((bits & 0x7FFFFFu) | 0x800000u) << e : 0u;
    return (bits >> 31) != 0 ? 0u - magnitude : magnitude;
}

// The same through a 64-bit conversion, one instruction on a 64-bit
// processor.
inline uint32_t phase_wrap_64(float v) {
    if (!(std::fabs(v) < 9223372036854775808.0f)) return 0;  // NaN, inf, or a multiple of 2^32
    return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(v)));
}

// The low 32 bits of trunc(v). The 32-bit build would make the 64-bit
// conversion on the x87 unit, switching its rounding mode around every
// sample, so it goes through 32 bits.
inline uint32_t phase_wrap(float v) {
#if INTPTR_MAX == INT32_MAX
    return phase_wrap_32(v);
#else
    return phase_wrap_64(v);
#endif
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
