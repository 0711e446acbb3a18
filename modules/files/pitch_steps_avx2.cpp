// The four-lane form of the pitch steps' estimate (compiled for AVX2 and
// FMA; called only where the processor has them). Everything here is
// file-local or always inlined.
#include <immintrin.h>

#include "modules/files/pitch_steps.h"

using namespace pitch_steps_detail;

namespace {

// Splits x x 64 into a whole number k and a remainder of at most a half, so that 2^x is table[k &
// 63] x 2^(k >> 6) x e^t with |t| below 0.0055, small enough for the short series. For x = 1.51,
// 96.64 rounds to k = 97: entry 33, exponent 1, remainder -0.36.
inline __m256d exp2_near(__m256d x) {
    const __m256d range = _mm256_set1_pd(kRange);
    const __m256d held = _mm256_min_pd(_mm256_max_pd(x, _mm256_sub_pd(_mm256_setzero_pd(), range)), range);
    const __m256d y = _mm256_mul_pd(held, _mm256_set1_pd(64.0));
    const __m256d shifted = _mm256_add_pd(y, _mm256_set1_pd(kRoundWhole));
    const __m256d t =
        _mm256_mul_pd(_mm256_sub_pd(y, _mm256_sub_pd(shifted, _mm256_set1_pd(kRoundWhole))), _mm256_set1_pd(kLn2Over64));
    __m256d series = _mm256_fmadd_pd(_mm256_set1_pd(1.0 / 120.0), t, _mm256_set1_pd(1.0 / 24.0));
    series = _mm256_fmadd_pd(series, t, _mm256_set1_pd(1.0 / 6.0));
    series = _mm256_fmadd_pd(series, t, _mm256_set1_pd(0.5));
    series = _mm256_fmadd_pd(series, t, _mm256_set1_pd(1.0));
    series = _mm256_fmadd_pd(series, t, _mm256_set1_pd(1.0));
    const __m256i whole = _mm256_castpd_si256(shifted);
    const __m256i j = _mm256_and_si256(whole, _mm256_set1_epi64x(63));
    const __m256d table = _mm256_i64gather_pd(kPitchExp2Table, j, 8);
    // k sits in the low 32 bits of `shifted`, so a 32-bit arithmetic shift floors negative k too:
    // k = -1 gives entry 63 and exponent -1. The upper halves are junk until the mask below clears
    // them.
    const __m256i biased = _mm256_add_epi32(_mm256_srai_epi32(whole, 6), _mm256_set1_epi32(1023));
    const __m256i exponent = _mm256_slli_epi64(_mm256_and_si256(biased, _mm256_set1_epi64x(0xFFFFFFFF)), 52);
    return _mm256_mul_pd(_mm256_mul_pd(table, series), _mm256_castsi256_pd(exponent));
}

// A lane is sure when the estimate lowered and raised by the margin truncates to the same step;
// bounds of 4.99 and 5.01 would give 4 and 5 and leave it unsure. All four steps are written
// either way.
inline int four_steps(const float* pitch, __m256d base, __m256d low, __m256d high, uint32_t* steps) {
    const __m256d x = _mm256_mul_pd(_mm256_sub_pd(_mm256_cvtps_pd(_mm_loadu_ps(pitch)), base), _mm256_set1_pd(10.0));
    const __m256d e = exp2_near(x);
    const __m256d below = _mm256_set1_pd(kSureBelow);
    const __m256d hi = _mm256_min_pd(_mm256_mul_pd(e, high), below);
    const __m128i a = _mm256_cvttpd_epi32(_mm256_min_pd(_mm256_mul_pd(e, low), below)), b = _mm256_cvttpd_epi32(hi);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(steps), a);
    // Both bounds held at 2^31 convert to the same out-of-range result, so equality alone would
    // pass them; the compare rejects those lanes.
    return _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(a, b))) &
           _mm256_movemask_pd(_mm256_cmp_pd(hi, below, _CMP_LT_OQ));
}

}  // namespace

uint64_t pitch_steps_detail::sure_steps_avx2(const float* pitch, int n, double root, double scale, uint32_t* steps) {
    const __m256d base = _mm256_set1_pd(root);
    const __m256d low = _mm256_set1_pd(scale * (1.0 - kMargin)), high = _mm256_set1_pd(scale * (1.0 + kMargin));
    return sure_in_groups<4>(pitch, n, steps, [&](const float* p, uint32_t* s) { return four_steps(p, base, low, high, s); });
}
