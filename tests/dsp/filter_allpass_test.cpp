#include "modules/dsp/ug_filter_allpass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "modules/dsp/filter_cutoff.h"
#include "tests/dsp/filter_rig.h"

namespace filter_allpass_test {

using namespace filter_test;

namespace {
constexpr double kTwoPi = 6.2831855;
constexpr float kRate = 44100.0f;

ug_filter_allpass& all_pass(FilterRig& r) { return *static_cast<ug_filter_allpass*>(r.filter); }
}  // namespace

// The magnitude response is 1 at every frequency: sines at 100 Hz, 440 Hz
// and 5 kHz come out at their level within 1e-4, at the default cutoff and
// band (5 V, 5 V) and at others.
TEST(AllPass, MagnitudeIsOne) {
    struct Case {
        float pitch, resonance;
    } cases[] = {{5.0f, 5.0f}, {3.0f, 0.0f}, {7.5f, 10.0f}, {-0.5f, 2.0f}};
    for (const Case& c : cases) {
        for (double hz : {100.0, 440.0, 5000.0}) {
            SCOPED_TRACE(std::to_string(hz) + " Hz, pitch " + std::to_string(c.pitch) + " V, resonance " +
                         std::to_string(c.resonance) + " V");
            FilterRig r(new ug_filter_allpass(), 64);
            r.feed(ug_filter_allpass::PN_SIGNAL, sine(hz, 0.5f));
            r.set(ug_filter_allpass::PN_PITCH, std::to_string(c.pitch));
            r.set(ug_filter_allpass::PN_RESONANCE, std::to_string(c.resonance));
            r.open();
            const auto out = r.run(500, ug_filter_allpass::PN_OUTPUT);
            EXPECT_NEAR(gain_at(out, hz, 0.5f, 8000, 24000), 1.0, 1e-4);
        }
    }
}

// K2 = R^2 = exp(-2 pi d l) and K1 = 2 R cos(2 pi d), with the band l = 1.5
// r + 0.5 held to 0.5 .. 4 (Resonance 0 V: 0.5, 5 V: 1.25, 10 V: 2.0) and d
// = f / fs held below 0.5: from the tables from 0 V up (within their
// interpolation), by the formula below 0 V.
TEST(AllPass, Coefficients) {
    struct Case {
        int16_t scale;
        float pitch, resonance;
        double d, l, tolerance;
    } cases[] = {
        {0, 5.0f, 5.0f, 440.0 / kRate, 1.25, 2e-5},   {0, 5.0f, 0.0f, 440.0 / kRate, 0.5, 2e-5},
        {0, 5.0f, 10.0f, 440.0 / kRate, 2.0, 2e-5},   {0, 5.0f, -4.0f, 440.0 / kRate, 0.5, 2e-5},
        {0, 5.0f, 40.0f, 440.0 / kRate, 4.0, 5e-5},   {0, -1.0f, 5.0f, 6.875 / kRate, 1.25, 1e-9},
        {1, 0.44f, 5.0f, 440.0 / kRate, 1.25, 2e-5},  {0, 10.0f, 0.0f, 14080.0 / kRate, 0.5, 5e-5},
        {1, 100.0f, 0.0f, 0.5, 0.5, 5e-5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("pitch " + std::to_string(c.pitch) + " V, resonance " + std::to_string(c.resonance) +
                     " V, scale " + std::to_string(c.scale));
        FilterRig r(new ug_filter_allpass());
        r.set(ug_filter_allpass::PN_FREQ_SCALE, std::to_string(c.scale));
        r.open();
        r.skip(16);
        all_pass(r).allpass_coefficients(c.pitch * 0.1f, c.resonance * 0.1f);
        const double rr = std::exp(-0.5 * kTwoPi * c.d * c.l);
        EXPECT_NEAR(all_pass(r).k2(), rr * rr, c.tolerance);
        EXPECT_NEAR(all_pass(r).k1(), 2.0 * rr * std::cos(kTwoPi * c.d), 2.0 * c.tolerance);
    }
}

// On the table path the product d l is held at 1.0: at d = 0.5 the band
// stops widening above 10 V of Resonance.
TEST(AllPass, BandHeldAtTheTop) {
    FilterRig r(new ug_filter_allpass());
    r.set(ug_filter_allpass::PN_FREQ_SCALE, "1");
    r.open();
    r.skip(16);
    all_pass(r).allpass_coefficients(5.0f, 1.0f);
    const double k2_at_10 = all_pass(r).k2();
    all_pass(r).allpass_coefficients(5.0f, 2.0f);
    EXPECT_EQ(all_pass(r).k2(), k2_at_10);
    EXPECT_NEAR(k2_at_10, std::exp(-kTwoPi), 1e-6);
}

// Low and zero cutoffs: a DC offset passes unchanged (in single precision
// the section lost 1% of it at 13.75 Hz), and a cutoff of 0 Hz (1 V/kHz
// below 0 V, or a pitch far below 0 V) no longer lets it grow without
// bound.
TEST(AllPass, DirectCurrentPassesAtLowCutoffs) {
    struct Case {
        int16_t scale;
        float pitch, resonance;
    } cases[] = {{0, 0.0f, 0.0f}, {0, -2.0f, 0.0f}, {0, -60.0f, 0.0f}, {1, -1.0f, 0.0f}, {1, 0.0f, 10.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE("pitch " + std::to_string(c.pitch) + " V, scale " + std::to_string(c.scale));
        FilterRig r(new ug_filter_allpass(), 512);
        r.feed(ug_filter_allpass::PN_SIGNAL, constant(0.3f, true));
        r.set(ug_filter_allpass::PN_PITCH, std::to_string(c.pitch));
        r.set(ug_filter_allpass::PN_RESONANCE, std::to_string(c.resonance));
        r.set(ug_filter_allpass::PN_FREQ_SCALE, std::to_string(c.scale));
        r.open();
        r.skip(10 * 44100);
        const auto out = r.run(1, ug_filter_allpass::PN_OUTPUT);
        for (float y : out) ASSERT_NEAR(y, 0.3f, 1e-5f);
    }
}

// The all-pass never sleeps: with a static input its output keeps
// streaming and the unit stays in the active list.
TEST(AllPass, NeverSleeps) {
    FilterRig r(new ug_filter_allpass());
    r.feed(ug_filter_allpass::PN_SIGNAL, constant(0.2f, false));
    bench::RecordingProbe* probe = r.watch(ug_filter_allpass::PN_OUTPUT);
    r.open();
    r.skip(50000);
    EXPECT_FALSE(r.asleep());
    EXPECT_EQ(FilterRig::last_state(probe), ST_RUN);
}

// Routine equivalence: the fixed-coefficient routine gives the samples of
// the per-sample one fed the same constant, streaming pitch (table path,
// formula path, 1 V/kHz); a streaming Resonance alone does not select the
// per-sample routine, its value is taken at its state change only.
TEST(AllPass, RoutinesAgree) {
    struct Case {
        int16_t scale;
        float pitch, resonance;
    } cases[] = {{0, 5.0f, 5.0f}, {0, 8.2f, 1.0f}, {0, -1.5f, 7.0f}, {1, 0.2f, 3.0f}, {0, 12.0f, 12.0f}};
    auto wave = [](uint32_t t) { return 0.4f * std::sin(0.021f * static_cast<float>(t)) + 0.03f * ((t * 3) % 7); };
    for (const Case& c : cases) {
        SCOPED_TRACE("pitch " + std::to_string(c.pitch) + " V, scale " + std::to_string(c.scale));
        std::vector<float> outs[3];
        for (int v = 0; v < 3; ++v) {
            FilterRig r(new ug_filter_allpass());
            r.feed(ug_filter_allpass::PN_SIGNAL, {{0, ST_RUN, wave}});
            r.feed(ug_filter_allpass::PN_PITCH, constant(c.pitch * 0.1f, v == 1));
            const float res = c.resonance * 0.1f;
            if (v == 2)
                r.feed(ug_filter_allpass::PN_RESONANCE, {{0, ST_RUN, [res](uint32_t t) { return res + 0.001f * t; }}});
            else
                r.set(ug_filter_allpass::PN_RESONANCE, std::to_string(c.resonance));
            r.set(ug_filter_allpass::PN_FREQ_SCALE, std::to_string(c.scale));
            r.open();
            outs[v] = r.run(40, ug_filter_allpass::PN_OUTPUT);
            EXPECT_EQ(r.filter->get_block_routine() ==
                          static_cast<ug_base::block_routine>(&ug_filter_allpass::process_modulated),
                      v == 1);
        }
        EXPECT_EQ(outs[0], outs[1]);
        EXPECT_EQ(outs[0], outs[2]);
    }
}

}  // namespace filter_allpass_test
