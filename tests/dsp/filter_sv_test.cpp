#include "modules/dsp/ug_filter_sv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>

#include "engine/lookup_table.h"
#include "modules/dsp/filter_cutoff.h"
#include "tests/dsp/filter_rig.h"

namespace filter_sv_test {

using namespace filter_test;

namespace {

using R = ug_base::block_routine;
const R kLp = static_cast<R>(&ug_filter_sv::process_lp);
const R kLpModulated = static_cast<R>(&ug_filter_sv::process_lp_modulated);
const R kHp = static_cast<R>(&ug_filter_sv::process_hp);
const R kGeneral = static_cast<R>(&ug_filter_sv::process_general);

constexpr int kOutputs[] = {ug_filter_sv::PN_LOW_PASS, ug_filter_sv::PN_HI_PASS, ug_filter_sv::PN_BAND_PASS,
                            ug_filter_sv::PN_BAND_REJECT};

ug_filter_sv& sv(FilterRig& r) { return *static_cast<ug_filter_sv*>(r.filter); }

float wave(uint32_t t) { return 0.4f * std::sin(0.027f * static_cast<float>(t)) + 0.02f * static_cast<float>((t * 5) % 9); }

struct Setting {
    int16_t scale;
    float pitch, resonance;  // volts
};

// An SV filter fed `wave`, its outputs `wired`, pitch and resonance static
// or streaming their constant value.
struct SvRig {
    SvRig(const Setting& s, std::initializer_list<int> wired, bool pitch_streams, bool resonance_streams)
        : r(new ug_filter_sv()) {
        r.feed(ug_filter_sv::PN_SIGNAL, {{0, ST_RUN, wave}});
        r.feed(ug_filter_sv::PN_PITCH, constant(s.pitch * 0.1f, pitch_streams));
        r.feed(ug_filter_sv::PN_RESONANCE, constant(s.resonance * 0.1f, resonance_streams));
        r.set(ug_filter_sv::PN_FREQ_SCALE, std::to_string(s.scale));
        for (int pin : wired) r.watch(pin);
        r.open();
    }
    // n sub-blocks of every output.
    std::vector<std::vector<float>> run(int blocks) {
        std::vector<std::vector<float>> outs(4);
        for (int b = 0; b < blocks; ++b) {
            r.rig.master.run_sub_blocks(r.sub_block());
            for (int k = 0; k < 4; ++k) {
                const float* buf = r.filter->get_plug(kOutputs[k])->get_buffer();
                outs[static_cast<size_t>(k)].insert(outs[static_cast<size_t>(k)].end(), buf, buf + r.sub_block());
            }
        }
        return outs;
    }
    FilterRig r;
};

}  // namespace

// The routine follows the wiring and the streams: a streaming Resonance or
// a wired band output needs the general routine; low-pass only (also with
// nothing wired) has a static and a modulated routine, high-pass only a
// static one.
TEST(SvFilter, RoutineChoice) {
    const int lp = ug_filter_sv::PN_LOW_PASS, hp = ug_filter_sv::PN_HI_PASS, bp = ug_filter_sv::PN_BAND_PASS,
              br = ug_filter_sv::PN_BAND_REJECT;
    struct Case {
        std::initializer_list<int> wired;
        bool pitch_streams, resonance_streams;
        R want;
        bool lp_only, hp_only;
    } cases[] = {
        {{lp}, false, false, kLp, true, false},          {{lp}, true, false, kLpModulated, true, false},
        {{lp}, false, true, kGeneral, true, false},      {{}, false, false, kLp, true, true},
        {{}, true, false, kLpModulated, true, true},     {{hp}, false, false, kHp, false, true},
        {{hp}, true, false, kGeneral, false, true},      {{lp, bp}, false, false, kGeneral, false, false},
        {{lp, hp}, false, false, kGeneral, false, false}, {{br}, false, false, kGeneral, false, false},
        {{hp, bp}, false, false, kGeneral, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.wired.size()) + " wired, pitch " + (c.pitch_streams ? "streams" : "static") +
                     ", resonance " + (c.resonance_streams ? "streams" : "static"));
        SvRig s({0, 5.0f, 5.0f}, c.wired, c.pitch_streams, c.resonance_streams);
        s.run(2);
        EXPECT_EQ(sv(s.r).low_pass_only(), c.lp_only);
        EXPECT_EQ(sv(s.r).high_pass_only(), c.hp_only);
        EXPECT_TRUE(s.r.filter->get_block_routine() == c.want);
    }
}

