// The block form of the pitch steps against the one-value routine it
// stands in for, in its SSE2 form and (where the processor has it) its AVX2
// form: every step equal, for pitches across and beyond the range, the
// values that are not numbers, blocks of every length to 64 and rate pairs
// from 1 Hz to 192 kHz.
#include "modules/files/pitch_steps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "modules/files/sinc_interpolate.h"

namespace pitch_steps_test {

namespace {

// The player's own step: 2^((v - root) x 10) x from / to, in double.
uint32_t exact_step(float v, double root, double from, double to) {
    return interpolation_step(std::exp2((static_cast<double>(v) - root) * 10.0) * from / to);
}

// The routines this processor runs.
std::vector<std::pair<const char*, pitch_steps_routine>> routines() {
    std::vector<std::pair<const char*, pitch_steps_routine>> r{{"SSE2", pitch_steps_near_sse2}};
    if (pitch_steps_have_avx2()) r.emplace_back("AVX2", pitch_steps_near_avx2);
    return r;
}

// n steps by a routine, the unsure ones by the exact routine.
void steps_by(pitch_steps_routine near, const float* v, int n, double root, double from, double to, uint32_t* steps) {
    for (uint64_t unsure = near(v, n, root, from / to, steps); unsure != 0; unsure &= unsure - 1) {
        const int i = __builtin_ctzll(unsure);
        steps[i] = exact_step(v[i], root, from, to);
    }
}

std::vector<float> pitches(uint32_t seed, size_t n) {
    std::mt19937 g(seed);
    std::vector<float> v(n);
    for (float& f : v) {
        const uint32_t r = g();
        switch (r % 4) {
            case 0: {  // any bits: huge, tiny, infinite, not a number
                const uint32_t b = g();
                std::memcpy(&f, &b, sizeof f);
                break;
            }
            case 1: f = std::uniform_real_distribution<float>(-2.0f, 3.0f)(g); break;
            case 2: f = std::uniform_real_distribution<float>(0.0f, 1.0f)(g); break;
            default: f = std::nextafter(0.5f + static_cast<float>(static_cast<int>(g() % 201) - 100) * 0.01f, r & 8 ? 9.0f : -9.0f);
        }
    }
    return v;
}

TEST(PitchSteps, GiveTheStepsOfTheOneValueRoutine) {
    const double rates[][2] = {{44100, 44100}, {44100, 48000}, {48000, 44100}, {8000, 192000},
                               {192000, 8000}, {22050, 96000}, {1, 192000},    {192000, 1}};
    const double roots[] = {0.5, 0.6875, 0.21875};
    const float specials[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(), 6.5f, 6.49999f, -5.5f, 0.0f, 0.5f, 1.0f};
    uint32_t seed = 1;
    for (const auto& rate : rates) {
        for (double root : roots) {
            std::vector<float> v = pitches(seed++, 64 * 40);
            std::copy(std::begin(specials), std::end(specials), v.begin());
            for (const auto& [name, near] : routines()) {
                for (size_t at = 0, n = 1; at + n <= v.size(); at += n, n = n % 64 + 1) {
                    uint32_t steps[64];
                    steps_by(near, v.data() + at, static_cast<int>(n), root, rate[0], rate[1], steps);
                    for (size_t i = 0; i < n; ++i)
                        ASSERT_EQ(steps[i], exact_step(v[at + i], root, rate[0], rate[1]))
                            << name << ": pitch " << v[at + i] << ", root " << root << ", " << rate[0] << " Hz to "
                            << rate[1];
                }
            }
        }
    }
}

// Rates chosen so that the exact step falls within a few units in the last
// place of a whole number, either side: where the estimate alone would
// round the other way.
TEST(PitchSteps, StepsAtTheEdgeOfAWholeNumber) {
    const double to = 48000.0;
    for (const auto& [name, near] : routines()) {
        int below = 0, above = 0;
        for (int i = 0; i < 4000; ++i) {
            const float v = 0.3f + static_cast<float>(i) * 0.0001f;
            const double whole = 1000003.0 + i;
            const double from = whole * to / (std::exp2((static_cast<double>(v) - 0.5) * 10.0) * 16777216.0);
            uint32_t step = 0;
            steps_by(near, &v, 1, 0.5, from, to, &step);
            const uint32_t want = exact_step(v, 0.5, from, to);
            ASSERT_EQ(step, want) << name << ": pitch " << v << " from " << from << " Hz";
            (want < whole ? below : above) += 1;
        }
        EXPECT_GT(below, 100) << name;
        EXPECT_GT(above, 100) << name;
    }
}

// Every float from 0.4 to 0.6 (an octave each way around 5 V).
TEST(PitchSteps, EveryPitchOfTheUsualRange) {
    std::vector<float> v;
    for (float f = 0.4f; f < 0.6f; f = std::nextafter(f, 1.0f)) v.push_back(f);
    const double from = 44100, to = 48000;
    for (const auto& [name, near] : routines()) {
        for (size_t at = 0; at < v.size(); at += 64) {
            const int n = static_cast<int>(std::min<size_t>(64, v.size() - at));
            uint32_t steps[64];
            steps_by(near, v.data() + at, n, 0.5, from, to, steps);
            for (int i = 0; i < n; ++i) ASSERT_EQ(steps[i], exact_step(v[at + i], 0.5, from, to)) << name << ": " << v[at + i];
        }
    }
}

// The form a playback module calls: the one this processor runs, with the
// caller's routine for the rest.
TEST(PitchSteps, TheChosenFormWithTheCallersRoutine) {
    const std::vector<float> v = pitches(99, 64);
    uint32_t steps[64];
    int exact_calls = 0;
    pitch_steps(v.data(), 64, 0.5, 44100.0 / 48000.0, steps, [&](float p) {
        ++exact_calls;
        return exact_step(p, 0.5, 44100.0, 48000.0);
    });
    for (int i = 0; i < 64; ++i) ASSERT_EQ(steps[i], exact_step(v[i], 0.5, 44100.0, 48000.0)) << v[i];
    EXPECT_LT(exact_calls, 64) << "the estimate settles most steps";
}

}  // namespace

}  // namespace pitch_steps_test
