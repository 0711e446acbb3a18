#include "modules/dsp/ug_filter_eq_parametric.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "tests/dsp/filter_rig.h"

namespace filter_eq_test {

using namespace filter_test;

namespace {

using Eq = ug_filter_eq_parametric;

Eq& eq(FilterRig& r) { return *static_cast<Eq*>(r.filter); }

float wave(uint32_t t) { return 0.3f * std::sin(0.023f * static_cast<float>(t)) + 0.02f * static_cast<float>((t * 3) % 7); }

// Poles inside the unit circle: |a2| < 1 and |a1| < 1 + a2.
bool stable(const Eq::coefficients& k) { return std::fabs(k.a2) < 1.0 && std::fabs(k.a1) < 1.0 + k.a2; }

bool finite(const Eq::coefficients& k) {
    return std::isfinite(k.b0) && std::isfinite(k.b1) && std::isfinite(k.b2) && std::isfinite(k.a1) &&
           std::isfinite(k.a2);
}

}  // namespace

// Pitch 5 V, Resonance 1 V (one octave): Boost/Cut +1 V gives +10 dB at
// 440 Hz, -1 V gives -10 dB, and far from the centre the gain is about 1.
TEST(ParametricEq, BoostCutAtTheCentre) {
    struct Case {
        float boost;
        double hz, db, tolerance;
    } cases[] = {{1.0f, 440.0, 10.0, 0.1},  {-1.0f, 440.0, -10.0, 0.1}, {2.5f, 440.0, 25.0, 0.1},
                 {1.0f, 30.0, 0.0, 0.3},    {1.0f, 12000.0, 0.0, 0.3},  {-1.0f, 12000.0, 0.0, 0.3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.boost) + " V at " + std::to_string(c.hz) + " Hz");
        FilterRig r(new Eq(), 64);
        r.feed(Eq::PN_SIGNAL, sine(c.hz, 0.1f));
        r.set(Eq::PN_RESONANCE, "1");
        r.set(Eq::PN_BOOST_CUT, std::to_string(c.boost));
        r.open();
        const auto out = r.run(800, Eq::PN_OUTPUT);
        EXPECT_NEAR(to_db(gain_at(out, c.hz, 0.1f, 8000, 40000)), c.db, c.tolerance);
    }
}

// Boost/Cut 0 V: every output sample is within 1e-6 of its input, with a
// static and with a streaming centre.
TEST(ParametricEq, ZeroBoostPassesTheInput) {
    for (bool pitch_streams : {false, true}) {
        SCOPED_TRACE(pitch_streams ? "streaming pitch" : "static pitch");
        FilterRig r(new Eq());
        r.feed(Eq::PN_SIGNAL, {{0, ST_RUN, wave}});
        if (pitch_streams)
            r.feed(Eq::PN_PITCH, {{0, ST_RUN, [](uint32_t t) { return 0.2f + 0.0003f * static_cast<float>(t % 2000); }}});
        r.set(Eq::PN_RESONANCE, "1");
        r.open();
        const auto out = r.run(400, Eq::PN_OUTPUT);
        for (uint32_t i = 0; i < out.size(); ++i) ASSERT_NEAR(out[i], wave(i), 1e-6f) << i;
    }
}