// Routine equivalence: every specialised routine, and the general routine
// with a streaming but constant pitch or resonance, gives the samples of
// the general routine with static inputs, on the table path, the formula
// path (below 0 V) and in 1 V/kHz, across the resonance range.
TEST(SvFilter, RoutinesAgree) {
    const int lp = ug_filter_sv::PN_LOW_PASS, hp = ug_filter_sv::PN_HI_PASS, bp = ug_filter_sv::PN_BAND_PASS;
    const Setting settings[] = {{0, 5.0f, 5.0f}, {0, 9.0f, 0.0f}, {0, 10.0f, 10.0f}, {0, -1.0f, 3.0f},
                                {1, 0.3f, 8.0f}, {1, -0.5f, 12.0f}, {0, 2.2f, -3.0f}};
    struct Variant {
        std::initializer_list<int> wired;
        bool pitch_streams, resonance_streams;
        R routine;
        int compared;  // output index
    } variants[] = {
        {{lp}, false, false, kLp, 0},
        {{lp}, true, false, kLpModulated, 0},
        {{hp}, false, false, kHp, 1},
        {{lp}, false, true, kGeneral, 0},
        {{lp, hp, bp}, true, true, kGeneral, -1},
    };
    for (const Setting& s : settings) {
        SCOPED_TRACE("pitch " + std::to_string(s.pitch) + " V, resonance " + std::to_string(s.resonance) +
                     " V, scale " + std::to_string(s.scale));
        SvRig general(s, {lp, hp, bp}, false, false);
        const auto want = general.run(30);
        EXPECT_TRUE(general.r.filter->get_block_routine() == kGeneral);
        for (const Variant& v : variants) {
            SvRig other(s, v.wired, v.pitch_streams, v.resonance_streams);
            const auto got = other.run(30);
            EXPECT_TRUE(other.r.filter->get_block_routine() == v.routine);
            if (v.compared >= 0) {
                EXPECT_EQ(got[static_cast<size_t>(v.compared)], want[static_cast<size_t>(v.compared)]);
            } else {
                EXPECT_EQ(got, want);
            }
        }
    }
}

// At Resonance 0 V the limit (0.78) caps the coefficient of both 9 V
// (7040 Hz) and 10 V (14080 Hz): the outputs are bit-identical.
TEST(SvFilter, NineAndTenVoltsAlikeAtZeroResonance) {
    SvRig nine({0, 9.0f, 0.0f}, {ug_filter_sv::PN_LOW_PASS, ug_filter_sv::PN_BAND_PASS}, false, false);
    SvRig ten({0, 10.0f, 0.0f}, {ug_filter_sv::PN_LOW_PASS, ug_filter_sv::PN_BAND_PASS}, false, false);
    const auto a = nine.run(50);
    EXPECT_EQ(a, ten.run(50));
    EXPECT_EQ(sv(nine.r).c(), 0.78f);
    for (float y : a[0]) ASSERT_TRUE(std::isfinite(y));
}

// Damping, limit and coefficient: Resonance 10 V and above holds r at
// 0.9992 (q = 0.0016, limit entry 511), at or below 0 V q = 2 and limit
// 0.78; Pitch 10 V reads table entry 512, capped at the limit; 1 V/kHz
// below 0 V gives the floor 1e-5.
TEST(SvFilter, DampingLimitAndCoefficient) {
    SvRig s({0, 5.0f, 5.0f}, {ug_filter_sv::PN_LOW_PASS}, false, false);
    s.run(1);
    ug_filter_sv& f = sv(s.r);
    const float* limits = s.r.rig.app.tables.get_table(kSvResonanceLimitTableName, -1, false)->float_data();
    const float* cut = s.r.rig.app.tables.get_table(kSvCutoffTableName, 44100, false)->float_data();
    EXPECT_FLOAT_EQ(limits[0], 0.78f);
    EXPECT_NEAR(limits[511], 1.8927, 1e-4);
    for (int i = 0; i < kPitchTableSize; ++i)
        ASSERT_NEAR(cut[i], 6.2831855 * std::min(440.0 * std::exp2(i / 51.2 - 5.0), 22050.0) / 44100.0, 1e-6) << i;
    struct Case {
        float r;
        float q;
        int entry;
    } cases[] = {{1.0f, 0.0016f, 511}, {3.0f, 0.0016f, 511}, {0.0f, 2.0f, 0}, {-1.0f, 2.0f, 0},
                 {0.5f, 1.0f, 256},    {0.25f, 1.5f, 128}};
    for (const Case& c : cases) {
        EXPECT_NEAR(ug_filter_sv::damping_from_resonance(c.r), c.q, 1e-6f) << c.r;
        EXPECT_EQ(f.resonance_limit(c.r), limits[c.entry]) << c.r;
    }
    EXPECT_EQ(f.q(), 1.0f);
    EXPECT_EQ(f.limit(), limits[256]);
    EXPECT_EQ(f.c(), cut[256]);
    EXPECT_EQ(f.sv_cutoff_coefficient(1.0f), std::min(cut[512], limits[256]));
    EXPECT_EQ(f.sv_cutoff_coefficient(-0.1f), static_cast<float>(6.2831855 * 6.875 / 44100.0));

    SvRig khz({1, -1.0f, 5.0f}, {ug_filter_sv::PN_LOW_PASS}, false, false);
    khz.run(1);
    EXPECT_EQ(sv(khz.r).c(), 1e-5f);
}

