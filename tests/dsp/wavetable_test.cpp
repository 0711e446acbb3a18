/*
 * Checks the oscillator wavetables by measuring their spectrum instead of comparing stored
 * samples. The tests project a table onto single harmonics and compare the result with the
 * expected amplitude, then derive the expected frequency limits from the richest harmonic of each
 * table. Sets are ordered richest table first, and neighbours are linked through their band
 * limits, so a change of order or of harmonic counts shows up in the structure test. The remaining
 * tests cover rebuilding a set, sharing between threads and the fixed-point interpolated read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <thread>
#include <vector>

#include "modules/dsp/osc_wavetables.h"
#include "modules/dsp/wavetable_set.h"

namespace wavetable_test {

namespace {

// Sine coefficient of harmonic h in one 512-sample cycle (cosine for the
// cosine set).
double coefficient(const Uwavetable& t, int h, bool cosine = false) {
    // A discrete Fourier projection over exactly one cycle: whole harmonics are orthogonal there,
    // so other harmonics below 256 cancel out. The factor 2 / length turns the sum into an
    // amplitude, so a sine of height 0.5 gives 0.5. Guard samples past the cycle stay out of the
    // sum, as they would count the start twice.
    double s = 0.0;
    for (int j = 0; j < kWavetableLength; ++j) {
        const double x = 2.0 * std::numbers::pi * h * j / kWavetableLength;
        s += t.get_value(j) * (cosine ? std::cos(x) : std::sin(x));
    }
    return 2.0 * s / kWavetableLength;
}

// Highest phase increment for a table whose top harmonic is the argument, where 2^32 is one cycle
// per sample. Harmonic top reaches half the sample rate at 2^31 / top, and the factor 2^(-1/6)
// keeps two semitones below that. For top 1 this gives 1913190429, for top 2 956595214; the cast
// drops the fraction, and the test compares exactly.
uint32_t band_high_of(int top) {
    return static_cast<uint32_t>(2147483648.0 / top * std::pow(2.0, -1.0 / 6.0));
}

struct SetCase {
    const char* name;
    const wavetable_set* set;
    // Top harmonic of each table, in the reverse of the order in which the set stores them.
    std::vector<int> tops;  // poorest to richest
    int step;               // harmonic spacing
    bool cosine;
};

std::vector<SetCase> set_cases() {
    const osc_wavetables& w = shared_osc_wavetables();
    const std::vector<int> saw = {1, 2, 3, 5, 8, 12, 17, 25, 36, 51, 73, 104, 148, 210, 256};
    const std::vector<int> tri = {1, 3, 5, 9, 13, 19, 27, 39, 57, 81, 115, 163, 231, 255};
    return {
        {"sine", &w.sine, {1}, 1, false},
        {"smoothed saw", &w.smoothed_saw, saw, 1, false},
        {"plain saw", &w.plain_saw, saw, 1, false},
        {"triangle", &w.triangle, tri, 2, false},
        {"cosine", &shared_cosine_wavetables(), {1}, 1, true},
    };
}

}  // namespace

// Table counts, band tops (from the tables' own harmonics), band limits and
// their chain of one-semitone hysteresis, guard samples.
TEST(Wavetables, SetStructure) {
    for (const SetCase& c : set_cases()) {
        SCOPED_TRACE(c.name);
        const wavetable_set& set = *c.set;
        ASSERT_EQ(set.size(), c.tops.size());
        for (size_t k = 0; k < set.size(); ++k) {
            const Uwavetable& t = *set[k];
            const int top = c.tops[c.tops.size() - 1 - k];  // richest first
            SCOPED_TRACE("table " + std::to_string(k) + ", top " + std::to_string(top));
            ASSERT_EQ(t.size(), kWavetableSize);
            EXPECT_TRUE(t.is_filled());
            // Harmonic 256 falls on the samples' zeros: 255 is the last one seen.
            EXPECT_GT(std::fabs(coefficient(t, std::min(top, 255), c.cosine)), 1e-6);
            // Harmonics just above the top must be absent. The loop stops before 256, where the
            // projection sees nothing, so it does not run for tops 255 and 256.
            for (int h = top + 1; h <= top + 4 && h < 256; ++h) EXPECT_LT(std::fabs(coefficient(t, h, c.cosine)), 1e-6);
            EXPECT_EQ(t.band_high, band_high_of(top));
            // The richest table has no neighbour below it, so it starts at increment 0.
            if (k == 0) {
                EXPECT_EQ(t.band_low, 0u);
                EXPECT_EQ(t.next_band_high, 0u);
            } else {
                EXPECT_EQ(t.next_band_high, set[k - 1]->band_high);
                // The lower limit lies one semitone under the previous table's upper limit, so the
                // two ranges overlap and a pitch hovering near the border need not flip between
                // tables.
                EXPECT_EQ(t.band_low, static_cast<uint32_t>(set[k - 1]->band_high * std::pow(2.0, -1.0 / 12.0)));
            }
            // The two samples after the cycle repeat its start, so interpolating from entry 511
            // can read entry 512 without wrapping.
            EXPECT_NEAR(t.get_value(512), t.get_value(0), 1e-4);
            EXPECT_NEAR(t.get_value(513), t.get_value(1), 1e-4);
        }
    }
    // The fundamental-only table is alias-free up to 0.4454 of the rate.
    EXPECT_EQ(shared_osc_wavetables().sine.front()->band_high, 1913190429u);
    EXPECT_NEAR(1913190429.0 / 4294967296.0, 0.4454, 1e-4);
}

// Harmonic amplitudes: saw -0.32/h, triangle +-0.405/h^2 alternating,
// sine 0.5; the smoothed saw tapered by 0.54 + 0.46 cos((h - 1) pi / (i + 1)).
TEST(Wavetables, HarmonicAmplitudes) {
    const osc_wavetables& w = shared_osc_wavetables();
    EXPECT_NEAR(coefficient(*w.sine.front(), 1), 0.5, 1e-6);
    EXPECT_NEAR(coefficient(*shared_cosine_wavetables().front(), 1, true), 0.5, 1e-6);
    const Uwavetable& plain = *w.plain_saw.front();
    const Uwavetable& smooth = *w.smoothed_saw.front();
    for (int h : {1, 2, 3, 10, 100, 255}) {
        EXPECT_NEAR(coefficient(plain, h), -0.32 / h, 1e-6) << h;
        // The taper is 1 at the fundamental and falls to about 0.08 at harmonic 255, which softens
        // the ripple a cut-off saw series would show at its jump.
        const double taper = 0.54 + 0.46 * std::cos((h - 1) * 3.1415927 / 256);
        EXPECT_NEAR(coefficient(smooth, h), -0.32 / h * taper, 1e-6) << h;
    }
    const Uwavetable& tri = *w.triangle.front();
    double sign = 1.0;
    // The sign flips on every odd harmonic, including those not measured: 0.405, then -0.045 at 3,
    // then 0.0162 at 5. Only both ends of the series are projected.
    for (int h = 1; h <= 255; h += 2, sign = -sign) {
        if (h < 12 || h > 250) {
            EXPECT_NEAR(coefficient(tri, h), sign * 0.405 / (h * h), 1e-6) << h;
        }
    }
    EXPECT_NEAR(coefficient(tri, 2), 0.0, 1e-7);
}

// Peaks of about +-0.5 (+-5 V); the saw rises, the triangle peaks at
// 0.405 pi^2 / 8.
TEST(Wavetables, PeaksAndShape) {
    const osc_wavetables& w = shared_osc_wavetables();
    auto peak = [](const Uwavetable& t) {
        float m = 0.0f;
        for (int j = 0; j < kWavetableLength; ++j) m = std::max(m, std::fabs(t.get_value(j)));
        return m;
    };
    EXPECT_NEAR(peak(*w.sine.front()), 0.5, 1e-6);
    // The odd terms 1/h^2 add up to pi^2 / 8, giving a peak near 0.4997. The table stops at
    // harmonic 255 and falls slightly short, which the tolerance allows for.
    EXPECT_NEAR(peak(*w.triangle.front()), 0.405 * std::numbers::pi * std::numbers::pi / 8, 2e-3);
    EXPECT_NEAR(peak(*w.smoothed_saw.front()), 0.5, 0.03);
    int rising = 0;
    const Uwavetable& saw = *w.smoothed_saw.front();
    // Compares 511 neighbouring pairs; a few may fall, because the band-limited jump spreads over
    // several samples at the ends of the cycle.
    for (int j = 1; j < kWavetableLength; ++j) rising += saw.get_value(j) > saw.get_value(j - 1) ? 1 : 0;
    EXPECT_GT(rising, 500);
    EXPECT_LT(saw.get_value(5), -0.4f);
    EXPECT_GT(saw.get_value(506), 0.4f);
}

TEST(Wavetables, SilenceTable) {
    const osc_wavetables& w = shared_osc_wavetables();
    ASSERT_EQ(w.silence.size(), kWavetableSize);
    for (int j = 0; j < kWavetableSize; ++j) EXPECT_EQ(w.silence.get_value(j), 0.0f);
    EXPECT_TRUE(w.silence.is_filled());
    // Silence takes over where the sine table ends and reaches the largest 32-bit increment, so no
    // increment lies above it. Unlike the other tables, its lower limit has no semitone overlap.
    EXPECT_EQ(w.silence.band_high, 0xFFFFFFFFu);
    EXPECT_EQ(w.silence.band_low, w.sine.front()->band_high);
    EXPECT_EQ(w.silence.next_band_high, w.sine.front()->band_high);
}

// Building empties the set first; the same inputs give the same tables.
TEST(Wavetables, BuildingRefillsASet) {
    wavetable_set a, b;
    // Fills the set with 14 triangle tables first; were they kept, the size after the saw build
    // would be 29 instead of 15.
    build_wavetable_set(a, WK_TRIANGLE, false);
    build_wavetable_set(a, WK_SAW, true);
    build_wavetable_set(b, WK_SAW, true);
    ASSERT_EQ(a.size(), 15u);
    for (size_t k = 0; k < a.size(); ++k)
        for (int j = 0; j < kWavetableSize; ++j) ASSERT_EQ(a[k]->get_value(j), b[k]->get_value(j));
}

// Many threads asking at once get the one process-wide set, built once.
TEST(Wavetables, SharedSetsAreBuiltOnceForAllThreads) {
    std::vector<const osc_wavetables*> seen(8, nullptr);
    std::vector<const wavetable_set*> cosine(8, nullptr);
    std::vector<std::thread> threads;
    // Each thread writes only its own slot of the presized vectors, so no lock is needed, and the
    // joins come before the slots are read.
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] {
            seen[i] = &shared_osc_wavetables();
            cosine[i] = &shared_cosine_wavetables();
        });
    for (std::thread& t : threads) t.join();
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i], &shared_osc_wavetables());
        EXPECT_EQ(cosine[i], &shared_cosine_wavetables());
    }
}

// The interpolated read: entry phase >> 23, fraction from the low 23 bits.
TEST(Wavetables, InterpolatedRead) {
    std::vector<float> t(kWavetableSize);
    // Squares make each interval's slope different, so reading a wrong neighbour changes the
    // result.
    for (int j = 0; j < kWavetableSize; ++j) t[static_cast<size_t>(j)] = static_cast<float>(j * j);
    EXPECT_EQ(wavetable_read(t.data(), 0), 0.0f);
    EXPECT_EQ(wavetable_read(t.data(), 3u << 23), 9.0f);
    EXPECT_EQ(wavetable_read(t.data(), (3u << 23) | (1u << 22)), 12.5f);  // halfway 9 .. 16
    // Entry 511 with fraction 3 * 2^21 / 2^23 = 0.75: 261121 + 0.75 * 1023 = 261888.25, which
    // needs guard entry 512.
    EXPECT_EQ(wavetable_read(t.data(), (511u << 23) | (3u << 21)), 511.0f * 511 + 0.75f * (512.0f * 512 - 511.0f * 511));
    EXPECT_EQ(wavetable_read(t.data(), 0xFFFFFFFFu), 511.0f * 511 + (8388607.0f / 8388608.0f) * 1023.0f);
}

}  // namespace wavetable_test
