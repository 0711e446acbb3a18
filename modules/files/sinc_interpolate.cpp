#include "modules/files/sinc_interpolate.h"

#if !defined(__SSE2__)
#error "sample playback needs SSE2 (the 32-bit build passes -msse2 -mfpmath=sse)"
#endif
#include <emmintrin.h>

namespace {

// ---- the sums --------------------------------------------------------------------
// acc += [x, x] x [T[s][k], T[s+1][k]]: lane 0 sums set s, lane 1 set s+1.

inline __m128d tap(__m128d acc, __m128d x, const double* pair) { return _mm_add_pd(acc, _mm_mul_pd(x, _mm_load_pd(pair))); }

// 32-bit lane K of v as a double in both lanes.
template <int K>
inline __m128d both(__m128i v) {
    return _mm_cvtepi32_pd(_mm_shuffle_epi32(v, K * 0x55));
}
// Signed 16-bit lanes 0-3 or 4-7 as 32-bit integers.
inline __m128i widen_lo(__m128i v) { return _mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16); }
inline __m128i widen_hi(__m128i v) { return _mm_srai_epi32(_mm_unpackhi_epi16(v, v), 16); }
// Float lane K of v as a double in both lanes.
template <int K>
inline __m128d both(__m128 v) {
    return _mm_cvtps_pd(_mm_shuffle_ps(v, v, K * 0x55));
}

// The 8 taps of one channel: frames 0-3 in `lo`, 4-7 in `hi` (32-bit
// integers or floats).
template <class V>
inline __m128d sums(const double* row, V lo, V hi) {
    __m128d acc = _mm_setzero_pd();
    acc = tap(acc, both<0>(lo), row + 0);
    acc = tap(acc, both<1>(lo), row + 2);
    acc = tap(acc, both<2>(lo), row + 4);
    acc = tap(acc, both<3>(lo), row + 6);
    acc = tap(acc, both<0>(hi), row + 8);
    acc = tap(acc, both<1>(hi), row + 10);
    acc = tap(acc, both<2>(hi), row + 12);
    acc = tap(acc, both<3>(hi), row + 14);
    return acc;
}

inline __m128d sums_i16(const double* row, const int16_t* x) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x - 3));
    return sums(row, widen_lo(v), widen_hi(v));
}

inline __m128d sums_f32(const double* row, const float* x) { return sums(row, _mm_loadu_ps(x - 3), _mm_loadu_ps(x + 1)); }

// Two channels in one pass: frame k as [c0, c1]; a lane per channel, one
// register per phase set.
struct pair_sums {
    __m128d a, b;
};

inline void tap2(pair_sums& s, __m128d x, const double* twin) {
    s.a = _mm_add_pd(s.a, _mm_mul_pd(x, _mm_load_pd(twin)));
    s.b = _mm_add_pd(s.b, _mm_mul_pd(x, _mm_load_pd(twin + 2)));
}

// Frames of two 16-bit samples `d` apart, as [main, partner] pairs.
inline pair_sums sums2_i16(const double* twins, const int16_t* x, std::ptrdiff_t d) {
    const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x - 3));
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + d - 3));
    const __m128i lo = _mm_unpacklo_epi16(m, p), hi = _mm_unpackhi_epi16(m, p);
    const __m128i f01 = widen_lo(lo), f23 = widen_hi(lo), f45 = widen_lo(hi), f67 = widen_hi(hi);
    pair_sums s{_mm_setzero_pd(), _mm_setzero_pd()};
    tap2(s, _mm_cvtepi32_pd(f01), twins + 0);
    tap2(s, _mm_cvtepi32_pd(_mm_shuffle_epi32(f01, 0xEE)), twins + 4);
    tap2(s, _mm_cvtepi32_pd(f23), twins + 8);
    tap2(s, _mm_cvtepi32_pd(_mm_shuffle_epi32(f23, 0xEE)), twins + 12);
    tap2(s, _mm_cvtepi32_pd(f45), twins + 16);
    tap2(s, _mm_cvtepi32_pd(_mm_shuffle_epi32(f45, 0xEE)), twins + 20);
    tap2(s, _mm_cvtepi32_pd(f67), twins + 24);
    tap2(s, _mm_cvtepi32_pd(_mm_shuffle_epi32(f67, 0xEE)), twins + 28);
    return s;
}

// Interleaved float frames [c0, c1].
inline pair_sums sums2_f32(const double* twins, const float* x) {
    const __m128 f01 = _mm_loadu_ps(x - 6), f23 = _mm_loadu_ps(x - 2), f45 = _mm_loadu_ps(x + 2),
                 f67 = _mm_loadu_ps(x + 6);
    pair_sums s{_mm_setzero_pd(), _mm_setzero_pd()};
    tap2(s, _mm_cvtps_pd(f01), twins + 0);
    tap2(s, _mm_cvtps_pd(_mm_movehl_ps(f01, f01)), twins + 4);
    tap2(s, _mm_cvtps_pd(f23), twins + 8);
    tap2(s, _mm_cvtps_pd(_mm_movehl_ps(f23, f23)), twins + 12);
    tap2(s, _mm_cvtps_pd(f45), twins + 16);
    tap2(s, _mm_cvtps_pd(_mm_movehl_ps(f45, f45)), twins + 20);
    tap2(s, _mm_cvtps_pd(f67), twins + 24);
    tap2(s, _mm_cvtps_pd(_mm_movehl_ps(f67, f67)), twins + 28);
    return s;
}

// ---- the blend ---------------------------------------------------------------------