// A Resonance change recomputes the coefficient from the present pitch:
// raising it, lowering it (the lower limit caps c) and raising it again
// gives the coefficient of a filter that only ever saw the last setting.
TEST(SvFilter, ResonanceChangeRecomputesTheCoefficient) {
    FilterRig r(new ug_filter_sv());
    r.feed(ug_filter_sv::PN_SIGNAL, {{0, ST_RUN, wave}});
    r.set(ug_filter_sv::PN_PITCH, "10");
    r.feed(ug_filter_sv::PN_RESONANCE, {{0, ST_ONE_OFF, [](uint32_t) { return 1.0f; }},
                                        {100, ST_ONE_OFF, [](uint32_t) { return 0.0f; }},
                                        {200, ST_ONE_OFF, [](uint32_t) { return 1.0f; }}});
    r.watch(ug_filter_sv::PN_LOW_PASS);
    r.open();
    r.skip(64);
    const float high = sv(r).c();
    EXPECT_NEAR(high, 1.8927f, 1e-4f);
    r.skip(96);
    EXPECT_EQ(sv(r).c(), 0.78f);
    r.skip(96);
    EXPECT_EQ(sv(r).c(), high) << "the coefficient follows the limit up again";
}

// The four outputs: far below the cutoff the low-pass passes and the
// high-pass does not, far above the reverse; at the cutoff the band-reject
// notches and the band-pass passes 1/q (q = 1 at 5 V).
TEST(SvFilter, FourResponses) {
    struct Case {
        double hz;
        int output;
        double db, tolerance;  // tolerance 0: at most db
    } cases[] = {
        {40.0, ug_filter_sv::PN_LOW_PASS, 0.0, 0.1},    {40.0, ug_filter_sv::PN_HI_PASS, -41.0, 2.0},
        {5000.0, ug_filter_sv::PN_HI_PASS, 0.0, 1.5},   {5000.0, ug_filter_sv::PN_LOW_PASS, -41.0, 3.0},
        {440.0, ug_filter_sv::PN_BAND_PASS, 0.0, 0.5},  {440.0, ug_filter_sv::PN_BAND_REJECT, -40.0, 0.0},
        {40.0, ug_filter_sv::PN_BAND_REJECT, 0.0, 0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hz) + " Hz, output " + std::to_string(c.output));
        FilterRig r(new ug_filter_sv(), 64);
        r.feed(ug_filter_sv::PN_SIGNAL, sine(c.hz, 0.5f));
        r.watch(ug_filter_sv::PN_BAND_PASS);
        r.open();
        const auto out = r.run(700, c.output);
        const double db = to_db(gain_at(out, c.hz, 0.5f, 8000, 36000));
        if (c.tolerance == 0.0)
            EXPECT_LT(db, c.db);
        else
            EXPECT_NEAR(db, c.db, c.tolerance);
    }
}

// A static input settles: "Low Pass" holds exactly the input, the other
// outputs exactly 0, all four go ST_STOP after one static countdown and the
// unit sleeps; at once when the input is static from the start (the
// preset), at the next check (once a second) after it streamed.
TEST(SvFilter, StaticInputSettles) {
    for (bool streamed_first : {false, true}) {
        SCOPED_TRACE(streamed_first ? "streamed first" : "static from the start");
        FilterRig r(new ug_filter_sv(), 64);
        Segments signal = constant(0.2f, false);
        if (streamed_first)
            signal = {{0, ST_RUN, wave}, {5000, ST_ONE_OFF, [](uint32_t) { return 0.2f; }}};
        r.feed(ug_filter_sv::PN_SIGNAL, signal);
        std::vector<bench::RecordingProbe*> probes;
        for (int pin : kOutputs) probes.push_back(r.watch(pin));
        r.open();
        const size_t from = streamed_first ? 44100 : 0;
        r.skip(static_cast<int>(from));
        std::vector<std::vector<float>> outs(4);
        for (int b = 0; b < 4; ++b) {
            r.rig.master.run_sub_blocks(64);
            for (int k = 0; k < 4; ++k) {
                const float* buf = r.filter->get_plug(kOutputs[k])->get_buffer();
                outs[static_cast<size_t>(k)].insert(outs[static_cast<size_t>(k)].end(), buf, buf + 64);
            }
        }
        for (size_t i = 0; i < outs[0].size(); ++i) {
            ASSERT_EQ(outs[0][i], 0.2f) << i;
            for (int k = 1; k < 4; ++k) ASSERT_EQ(outs[static_cast<size_t>(k)][i], 0.0f) << k << " " << i;
        }
        EXPECT_TRUE(sv(r).settled());
        for (bench::RecordingProbe* p : probes) EXPECT_EQ(FilterRig::last_state(p), ST_STOP);
        EXPECT_TRUE(r.asleep());
    }
}

}  // namespace filter_sv_test
