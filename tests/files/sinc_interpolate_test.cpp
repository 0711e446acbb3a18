// The playback interpolation's SSE2 routines against the plain per-tap sums
// they replaced (each sum in double, tap after tap, from the float kernel),
// and the bound of a run. Every comparison is of the bits: tolerance 0.
#include "modules/files/sinc_interpolate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "engine/lookup_table.h"
#include "tests/files/plain_interpolation.h"

namespace sinc_interpolate_test {

namespace {

// Comparing bit patterns tells 0.0 from -0.0 and lets identical NaNs match, which == on floats
// would not. The memcpy reads the representation without breaking the aliasing rules.
uint32_t bits(float v) {
    uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// The sequence depends on the seed alone, so a failure repeats on the next run.
std::vector<int16_t> noise16(size_t n, uint32_t seed) {
    std::mt19937 g(seed);
    std::vector<int16_t> x(n);
    for (size_t i = 0; i < n; ++i) {
        // Full scale, small values and the extremes.
        const uint32_t r = g();
        // Multiples of 7 become an extreme, picked by bit 3. Other multiples of 3 give -32 to 31:
        // a remainder of 5 makes 5 - 32, which wraps as unsigned and comes out as -27 after the
        // cast. The rest take the upper 16 bits.
        x[i] = r % 7 == 0 ? (r & 8 ? 32767 : -32768) : static_cast<int16_t>(r % 3 == 0 ? (r >> 8) % 64 - 32 : r >> 16);
    }
    return x;
}

// Scales by position: each fifth value shrinks to about a millionth, other multiples of 11 reach
// up to 4, beyond full scale. Index 55 is small because the test for 5 comes first. Such mixed
// sizes make a changed order of additions likely to show in the rounding.
std::vector<float> noise_float(size_t n, uint32_t seed) {
    std::mt19937 g(seed);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    std::vector<float> x(n);
    for (size_t i = 0; i < n; ++i) x[i] = d(g) * (i % 5 == 0 ? 1e-6f : i % 11 == 0 ? 4.0f : 1.0f);
    return x;
}

// A phase has 24 bits: the upper 5 are s, the lower 19 are f. Each s gets both ends of the f
// range, their neighbours, the middle and one random value, 192 phases in all. The largest is 31
// << 19 | 0x7FFFF = 0xFFFFFF.
std::vector<uint32_t> test_phases() {
    std::vector<uint32_t> p;
    std::mt19937 g(7);
    for (uint32_t s = 0; s < 32; ++s)
        for (uint32_t f : {0u, 1u, 0x40000u, 0x7FFFEu, 0x7FFFFu, static_cast<uint32_t>(g() & 0x7FFFFu)})
            p.push_back(s << 19 | f);
    return p;
}

TEST(SincInterpolation, EveryPhaseGivesThePlainSumsBitForBit) {
    plain_test::PlainKernel k;
    const std::vector<int16_t> x16 = noise16(4000, 1);
    const std::vector<float> xf = noise_float(4000, 2);
    for (uint32_t phase : test_phases()) {
        // Leaves three frames before the position and at least five after it, so the taps on both
        // sides have data.
        for (size_t at = 3; at + 5 < x16.size(); at += 97) {
            ASSERT_EQ(bits(sinc_interpolate(sinc_interpolation_pairs(), x16.data() + at, phase)),
                      bits(k.at(x16.data() + at, 1, phase, kSincScaleInt16)))
                << "16-bit, phase " << phase << " at " << at;
            ASSERT_EQ(bits(sinc_interpolate(sinc_interpolation_pairs(), xf.data() + at, phase)),
                      bits(k.at(xf.data() + at, 1, phase, kSincScaleFloat)))
                << "float, phase " << phase << " at " << at;
        }
    }
}

// A run against the plain loop: step, raise the level, interpolate.
struct RunCase {
    const char* what;
    uint32_t step;  // 0xFFFFFFFF: a different step each sample
    // The increment is added before a sample is scaled, so the first output already uses level +
    // increment.
    float level, increment;
};

// Plays each case at four lengths in four layouts: 0 is 16-bit mono, 1 a 16-bit pair held in two
// places of one array, 2 float mono, 3 interleaved float frames. Outputs and the state left behind
// must both match.
TEST(SincInterpolation, RunsStepAndPlayLikeThePlainLoop) {
    plain_test::PlainKernel k;
    const RunCase cases[] = {
        {"a frame a sample", 1u << 24, 1.0f, 0.0f},
        {"still", 0, 0.5f, 0.001f},
        {"a fraction", 0x00A3D70Au, 0.25f, -0.003f},
        {"3.5 frames", 0x03800000u, 1.0f, 0.0f},
        {"the largest step", kMaxInterpolationStep, 0.9f, 0.0f},
        {"streaming", 0xFFFFFFFFu, 0.1f, 0.01f},
    };
    // A step is 8.24 fixed point, so it stays below 256 frames and 100 samples advance less than
    // 25600. The pair then reads up to about 3 + 25600 + 26000 of 60000 values, and interleaved
    // frames up to about 2 * 25603 of 80000. Longer runs need larger arrays.
    const std::vector<int16_t> x16 = noise16(60000, 3);
    const std::vector<float> xf = noise_float(80000, 4);
    std::mt19937 g(5);
    for (const RunCase& c : cases) {
        for (int n : {1, 7, 64, 100}) {
            std::vector<uint32_t> steps(static_cast<size_t>(n));
            for (uint32_t& s : steps) s = g() % (300u << 24);  // up to 300 frames: held below
            for (uint32_t& s : steps) s = s > kMaxInterpolationStep ? kMaxInterpolationStep : s;
            const uint32_t phase0 = g() & 0xFFFFFFu;
            // Gives the routine and the plain loop the same starting state. A non-null steps table
            // takes precedence over step, so the 0xFFFFFFFF marker must never be used as a step.
            auto start = [&](sinc_run& r) {
                r.phase = phase0;
                r.level = c.level;
                r.increment = c.increment;
                r.step = c.step;
                r.steps = c.step == 0xFFFFFFFFu ? steps.data() : nullptr;
            };
            for (int kind = 0; kind < 4; ++kind) {
                std::vector<float> a(static_cast<size_t>(n)), b(static_cast<size_t>(n));
                sinc_run run;
                start(run);
                std::ptrdiff_t end_frame = 0;
                // Distance in frames from one half of the pair to the other.
                const std::ptrdiff_t partner = 26000;
                if (kind == 0) end_frame = sinc_play_mono(sinc_interpolation_pairs(), x16.data() + 3, run, n, a.data(), b.data()) - x16.data();
                if (kind == 1) end_frame = sinc_play_pair(sinc_interpolation_pairs(), x16.data() + 3, partner, run, n, a.data(), b.data()) - x16.data();
                if (kind == 2) end_frame = sinc_play_mono(sinc_interpolation_pairs(), xf.data() + 3, run, n, a.data(), b.data()) - xf.data();
                // Two floats make a frame, so offset 6 is frame 3 like the other kinds, and the
                // returned distance is halved to count frames.
                if (kind == 3) end_frame = (sinc_play_frames(sinc_interpolation_pairs(), xf.data() + 6, run, n, a.data(), b.data()) - xf.data()) / 2;
                // The plain loop.
                sinc_run want;
                start(want);
                std::ptrdiff_t frame = 3;
                for (int i = 0; i < n; ++i) {
                    // The upper 8 bits of the sum are whole frames, the lower 24 the new phase.
                    // Phase 0x900000 plus step 0x03800000 gives 0x04100000: four frames on, phase
                    // 0x100000.
                    const uint32_t q = want.phase + (want.steps ? want.steps[i] : want.step);
                    frame += q >> 24;
                    want.phase = q & 0xFFFFFFu;
                    // The level grows by repeated addition. Computing it as start + i * increment
                    // would round differently and fail the bit comparison.
                    want.level += want.increment;
                    float va, vb;
                    if (kind < 2) {
                        va = k.at(x16.data() + frame, 1, want.phase, kSincScaleInt16) * want.level;
                        // Mono kinds must write the same value to both outputs.
                        vb = kind == 1 ? k.at(x16.data() + frame + partner, 1, want.phase, kSincScaleInt16) * want.level : va;
                    } else if (kind == 2) {
                        va = vb = k.at(xf.data() + frame, 1, want.phase, kSincScaleFloat) * want.level;
                    } else {
                        va = k.at(xf.data() + 2 * frame, 2, want.phase, kSincScaleFloat) * want.level;
                        vb = k.at(xf.data() + 2 * frame + 1, 2, want.phase, kSincScaleFloat) * want.level;
                    }
                    ASSERT_EQ(bits(a[static_cast<size_t>(i)]), bits(va)) << c.what << " kind " << kind << " n " << n << " sample " << i;
                    ASSERT_EQ(bits(b[static_cast<size_t>(i)]), bits(vb)) << c.what << " kind " << kind << " n " << n << " sample " << i;
                }
                // The position, phase and level are what a following run would start from, so a
                // difference here would be heard at the join even if all samples of this run
                // match.
                EXPECT_EQ(end_frame, frame) << c.what << " kind " << kind;
                EXPECT_EQ(run.phase, want.phase) << c.what;
                EXPECT_EQ(bits(run.level), bits(want.level)) << c.what;
            }
        }
    }
}

// A step counts while the whole frame it reaches is below the room, with room taken as at least 1.
// With room 1 and half-frame steps, the first reaches 0.5 and counts, the second reaches 1.0 and
// does not, so the result is 1.
TEST(SincInterpolation, StepsWithinTheRoom) {
    const uint32_t one = 1u << 24;
    struct Case {
        const char* what;
        int64_t room;
        uint32_t phase, step;
        std::vector<uint32_t> steps;
        int n, within;
    } cases[] = {
        {"a frame of room, a frame a step", 1, 0, one, {}, 5, 0},
        {"half frames: the second reaches it", 1, 0, one / 2, {}, 5, 1},
        {"no room counts as one frame", -3, 0, one / 4, {}, 9, 3},
        {"still", 1, 5, 0, {}, 64, 64},
        {"the run fits", 1000, 0xFFFFFFu, one, {}, 64, 64},
        {"the largest steps", 1000, 0xFFFFFFu, kMaxInterpolationStep, {}, 10, 3},
        {"one step a sample", 1, 0, 0, {one / 2, one / 2 - 1, 1, 0}, 4, 2},
        {"one step a sample, none advancing", 2, 0x800000u, 0, {0, 0, 0}, 3, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sinc_steps_within(c.room, c.phase, c.step, c.steps.empty() ? nullptr : c.steps.data(), c.n), c.within)
            << c.what;
    // Against the plain walk.
    std::mt19937 g(9);
    // Parity picks a fixed step or a table and every third round uses steps of up to 8 frames
    // instead of 2, so all four combinations occur. Room runs from -2 to 597.
    for (int t = 0; t < 20000; ++t) {
        const int64_t room = static_cast<int64_t>(g() % 600) - 2;
        const uint32_t phase = g() & 0xFFFFFFu;
        const int n = 1 + static_cast<int>(g() % 80);
        std::vector<uint32_t> steps(static_cast<size_t>(n));
        for (uint32_t& s : steps) s = t % 3 == 0 ? g() % (8u << 24) : g() % (1u << 25);
        const bool fixed = t % 2 == 0;
        int want = 0;
        // Must be 64 bits wide: 80 steps of nearly 8 frames come to about 640 frames, while 8.24
        // in 32 bits wraps at 256.
        uint64_t at = phase;
        for (int i = 0; i < n; ++i) {
            at += fixed ? steps[0] : steps[static_cast<size_t>(i)];
            if (static_cast<int64_t>(at >> 24) >= std::max<int64_t>(room, 1)) break;
            ++want;
        }
        // The fixed step is passed even along with a table, so this also checks that the table
        // wins.
        ASSERT_EQ(sinc_steps_within(room, phase, steps[0], fixed ? nullptr : steps.data(), n), want) << t;
    }
}

}  // namespace

}  // namespace sinc_interpolate_test
