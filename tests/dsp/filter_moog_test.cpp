#include "modules/dsp/ug_filter_biquad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "document/module_info.h"
#include "document/module_registry.h"
#include "tests/dsp/filter_rig.h"

namespace filter_moog_test {

using namespace filter_test;

namespace {

ug_filter_biquad& moog(FilterRig& r) { return *static_cast<ug_filter_biquad*>(r.filter); }

float wave(uint32_t t) { return 0.3f * std::sin(0.019f * static_cast<float>(t)) + 0.02f * static_cast<float>((t * 3) % 11); }

}  // namespace

// The retired names create the same filter.
TEST(MoogFilter, RetiredNamesMakeTheSameFilter) {
    for (const char* name : {"Moog Filter", "Filter2 obsolete", "Filter obs"}) {
        Module_Info* info = GetModuleRegistry().FindModule(name);
        ASSERT_TRUE(info) << name;
        std::unique_ptr<ug_base> u(info->CreateEngineObject());
        ASSERT_TRUE(u) << name;
        EXPECT_EQ(typeid(*u), typeid(ug_filter_biquad)) << name;
    }
    EXPECT_EQ(GetModuleRegistry().FindModule("Filter obs")->GetFlags(), 0x108u);
}

// A static input at the default cutoff (5 V, 440 Hz) with Resonance 0 V:
// the ladder (unity gain in stages 1 to 3, the limiter on stage 4) comes to
// rest at 0.0099976 for 0.01 and at 0.18493 for 0.2 (to the last digit
// given: 0.00999766 and 0.1849352 in double); once a whole output
// block is exactly constant the filter settles, announces ST_STOP and
// leaves the active list.
TEST(MoogFilter, SteadyStatesAndSettling) {
    struct Case {
        float in;
        double out, tolerance;
    } cases[] = {{0.01f, 0.0099976, 1e-7}, {0.2f, 0.18493, 1e-5}, {-0.2f, -0.18493, 1e-5}, {0.0f, 0.0, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        FilterRig r(new ug_filter_biquad(), 64);
        r.feed(ug_filter_biquad::PN_SIGNAL, constant(c.in, false));
        r.set(ug_filter_biquad::PN_RESONANCE, "0");
        bench::RecordingProbe* probe = r.watch(ug_filter_biquad::PN_OUTPUT);
        r.open();
        r.skip(3 * 44100);
        EXPECT_TRUE(moog(r).settled());
        EXPECT_TRUE(r.asleep());
        EXPECT_EQ(FilterRig::last_state(probe), ST_STOP);
        const auto out = r.run(2, ug_filter_biquad::PN_OUTPUT);
        for (float y : out) ASSERT_EQ(y, out[0]);
        EXPECT_NEAR(out[0], c.out, c.tolerance);
    }
}

// With resonance the output rings after the input stops streaming; the
// filter settles only when a whole block is constant, and then holds the
// ladder's rest value.
TEST(MoogFilter, RingingSettlesWhenConstant) {
    FilterRig r(new ug_filter_biquad(), 64);
    r.feed(ug_filter_biquad::PN_SIGNAL, {{0, ST_RUN, wave}, {3000, ST_ONE_OFF, [](uint32_t) { return 0.1f; }}});
    r.set(ug_filter_biquad::PN_RESONANCE, "8");
    r.open();
    const auto ringing = r.run(60, ug_filter_biquad::PN_OUTPUT);
    EXPECT_FALSE(moog(r).settled());
    float lo = ringing[3200], hi = ringing[3200];
    for (size_t i = 3200; i < ringing.size(); ++i) {
        lo = std::min(lo, ringing[i]);
        hi = std::max(hi, ringing[i]);
    }
    EXPECT_GT(hi - lo, 1e-3f) << "it rings";
    r.skip(10 * 44100);
    EXPECT_TRUE(moog(r).settled());
    EXPECT_TRUE(r.asleep());
}

// Routine equivalence: the fixed-coefficient routine gives the samples of
// the per-sample one fed the same constant, streaming pitch or resonance,
// on the table path, the formula path and in 1 V/kHz.
TEST(MoogFilter, RoutinesAgree) {
    struct Case {
        int16_t scale;
        float pitch, resonance;
    } cases[] = {{0, 5.0f, 5.0f}, {0, 10.0f, 9.0f}, {0, 13.0f, 0.0f}, {0, -1.0f, 3.0f}, {1, 0.4f, 7.0f},
                 {1, -1.0f, 5.0f}, {1, 30.0f, 2.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE("pitch " + std::to_string(c.pitch) + " V, resonance " + std::to_string(c.resonance) +
                     " V, scale " + std::to_string(c.scale));
        std::vector<float> outs[3];
        for (int v = 0; v < 3; ++v) {
            FilterRig r(new ug_filter_biquad());
            r.feed(ug_filter_biquad::PN_SIGNAL, {{0, ST_RUN, wave}});
            r.feed(ug_filter_biquad::PN_PITCH, constant(c.pitch * 0.1f, v == 1));
            r.feed(ug_filter_biquad::PN_RESONANCE, constant(c.resonance * 0.1f, v == 2));
            r.set(ug_filter_biquad::PN_FREQ_SCALE, std::to_string(c.scale));
            r.open();
            outs[v] = r.run(60, ug_filter_biquad::PN_OUTPUT);
            EXPECT_EQ(r.filter->get_block_routine() ==
                          static_cast<ug_base::block_routine>(&ug_filter_biquad::process_modulated),
                      v != 0);
        }
        EXPECT_EQ(outs[0], outs[1]);
        EXPECT_EQ(outs[0], outs[2]);
    }
}

// "Mode" and "Boost/Cut" change nothing.
TEST(MoogFilter, ModeAndBoostCutHaveNoEffect) {
    std::vector<float> outs[2];
    for (int v = 0; v < 2; ++v) {
        FilterRig r(new ug_filter_biquad());
        r.feed(ug_filter_biquad::PN_SIGNAL, {{0, ST_RUN, wave}});
        if (v == 1) {
            r.feed(ug_filter_biquad::PN_BOOST_CUT, {{0, ST_RUN, [](uint32_t t) { return 0.001f * t; }}});
            r.set(ug_filter_biquad::PN_MODE, "3");
        }
        r.open();
        outs[v] = r.run(40, ug_filter_biquad::PN_OUTPUT);
    }
    EXPECT_EQ(outs[0], outs[1]);
}

// A huge input drives stage 4 beyond the limiter's turning point (sqrt 6):
// there the output is 0 instead of folding over; it never leaves the
// limiter's range (|y| <= 0.9428) and stays finite.
TEST(MoogFilter, LimiterOnTheLastStage) {
    FilterRig r(new ug_filter_biquad());
    r.feed(ug_filter_biquad::PN_SIGNAL, {{0, ST_RUN, [](uint32_t t) { return t % 400 < 200 ? 40.0f : -40.0f; }}});
    r.set(ug_filter_biquad::PN_PITCH, "9");
    r.open();
    const auto out = r.run(100, ug_filter_biquad::PN_OUTPUT);
    int zeros = 0;
    for (float y : out) {
        ASSERT_TRUE(std::isfinite(y));
        ASSERT_LE(std::fabs(y), 0.9429f);
        zeros += y == 0.0f ? 1 : 0;
    }
    EXPECT_GT(zeros, 100);
}

// A ladder holding a non-finite value is cleared at the next check (once a
// second while the signal streams); the output is finite again from then
// on.
TEST(MoogFilter, NonFiniteLadderCleared) {
    FilterRig r(new ug_filter_biquad(), 64);
    r.feed(ug_filter_biquad::PN_SIGNAL, {{0, ST_RUN, wave}});
    r.open();
    r.skip(1000);
    moog(r).set_first_stage(std::numeric_limits<float>::quiet_NaN());
    const auto out = r.run(44100 / 64 + 2, ug_filter_biquad::PN_OUTPUT);
    EXPECT_FALSE(std::isfinite(out[10]));
    for (size_t i = 44100; i < out.size(); ++i) ASSERT_TRUE(std::isfinite(out[i])) << i;
    EXPECT_TRUE(std::isfinite(moog(r).output_state()));
}

}  // namespace filter_moog_test