inline const double* pairs_of(const sinc_pair_table& t, uint32_t phase) { return t.pair[phase >> 19][0]; }
inline const double* twins_of(const sinc_pair_table& t, uint32_t phase) { return t.twin[phase >> 19][0][0]; }

// [2^19 - f, f] x scale for the phase's low 19 bits f: a power of two, so
// scaling the weights gives the products' scaling exactly.
inline __m128d weights(uint32_t phase, __m128d scale) {
    const int f = static_cast<int>(phase & 0x7FFFFu);
    return _mm_mul_pd(_mm_cvtepi32_pd(_mm_set_epi32(0, 0, f, 0x80000 - f)), scale);
}

// A x w0 + B x w1, as float.
inline float blend(__m128d ab, __m128d w) {
    const __m128d m = _mm_mul_pd(ab, w);
    return _mm_cvtss_f32(_mm_cvtsd_ss(_mm_setzero_ps(), _mm_add_sd(m, _mm_unpackhi_pd(m, m))));
}

// Both channels: lane c of the result for lane c of the sums.
inline __m128 blend2(const pair_sums& s, __m128d w) {
    return _mm_cvtpd_ps(_mm_add_pd(_mm_mul_pd(s.a, _mm_unpacklo_pd(w, w)), _mm_mul_pd(s.b, _mm_unpackhi_pd(w, w))));
}

// ---- the runs ----------------------------------------------------------------------

// The loop of every run: step (whole frames of Stride samples move the
// position, the phase keeps the fraction), raise the level, then `one`
// writes sample i. A fixed step is read from the run at stride 0, so both
// kinds share the loop.
template <int Stride, class Sample, class One>
inline const Sample* play(const Sample* p, sinc_run& run, int n, One one) {
    const uint32_t* steps = run.steps ? run.steps : &run.step;
    const int stride = run.steps ? 1 : 0;
    uint32_t phase = run.phase;
    float level = run.level;
    const float increment = run.increment;
    for (int i = 0; i < n; ++i) {
        const uint32_t q = phase + steps[i * stride];
        phase = q & 0xFFFFFFu;
        p += static_cast<std::ptrdiff_t>(Stride) * static_cast<std::ptrdiff_t>(q >> 24);
        level += increment;
        one(i, p, phase, level);
    }
    run.phase = phase;
    run.level = level;
    return p;
}

inline void store_lanes(float* a, float* b, __m128 v) {
    _mm_store_ss(a, v);
    _mm_store_ss(b, _mm_shuffle_ps(v, v, 1));
}

}  // namespace

float sinc_interpolate(const sinc_pair_table& t, const int16_t* x, uint32_t phase) {
    return blend(sums_i16(pairs_of(t, phase), x), weights(phase, _mm_set1_pd(kSincScaleInt16)));
}

float sinc_interpolate(const sinc_pair_table& t, const float* x, uint32_t phase) {
    return blend(sums_f32(pairs_of(t, phase), x), weights(phase, _mm_set1_pd(kSincScaleFloat)));
}

int sinc_steps_within(int64_t room, uint32_t phase, uint32_t step, const uint32_t* steps, int n) {
    if (room < 1) room = 1;
    if (room > (int64_t{1} << 36)) room = int64_t{1} << 36;
    const uint64_t budget = (static_cast<uint64_t>(room) << 24) - 1u - phase;
    if (!steps) {
        if (step == 0 || static_cast<uint64_t>(step) * static_cast<uint64_t>(n) <= budget) return n;
        return static_cast<int>(budget / step);
    }
    // The sums only grow: the steps within are those whose sum is.
    uint64_t sum = 0;
    int within = 0;
    for (int i = 0; i < n; ++i) {
        sum += steps[i];
        within += sum <= budget ? 1 : 0;
    }
    return within;
}

const int16_t* sinc_play_mono(const sinc_pair_table& t, const int16_t* position, sinc_run& run, int n, float* a,
                              float* b) {
    const __m128d scale = _mm_set1_pd(kSincScaleInt16);
    return play<1>(position, run, n, [&](int i, const int16_t* p, uint32_t phase, float level) {
        a[i] = b[i] = blend(sums_i16(pairs_of(t, phase), p), weights(phase, scale)) * level;
    });
}

const int16_t* sinc_play_pair(const sinc_pair_table& t, const int16_t* position, std::ptrdiff_t partner, sinc_run& run,
                              int n, float* a, float* b) {
    const __m128d scale = _mm_set1_pd(kSincScaleInt16);
    return play<1>(position, run, n, [&](int i, const int16_t* p, uint32_t phase, float level) {
        const __m128 v = blend2(sums2_i16(twins_of(t, phase), p, partner), weights(phase, scale));
        store_lanes(a + i, b + i, _mm_mul_ps(v, _mm_set1_ps(level)));
    });
}

const float* sinc_play_mono(const sinc_pair_table& t, const float* position, sinc_run& run, int n, float* a, float* b) {
    const __m128d scale = _mm_set1_pd(kSincScaleFloat);
    return play<1>(position, run, n, [&](int i, const float* p, uint32_t phase, float level) {
        a[i] = b[i] = blend(sums_f32(pairs_of(t, phase), p), weights(phase, scale)) * level;
    });
}

const float* sinc_play_frames(const sinc_pair_table& t, const float* position, sinc_run& run, int n, float* a,
                              float* b) {
    const __m128d scale = _mm_set1_pd(kSincScaleFloat);
    return play<2>(position, run, n, [&](int i, const float* p, uint32_t phase, float level) {
        const __m128 v = blend2(sums2_f32(twins_of(t, phase), p), weights(phase, scale));
        store_lanes(a + i, b + i, _mm_mul_ps(v, _mm_set1_ps(level)));
    });
}
