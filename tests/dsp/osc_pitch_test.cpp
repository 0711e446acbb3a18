#include "modules/dsp/osc_pitch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/lookup_table.h"
#include "modules/dsp/ug_oscillator2.h"
#include "tests/engine/test_bench.h"

namespace osc_pitch_test {

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

double ideal_increment(double hz, double sr) { return hz * 4294967296.0 / sr; }

struct PitchTable {
    explicit PitchTable(float sr) { fill_osc_pitch_lookup(table, sr); }
    const uint32_t* p() { return reinterpret_cast<const uint32_t*>(table.int_data()); }
    ULookup_Integer table;
};

// The increment of 440 x 2^(10 v - 5) Hz at 44.1 kHz.
double octave_increment(float v) { return ideal_increment(440.0 * std::pow(2.0, 10.0 * v - 5.0), 44100.0); }

}  // namespace

// Entry i is the increment of 8 V + i/512 V.
TEST(OscPitch, LookupTable) {
    PitchTable t(44100.0f);
    ASSERT_EQ(t.table.size(), kOscPitchTableSize);
    EXPECT_TRUE(t.table.is_filled());
    for (int i : {0, 1, 100, 256, 511, 512, 513}) {
        const double volts = 8.0 + i / 512.0;
        const double want = ideal_increment(440.0 * std::pow(2.0, volts - 5.0), 44100.0);
        EXPECT_NEAR(t.p()[i], want, want * 2e-7) << i;
    }
    for (int i = 1; i < kOscPitchTableSize; ++i) EXPECT_GT(t.p()[i], t.p()[i - 1]);
}

// 1 V per octave at 44.1 kHz: 5 V is 440 Hz, each volt an octave; the
// limits at both ends; NaN and infinities give defined increments.
TEST(OscPitch, VoltPerOctave) {
    PitchTable t(44100.0f);
    // 5 V is 440 Hz, 6 V 880 Hz, 4 V 220 Hz (within 0.0005 cent).
    for (auto [v, hz] : {std::pair{0.5f, 440.0}, {0.6f, 880.0}, {0.4f, 220.0}}) {
        const double want = ideal_increment(hz, 44100.0);
        EXPECT_NEAR(pitch_to_increment_octave(t.p(), v), want, want * 3e-7) << hz;
    }
    // Within a thousandth of a cent (table steps of 1/512 V, linear between).
    for (float v : {0.0f, 0.1f, 0.3f, 0.55f, 0.4999f, 0.71234f, 1.0f, 1.1f, 1.16f, -0.5f, -1.0f}) {
        const double want = octave_increment(v);
        EXPECT_NEAR(pitch_to_increment_octave(t.p(), v), want, want * 5e-7 + 1.0) << v;
    }
    EXPECT_EQ(pitch_to_increment_octave(t.p(), 1.7f), 0xFFFFFFFFu);   // 17 V
    EXPECT_EQ(pitch_to_increment_octave(t.p(), 3.0f), 0xFFFFFFFFu);
    EXPECT_EQ(pitch_to_increment_octave(t.p(), 1.2f), 0xFFFFFFFFu);   // 12 V: above the sample rate
    EXPECT_EQ(pitch_to_increment_octave(t.p(), -2.31f), 0u);          // below -23 V
    EXPECT_EQ(pitch_to_increment_octave(t.p(), -100.0f), 0u);
    EXPECT_GT(pitch_to_increment_octave(t.p(), -2.0f), 0u);           // -20 V: a few units
    EXPECT_EQ(pitch_to_increment_octave(t.p(), kNaN), 0u);
    EXPECT_EQ(pitch_to_increment_octave(t.p(), kInf), 0xFFFFFFFFu);
    EXPECT_EQ(pitch_to_increment_octave(t.p(), -kInf), 0u);
    EXPECT_EQ(pitch_to_increment_octave(t.p(), 1e30f), 0xFFFFFFFFu);
    // Never falls as the pitch rises.
    uint32_t last = 0;
    for (float v = -2.5f; v < 1.8f; v += 0.00037f) {
        const uint32_t inc = pitch_to_increment_octave(t.p(), v);
        ASSERT_GE(inc, last) << v;
        last = inc;
    }
}

// 1 V per kHz: 10000 v Hz up to half the rate.
TEST(OscPitch, VoltPerKilohertz) {
    auto want = [](float v, double sr) { return static_cast<uint32_t>(ideal_increment(10000.0 * v, sr) + 0.5); };
    EXPECT_EQ(pitch_to_increment_khz(0.1f, 44100.0f), want(0.1f, 44100.0));  // 1 V: 1 kHz
    EXPECT_EQ(pitch_to_increment_khz(0.044f, 44100.0f), want(0.044f, 44100.0));
    EXPECT_EQ(pitch_to_increment_khz(0.3f, 44100.0f), want(0.3f, 44100.0));  // 3 V: 3 kHz
    EXPECT_EQ(pitch_to_increment_khz(2.2f, 44100.0f), want(2.2f, 44100.0));  // 22 kHz
    EXPECT_EQ(pitch_to_increment_khz(3.0f, 44100.0f), 0x80000000u);          // 30 kHz: half the rate
    EXPECT_EQ(pitch_to_increment_khz(2.21f, 44100.0f), 0x80000000u);
    EXPECT_EQ(pitch_to_increment_khz(kNaN, 44100.0f), 0x80000000u);
    EXPECT_EQ(pitch_to_increment_khz(kInf, 44100.0f), 0x80000000u);
    EXPECT_EQ(pitch_to_increment_khz(-0.1f, 44100.0f), 0u);
    EXPECT_EQ(pitch_to_increment_khz(-kInf, 44100.0f), 0u);
    EXPECT_EQ(pitch_to_increment_khz(0.0f, 44100.0f), 0u);
    EXPECT_EQ(pitch_to_increment(nullptr, FS_VOLT_PER_KHZ, 48000.0f, 0.1f), want(0.1f, 48000.0));
}

// One shared table per sample rate, by name; filled once.
TEST(OscPitch, SharedTablePerSampleRate) {
    bench::TestApplication app;
    bench::Rig a(16, 44100.0f, &app), b(16, 44100.0f, &app), c(16, 48000.0f, &app);
    auto* ua = a.root->add(new ug_oscillator2(), 1);
    auto* ub = b.root->add(new ug_oscillator2(), 1);
    auto* uc = c.root->add(new ug_oscillator2(), 1);
    LookupTable* ta = build_osc_pitch_lookup(ua);
    EXPECT_TRUE(ta->is_filled());
    EXPECT_EQ(build_osc_pitch_lookup(ub), ta);
    LookupTable* tc = build_osc_pitch_lookup(uc);
    EXPECT_NE(tc, ta);
    EXPECT_EQ(app.tables.get_table(kOscPitchTableName, 44100, true), ta);
    EXPECT_EQ(app.tables.get_table(kOscPitchTableName, 48000, true), tc);
    EXPECT_NEAR(static_cast<double>(static_cast<uint32_t>(ta->get_int_value(0))) * 44100.0 / 48000.0,
                static_cast<uint32_t>(tc->get_int_value(0)), 2.0);
}

}  // namespace osc_pitch_test
