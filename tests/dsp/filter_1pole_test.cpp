#include "modules/dsp/ug_filter_1pole.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/lookup_table.h"
#include "modules/dsp/filter_cutoff.h"
#include "tests/dsp/filter_rig.h"

namespace filter_1pole_test {

using namespace filter_test;

namespace {

constexpr float kRate = 44100.0f;

ug_filter_1pole* make(bool low_pass) { return low_pass ? new ug_filter_1pole() : new ug_filter_1pole_hp(); }

ug_filter_1pole& one_pole(FilterRig& r) { return *static_cast<ug_filter_1pole*>(r.filter); }

double expected_a(double hz) { return std::exp(-6.2831855 * std::min(std::max(hz, 0.0), 0.495 * kRate) / kRate); }

}  // namespace

// The shared table holds exp(-2 pi min(f_i, 0.495 fs) / fs); from 0 V up
// (1 V/octave) the coefficient is read from it, with 10 V and above on
// entry 512; below 0 V and under 1 V/kHz the formula gives it (a negative
// cutoff is 0 Hz: a = 1, the output holds).
TEST(OnePole, TableAndCoefficients) {
    FilterRig r(new ug_filter_1pole());
    r.open();
    const float* t = r.rig.app.tables.get_table(kOnePoleTableName, 44100, false)->float_data();
    for (int i = 0; i < kPitchTableSize; ++i)
        ASSERT_NEAR(t[i], expected_a(440.0 * std::exp2(i / 51.2 - 5.0)), 1e-7) << i;
    struct Case {
        int16_t scale;
        float volts;
        double hz;
        double tolerance;
    } cases[] = {
        {0, 5.0f, 440.0, 1e-7},    {0, 0.0f, 13.75, 1e-7},   {0, 10.0f, 14080.0, 1e-7}, {0, 30.0f, 14080.0, 1e-7},
        {0, -1.0f, 6.875, 1e-7},   {0, -40.0f, 0.0, 0.0},    {1, 0.44f, 440.0, 1e-7},   {1, -1.0f, 0.0, 0.0},
        {1, 100.0f, 1e9, 1e-7},    {0, 3.3f, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.volts) + " V, scale " + std::to_string(c.scale));
        r.set(ug_filter_1pole::PN_FREQ_SCALE, std::to_string(c.scale));
        r.skip(2 * r.sub_block());
        const float a = one_pole(r).coefficient_for(c.volts * 0.1f);
        if (c.volts == 3.3f) {
            // Between two entries: the table interpolated.
            const float x = 0.33f * 512.0f;
            const int n = static_cast<int>(x);
            EXPECT_FLOAT_EQ(a, t[n] + (x - n) * (t[n + 1] - t[n]));
        } else if (c.hz == 0.0) {
            EXPECT_EQ(a, 1.0f);
        } else {
            EXPECT_NEAR(a, expected_a(c.hz), c.tolerance);
        }
    }
}

// "1 Pole LP" is -3.0 dB at its cutoff (sines generated at the cutoff,
// measured after the transient), for cutoffs read from the table, set by
// the formula and set in 1 V/kHz.
TEST(OnePole, MinusThreeDecibelsAtTheCutoff) {
    struct Case {
        int16_t scale;
        float volts;
    } cases[] = {{0, 5.0f}, {0, 3.0f}, {0, 6.0f}, {0, 4.25f}, {1, 0.5f}};
    for (const Case& c : cases) {
        const double hz = cutoff_hz(c.scale, c.volts * 0.1f);
        SCOPED_TRACE(std::to_string(hz) + " Hz");
        FilterRig r(new ug_filter_1pole(), 64);
        r.feed(ug_filter_1pole::PN_SIGNAL, sine(hz, 0.5f));
        r.set(ug_filter_1pole::PN_PITCH, std::to_string(c.volts));
        r.set(ug_filter_1pole::PN_FREQ_SCALE, std::to_string(c.scale));
        r.open();
        const auto out = r.run(400, ug_filter_1pole::PN_OUTPUT);
        EXPECT_NEAR(to_db(gain_at(out, hz, 0.5f, 4096, 20000)), -3.0, 0.1);
    }
}

// A static input settles at once (the preset takes the input at open):
// "1 Pole LP" holds exactly the input, "1 Pole HP" exactly 0, from the
// first sample on; the output goes ST_STOP after one static countdown and
// the unit leaves the active list. Unwired, the signal is 0 V.
TEST(OnePole, StaticInputSettlesAtOnce) {
    for (bool low_pass : {true, false}) {
        for (bool wired : {true, false}) {
            SCOPED_TRACE(std::string(low_pass ? "LP" : "HP") + (wired ? " 3 V" : " unwired"));
            FilterRig r(make(low_pass));
            if (wired) r.feed(ug_filter_1pole::PN_SIGNAL, constant(0.3f, false));
            bench::RecordingProbe* probe = r.watch(ug_filter_1pole::PN_OUTPUT);
            r.open();
            const float want = low_pass && wired ? 0.3f : 0.0f;
            auto out = r.run(1, ug_filter_1pole::PN_OUTPUT);
            for (float y : out) ASSERT_EQ(y, want);
            EXPECT_TRUE(one_pole(r).settled());
            EXPECT_EQ(FilterRig::last_state(probe), ST_STOP);
            out = r.run(3, ug_filter_1pole::PN_OUTPUT);
            for (float y : out) ASSERT_EQ(y, want);
            EXPECT_TRUE(r.asleep());
        }
    }
}

