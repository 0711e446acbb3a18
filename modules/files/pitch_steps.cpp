#include "modules/files/pitch_steps.h"

#include <emmintrin.h>

#include <initializer_list>

using namespace pitch_steps_detail;

const double kPitchExp2Table[64] = {
    0x1p+0, 0x1.02c9a3e778061p+0, 0x1.059b0d3158574p+0, 0x1.0874518759bc8p+0,
    0x1.0b5586cf9890fp+0, 0x1.0e3ec32d3d1a2p+0, 0x1.11301d0125b51p+0, 0x1.1429aaea92dep+0,
    0x1.172b83c7d517bp+0, 0x1.1a35beb6fcb75p+0, 0x1.1d4873168b9aap+0, 0x1.2063b88628cd6p+0,
    0x1.2387a6e756238p+0, 0x1.26b4565e27cddp+0, 0x1.29e9df51fdee1p+0, 0x1.2d285a6e4030bp+0,
    0x1.306fe0a31b715p+0, 0x1.33c08b26416ffp+0, 0x1.371a7373aa9cbp+0, 0x1.3a7db34e59ff7p+0,
    0x1.3dea64c123422p+0, 0x1.4160a21f72e2ap+0, 0x1.44e086061892dp+0, 0x1.486a2b5c13cdp+0,
    0x1.4bfdad5362a27p+0, 0x1.4f9b2769d2ca7p+0, 0x1.5342b569d4f82p+0, 0x1.56f4736b527dap+0,
    0x1.5ab07dd485429p+0, 0x1.5e76f15ad2148p+0, 0x1.6247eb03a5585p+0, 0x1.6623882552225p+0,
    0x1.6a09e667f3bcdp+0, 0x1.6dfb23c651a2fp+0, 0x1.71f75e8ec5f74p+0, 0x1.75feb564267c9p+0,
    0x1.7a11473eb0187p+0, 0x1.7e2f336cf4e62p+0, 0x1.82589994cce13p+0, 0x1.868d99b4492edp+0,
    0x1.8ace5422aa0dbp+0, 0x1.8f1ae99157736p+0, 0x1.93737b0cdc5e5p+0, 0x1.97d829fde4e5p+0,
    0x1.9c49182a3f09p+0, 0x1.a0c667b5de565p+0, 0x1.a5503b23e255dp+0, 0x1.a9e6b5579fdbfp+0,
    0x1.ae89f995ad3adp+0, 0x1.b33a2b84f15fbp+0, 0x1.b7f76f2fb5e47p+0, 0x1.bcc1e904bc1d2p+0,
    0x1.c199bdd85529cp+0, 0x1.c67f12e57d14bp+0, 0x1.cb720dcef9069p+0, 0x1.d072d4a07897cp+0,
    0x1.d5818dcfba487p+0, 0x1.da9e603db3285p+0, 0x1.dfc97337b9b5fp+0, 0x1.e502ee78b3ff6p+0,
    0x1.ea4afa2a490dap+0, 0x1.efa1bee615a27p+0, 0x1.f50765b6e454p+0, 0x1.fa7c1819e90d8p+0,
};

namespace {

// 2^x for |x| <= 60: 2^(k/64) from the table (k the nearest whole number to
// 64x) times e^t for the rest t (|t| <= ln 2 / 128) by its series to t^5.
// A pitch out of range (or not a number) is held to -60 or 60: either end's
// step is settled as the exact one's (0 below, 128 frames and more above).
inline __m128d exp2_near(__m128d x) {
    const __m128d range = _mm_set1_pd(kRange);
    const __m128d y = _mm_mul_pd(_mm_min_pd(_mm_max_pd(x, _mm_sub_pd(_mm_setzero_pd(), range)), range), _mm_set1_pd(64.0));
    const __m128d shifted = _mm_add_pd(y, _mm_set1_pd(kRoundWhole));
    const __m128d t = _mm_mul_pd(_mm_sub_pd(y, _mm_sub_pd(shifted, _mm_set1_pd(kRoundWhole))), _mm_set1_pd(kLn2Over64));
    __m128d series = _mm_set1_pd(1.0 / 120.0);
    for (double c : {1.0 / 24.0, 1.0 / 6.0, 0.5, 1.0, 1.0}) series = _mm_add_pd(_mm_mul_pd(series, t), _mm_set1_pd(c));
    // k sits in each lane's low 32 bits.
    const __m128i whole = _mm_castpd_si128(shifted);
    const int j0 = _mm_cvtsi128_si32(whole) & 63;
    const int j1 = _mm_cvtsi128_si32(_mm_shuffle_epi32(whole, 2)) & 63;
    const __m128d table = _mm_loadh_pd(_mm_load_sd(kPitchExp2Table + j0), kPitchExp2Table + j1);
    const __m128i biased = _mm_add_epi32(_mm_srai_epi32(whole, 6), _mm_set1_epi32(1023));
    const __m128i exponent = _mm_slli_epi64(_mm_and_si128(biased, _mm_set_epi32(0, -1, 0, -1)), 52);
    return _mm_mul_pd(_mm_mul_pd(table, series), _mm_castsi128_pd(exponent));
}

// Two steps; the lanes they settle as bits.
inline int two_steps(const float* pitch, __m128d base, __m128d low, __m128d high, uint32_t* steps) {
    const __m128 p = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pitch)));
    const __m128d e = exp2_near(_mm_mul_pd(_mm_sub_pd(_mm_cvtps_pd(p), base), _mm_set1_pd(10.0)));
    const __m128d below = _mm_set1_pd(kSureBelow);
    const __m128d hi = _mm_min_pd(_mm_mul_pd(e, high), below);
    const __m128i a = _mm_cvttpd_epi32(_mm_min_pd(_mm_mul_pd(e, low), below)), b = _mm_cvttpd_epi32(hi);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(steps), a);
    return _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(a, b))) & _mm_movemask_pd(_mm_cmplt_pd(hi, below)) & 3;
}

}  // namespace

uint64_t pitch_steps_detail::sure_steps_sse2(const float* pitch, int n, double root, double scale, uint32_t* steps) {
    const __m128d base = _mm_set1_pd(root);
    const __m128d low = _mm_set1_pd(scale * (1.0 - kMargin)), high = _mm_set1_pd(scale * (1.0 + kMargin));
    return sure_in_groups<2>(pitch, n, steps, [&](const float* p, uint32_t* s) { return two_steps(p, base, low, high, s); });
}

namespace {

// The values a form leaves to the caller: all of them for a ratio it does
// not take (outside 2^-40..2^30), else those its lanes cannot settle.
uint64_t near_by(uint64_t (*sure_steps)(const float*, int, double, double, uint32_t*), const float* pitch, int n,
                 double root, double ratio, uint32_t* steps) {
    const uint64_t all = n >= 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1u;
    if (!(ratio >= 0x1p-40 && ratio <= 0x1p30)) return all;
    return all & ~sure_steps(pitch, n, root, ratio * 16777216.0, steps);
}

}  // namespace

uint64_t pitch_steps_near_sse2(const float* pitch, int n, double root, double ratio, uint32_t* steps) {
    return near_by(sure_steps_sse2, pitch, n, root, ratio, steps);
}

uint64_t pitch_steps_near_avx2(const float* pitch, int n, double root, double ratio, uint32_t* steps) {
    return near_by(sure_steps_avx2, pitch, n, root, ratio, steps);
}

bool pitch_steps_have_avx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

const pitch_steps_routine pitch_steps_near = pitch_steps_have_avx2() ? pitch_steps_near_avx2 : pitch_steps_near_sse2;