// Routine equivalence: the fixed-coefficient routine gives the samples of
// the per-sample one fed the same constant, streaming pitch; a streaming
// Resonance or Boost/Cut alone does not select the per-sample routine (their
// values are taken at their state changes).
TEST(ParametricEq, RoutinesAgree) {
    struct Case {
        int16_t scale;
        float pitch, resonance, boost;
    } cases[] = {{0, 5.0f, 1.0f, 1.0f}, {0, 8.0f, 0.3f, -2.0f}, {0, -2.0f, 2.0f, 3.0f}, {1, 0.2f, 1.5f, 1.0f},
                 {1, 0.0f, 1.0f, 1.0f}, {0, 12.0f, 4.0f, -1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE("pitch " + std::to_string(c.pitch) + " V, scale " + std::to_string(c.scale));
        std::vector<float> outs[4];
        for (int v = 0; v < 4; ++v) {
            FilterRig r(new Eq());
            r.feed(Eq::PN_SIGNAL, {{0, ST_RUN, wave}});
            r.feed(Eq::PN_PITCH, constant(c.pitch * 0.1f, v == 1));
            const float res = c.resonance * 0.1f, boost = c.boost * 0.1f;
            r.feed(Eq::PN_RESONANCE, v == 2 ? Segments{{0, ST_RUN, [res](uint32_t t) { return res + 0.01f * t; }}}
                                            : constant(res, false));
            r.feed(Eq::PN_BOOST_CUT, v == 3 ? Segments{{0, ST_RUN, [boost](uint32_t t) { return boost - 0.01f * t; }}}
                                            : constant(boost, false));
            r.set(Eq::PN_FREQ_SCALE, std::to_string(c.scale));
            r.open();
            outs[v] = r.run(40, Eq::PN_OUTPUT);
            EXPECT_EQ(r.filter->get_block_routine() == static_cast<ug_base::block_routine>(&Eq::process_modulated),
                      v == 1);
        }
        for (int v = 1; v < 4; ++v) EXPECT_EQ(outs[0], outs[v]) << v;
    }
}

// The centre is held between 1 Hz and 0.495 fs, the bandwidth between 0 and
// 20 octaves and the gain between -10 and +10 V: 0 Hz (1 V/kHz at 0 V or
// below), cutoffs above fs/2, huge and negative bandwidths and gains give
// finite coefficients of a stable section, the ones of the held values.
TEST(ParametricEq, CoefficientsHeldInRange) {
    const double rate = 44100.0;
    const float kCap = -100.0f;  // the held pitch of 0.495 fs
    struct Case {
        int16_t scale;
        float p, r, b;
        float held_p, held_r, held_b;
    } cases[] = {
        {1, 0.0f, 0.1f, 0.1f, 0.0001f, 0.1f, 0.1f},    {1, -0.5f, 0.1f, 0.1f, 0.0001f, 0.1f, 0.1f},
        {1, 3.0f, 0.1f, 0.1f, kCap, 0.1f, 0.1f},       {0, 2.0f, 0.1f, 0.1f, kCap, 0.1f, 0.1f},
        {0, 0.5f, 50.0f, 0.1f, 0.5f, 2.0f, 0.1f},      {0, 0.5f, -1.0f, 0.1f, 0.5f, 0.0f, 0.1f},
        {0, 0.5f, 0.1f, 1e30f, 0.5f, 0.1f, 1.0f},      {0, 0.5f, 0.1f, -7.0f, 0.5f, 0.1f, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("p " + std::to_string(c.p) + " r " + std::to_string(c.r) + " b " + std::to_string(c.b));
        const Eq::coefficients k = peaking_eq_for(c.scale, rate, c.p, c.r, c.b);
        ASSERT_TRUE(finite(k));
        EXPECT_TRUE(stable(k) || c.r == 0.0f || c.held_r == 0.0f);
        float held_p = c.held_p;
        if (held_p == kCap)
            held_p = static_cast<float>(c.scale == 1 ? 0.495 * rate / 10000.0 : std::log2(0.495 * rate / 440.0) / 10.0 + 0.5);
        const Eq::coefficients h = peaking_eq_for(c.scale, rate, held_p, c.held_r, c.held_b);
        EXPECT_NEAR(k.b0, h.b0, 1e-6 * std::fabs(h.b0));
        EXPECT_NEAR(k.b2, h.b2, 1e-6 * std::fabs(h.b2) + 1e-9);
        EXPECT_NEAR(k.a1, h.a1, 1e-6);
        EXPECT_NEAR(k.a2, h.a2, 1e-6);
    }
    // Zero bandwidth: the section is the identity.
    const Eq::coefficients id = peaking_eq_for(0, rate, 0.5f, 0.0f, 0.5f);
    EXPECT_EQ(id.b0, 1.0);
    EXPECT_EQ(id.b1, id.a1);
    EXPECT_EQ(id.b2, id.a2);
}

// A static input settles once the section has converged on it: the check
// (a second after the input stopped streaming, then once a second) holds
// the input exactly, with no step larger than 1.5e-6; the output goes
// ST_STOP one static countdown later and the unit sleeps. A narrow,
// strong boost rings longer than a second and settles at a later check.
TEST(ParametricEq, SettlesOnceConverged) {
    struct Case {
        float resonance, boost;
        bool settled_at_first_check;
    } cases[] = {{1.0f, 1.0f, true}, {0.1f, 10.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("resonance " + std::to_string(c.resonance) + " V, boost " + std::to_string(c.boost) + " V");
        FilterRig r(new Eq(), 64);
        r.feed(Eq::PN_SIGNAL, {{0, ST_RUN, wave}, {2000, ST_ONE_OFF, [](uint32_t) { return 0.25f; }}});
        r.set(Eq::PN_RESONANCE, std::to_string(c.resonance));
        r.set(Eq::PN_BOOST_CUT, std::to_string(c.boost));
        bench::RecordingProbe* probe = r.watch(Eq::PN_OUTPUT);
        r.open();
        // The signal changed state at 0 (open) and 2000: checks at 44100,
        // 88200, ...
        std::vector<float> out = r.run(44100 / 64 + 3, Eq::PN_OUTPUT);
        EXPECT_EQ(eq(r).settled(), c.settled_at_first_check);
        if (!c.settled_at_first_check) {
            EXPECT_GT(std::fabs(out[44099] - 0.25f), 1.5e-6f) << "still ringing at the first check";
            for (int s = 0; s < 120 && !eq(r).settled(); ++s) {
                const auto more = r.run(44100 / 64, Eq::PN_OUTPUT);
                out.insert(out.end(), more.begin(), more.end());
            }
            ASSERT_TRUE(eq(r).settled());
            const auto more = r.run(3, Eq::PN_OUTPUT);
            out.insert(out.end(), more.begin(), more.end());
        }
        // The first held sample and the one before it.
        size_t first = out.size();
        while (first > 0 && out[first - 1] == 0.25f) --first;
        ASSERT_LT(first, out.size() - 64);
        ASSERT_GT(first, 0u);
        EXPECT_LT(std::fabs(out[first - 1] - 0.25f), 1.5e-6f) << "no click at " << first;
        EXPECT_EQ(eq(r).held_value(), 0.25f);
        EXPECT_EQ(eq(r).state().y1, 0.25);
        EXPECT_EQ(FilterRig::last_state(probe), ST_STOP);
        r.run(2, Eq::PN_OUTPUT);
        EXPECT_TRUE(r.asleep());
    }
}

// Static from the start: a 0 V input settles at open, wakes with the
// signal's first state change and settles again a second later; another
// input's change while settled settles again at once. A static 3 V input
// rings up from rest and settles at the first check, holding exactly 3 V.
TEST(ParametricEq, StaticFromTheStart) {
    FilterRig r(new Eq(), 64);
    r.feed(Eq::PN_SIGNAL, constant(0.0f, false));
    r.feed(Eq::PN_BOOST_CUT, {{0, ST_ONE_OFF, [](uint32_t) { return 0.1f; }},
                              {50000, ST_ONE_OFF, [](uint32_t) { return -0.3f; }}});
    bench::RecordingProbe* probe = r.watch(Eq::PN_OUTPUT);
    r.open();
    const auto out = r.run(44100 / 64 + 3, Eq::PN_OUTPUT);
    for (float y : out) ASSERT_EQ(y, 0.0f);
    EXPECT_TRUE(eq(r).settled());
    r.run(2, Eq::PN_OUTPUT);
    EXPECT_TRUE(r.asleep());
    r.skip(50000 - 44100 - 5 * 64 + 64);
    r.run(2, Eq::PN_OUTPUT);
    EXPECT_TRUE(eq(r).settled()) << "settled again at the Boost/Cut change";
    EXPECT_TRUE(r.asleep());
    EXPECT_EQ(FilterRig::last_state(probe), ST_STOP);

    FilterRig three(new Eq(), 64);
    three.feed(Eq::PN_SIGNAL, constant(0.3f, false));
    three.set(Eq::PN_RESONANCE, "1");
    three.set(Eq::PN_BOOST_CUT, "1");
    three.open();
    const auto rising = three.run(44100 / 64, Eq::PN_OUTPUT);
    EXPECT_FALSE(eq(three).settled());
    EXPECT_NE(rising[100], 0.3f);
    const auto held = three.run(4, Eq::PN_OUTPUT);
    EXPECT_TRUE(eq(three).settled());
    for (size_t i = 64; i < held.size(); ++i) ASSERT_EQ(held[i], 0.3f) << i;
    three.run(2, Eq::PN_OUTPUT);
    EXPECT_TRUE(three.asleep());
}

// A history holding a non-finite value is cleared whole at the next check
// (the held value too); the output is finite again from then on.
TEST(ParametricEq, NonFiniteHistoryCleared) {
    FilterRig r(new Eq(), 64);
    r.feed(Eq::PN_SIGNAL, {{0, ST_RUN, wave}});
    r.set(Eq::PN_BOOST_CUT, "3");
    r.open();
    r.skip(1024);
    eq(r).set_last_output(std::numeric_limits<double>::infinity());
    const auto out = r.run(44100 / 64 + 2, Eq::PN_OUTPUT);
    EXPECT_FALSE(std::isfinite(out[5]));
    for (size_t i = 44100 - 1024; i < out.size(); ++i) ASSERT_TRUE(std::isfinite(out[i])) << i;
    const Eq::history& h = eq(r).state();
    EXPECT_TRUE(std::isfinite(h.x1) && std::isfinite(h.x2) && std::isfinite(h.y1) && std::isfinite(h.y2));
}

}  // namespace filter_eq_test