// A signal that streams and then holds: the next check (once a second)
// finds it converged, the output jumps by less than 1e-6 to exactly the
// held input, goes ST_STOP one static countdown later and the unit sleeps;
// a new state change of the signal wakes it and the output streams again.
TEST(OnePole, StreamingThenStaticSettlesAtTheNextCheck) {
    for (bool low_pass : {true, false}) {
        SCOPED_TRACE(low_pass ? "LP" : "HP");
        FilterRig r(make(low_pass), 64);
        auto wave = [](uint32_t t) { return 0.2f + 0.1f * std::sin(0.01f * static_cast<float>(t)); };
        r.feed(ug_filter_1pole::PN_SIGNAL, {{0, ST_RUN, wave},
                                            {3000, ST_ONE_OFF, [](uint32_t) { return 0.25f; }},
                                            {60000, ST_RUN, wave}});
        bench::RecordingProbe* probe = r.watch(ug_filter_1pole::PN_OUTPUT);
        r.open();
        const auto out = r.run(44160 / 64 + 2, ug_filter_1pole::PN_OUTPUT);
        const float want = low_pass ? 0.25f : 0.0f;
        EXPECT_LT(std::fabs(out[44099] - want), 1e-6f);
        for (size_t i = 44100; i < out.size(); ++i) ASSERT_EQ(out[i], want) << i;
        EXPECT_EQ(FilterRig::last_state(probe), ST_STOP);
        EXPECT_TRUE(one_pole(r).settled());
        for (const bench::Entry& e : probe->log) {
            if (e.kind == 'S' && e.offset == ST_STOP) {
                EXPECT_GE(e.time, 44100u) << "only the check settles it";
                EXPECT_LE(e.time, 44100u + 2 * 64u) << "one static countdown after the check";
            }
        }
        r.run(2, ug_filter_1pole::PN_OUTPUT);
        EXPECT_TRUE(r.asleep());
        r.skip(60000 - 44100 - 4 * 64 + 128);
        EXPECT_FALSE(r.asleep());
        EXPECT_EQ(FilterRig::last_state(probe), ST_RUN);
        EXPECT_FALSE(one_pole(r).settled());
    }
}

// Routine equivalence: the static-pitch routine gives the samples of the
// modulated one fed the same, constant, streaming pitch, on the table path,
// the formula path and in 1 V/kHz; the high-pass is the input minus the
// low-pass, sample for sample.
TEST(OnePole, RoutinesAgree) {
    struct Case {
        int16_t scale;
        float volts;
    } cases[] = {{0, 5.0f}, {0, 10.0f}, {0, 12.0f}, {0, 2.7f}, {0, -1.0f}, {1, 0.3f}, {1, -1.0f}, {1, 40.0f}};
    auto wave = [](uint32_t t) { return 0.4f * std::sin(0.031f * static_cast<float>(t)) + 0.05f * ((t * 7) % 5); };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.volts) + " V, scale " + std::to_string(c.scale));
        std::vector<float> lp;
        for (bool low_pass : {true, false}) {
            std::vector<float> outs[2];
            for (bool streams : {false, true}) {
                FilterRig r(make(low_pass));
                r.feed(ug_filter_1pole::PN_SIGNAL, {{0, ST_RUN, wave}});
                r.feed(ug_filter_1pole::PN_PITCH, constant(c.volts * 0.1f, streams));
                r.set(ug_filter_1pole::PN_FREQ_SCALE, std::to_string(c.scale));
                r.open();
                outs[streams] = r.run(40, ug_filter_1pole::PN_OUTPUT);
                const auto routine = r.filter->get_block_routine();
                const bool modulated =
                    routine == static_cast<ug_base::block_routine>(&ug_filter_1pole::process_lp_modulated) ||
                    routine == static_cast<ug_base::block_routine>(&ug_filter_1pole::process_hp_modulated);
                EXPECT_EQ(modulated, streams);
            }
            EXPECT_EQ(outs[0], outs[1]);
            if (low_pass) {
                lp = outs[0];
            } else {
                for (size_t i = 0; i < lp.size(); ++i) ASSERT_EQ(outs[0][i], wave(static_cast<uint32_t>(i)) - lp[i]) << i;
            }
        }
    }
}

// A pitch that streams through its whole range, sample by sample, gives
// the samples of the one-pole recursion with the coefficient of each pitch.
TEST(OnePole, ModulatedPitchFollowsEverySample) {
    auto pitch = [](uint32_t t) { return -0.3f + 0.0011f * static_cast<float>(t % 1400); };  // -3 .. 12.4 V
    auto wave = [](uint32_t t) { return 0.3f * std::sin(0.05f * static_cast<float>(t)); };
    FilterRig r(new ug_filter_1pole());
    r.feed(ug_filter_1pole::PN_SIGNAL, {{0, ST_RUN, wave}});
    r.feed(ug_filter_1pole::PN_PITCH, {{0, ST_RUN, pitch}});
    r.open();
    const auto out = r.run(200, ug_filter_1pole::PN_OUTPUT);
    float y = 0.0f;  // the preset's value: the signal is not static yet at open
    for (uint32_t i = 0; i < out.size(); ++i) {
        const float a = one_pole(r).coefficient_for(pitch(i));
        y = wave(i) + a * (y - wave(i));
        y = (y + 1e-18f) - 1e-18f;
        ASSERT_EQ(out[i], y) << i;
    }
}

}  // namespace filter_1pole_test
