#pragma once
// The playback steps of a streaming pitch: 2^((pitch - root) x 10) x ratio
// as an 8.24 step, a block of values at a time. Several lanes at once form
// a close power of two (a 64-entry table and a short series); a lane whose
// whole step that estimate cannot settle, within a margin far above its
// error, is left to the caller's own exact routine. So the steps are those
// of the exact routine, bit for bit, and it runs only near a step's edge
// (and for steps of 128 frames and more). SSE2 does two lanes; AVX2 with
// FMA four, where the processor has them.
#include <cstdint>

// The table behind the estimate: 2^(j/64), j = 0..63.
extern const double kPitchExp2Table[64];

// Fills the sure steps of up to 64 pitch values and returns the others as
// bits (bit i: value i is left to the caller). A ratio outside 2^-40..2^30
// leaves every value to the caller.
using pitch_steps_routine = uint64_t (*)(const float* pitch, int n, double root, double ratio, uint32_t* steps);
uint64_t pitch_steps_near_sse2(const float* pitch, int n, double root, double ratio, uint32_t* steps);
uint64_t pitch_steps_near_avx2(const float* pitch, int n, double root, double ratio, uint32_t* steps);
// AVX2 with FMA where the processor and the system have them, else SSE2.
bool pitch_steps_have_avx2();
extern const pitch_steps_routine pitch_steps_near;

// n <= 64 steps: exact(pitch) gives one value's step the caller's way.
template <class Exact>
inline void pitch_steps(const float* pitch, int n, double root, double ratio, uint32_t* steps, Exact exact) {
    for (uint64_t unsure = pitch_steps_near(pitch, n, root, ratio, steps); unsure != 0; unsure &= unsure - 1) {
        const int i = __builtin_ctzll(unsure);
        steps[i] = exact(pitch[i]);
    }
}

// The estimate's constants and its lanes, shared by both forms. The AVX2
// unit is compiled for that processor: nothing it shares with the others
// may be an out-of-line function (the linker could keep its copy for all).
namespace pitch_steps_detail {
constexpr double kRoundWhole = 6755399441055744.0;  // 1.5 x 2^52: adding it rounds to a whole number
constexpr double kLn2Over64 = 0.6931471805599453 / 64.0;
// The relative margin a sure step keeps: the estimate is within a few
// units in the last place of the exact routine's value (about 2^-50).
constexpr double kMargin = 0x1p-40;
constexpr double kRange = 60.0;              // |exponent| the estimate takes
constexpr double kSureBelow = 2147483648.0;  // steps it settles: below 128 frames

// The values a group routine settles, as bits; group(p, s) writes Lanes
// steps from Lanes pitches and returns its sure lanes. The last group
// reads a padded copy.
template <int Lanes, class Group>
__attribute__((always_inline)) inline uint64_t sure_in_groups(const float* pitch, int n, uint32_t* steps, Group group) {
    uint64_t sure = 0;
    int i = 0;
    for (; i + Lanes <= n; i += Lanes) sure |= static_cast<uint64_t>(group(pitch + i, steps + i)) << i;
    if (i < n) {
        float rest[Lanes] = {};
        uint32_t step[Lanes];
        const int m = n - i;
        for (int k = 0; k < m; ++k) rest[k] = pitch[i + k];
        sure |= static_cast<uint64_t>(group(rest, step) & ((1 << m) - 1)) << i;
        for (int k = 0; k < m; ++k) steps[i + k] = step[k];
    }
    return sure;
}

// The lanes of each form: the sure values as bits (scale: the ratio x 2^24).
uint64_t sure_steps_sse2(const float* pitch, int n, double root, double scale, uint32_t* steps);
uint64_t sure_steps_avx2(const float* pitch, int n, double root, double scale, uint32_t* steps);
}  // namespace pitch_steps_detail
