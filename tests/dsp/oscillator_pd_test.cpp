// "Phase Dist Osc": the cosine at depth 0, the octave of "Dbl Sine", waves
// alternating per cycle, values outside the lists, resonance waves, the
// silent routines above the alias limit and the per-unit DC tracker.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <memory>
#include <string>
#include <vector>

#include "dsp_support.h"
#include "modules/dsp/ug_oscillator_pd.h"

namespace oscillator_pd_test {

using namespace bench;
using namespace dsp_test;

namespace {

constexpr int g = 64;

struct PdRig {
    explicit PdRig(std::vector<std::pair<int, std::string>> texts, float rate = 44100.0f, Segments pitch = {},
                   Segments depth = {})
        : rig(g, rate) {
        osc = rig.root->add(new ug_oscillator_pd(), 2);
        if (!pitch.empty()) {
            auto* src = rig.root->add(new FunctionSource(std::move(pitch)), 4);
            ug_base::connect_plugs(src->out(), osc->get_plug(ug_oscillator_pd::PN_PITCH));
        }
        if (!depth.empty()) {
            auto* src = rig.root->add(new FunctionSource(std::move(depth)), 4);
            ug_base::connect_plugs(src->out(), osc->get_plug(ug_oscillator_pd::PN_MODULATION_DEPTH));
        }
        apply_defaults(osc);
        for (const auto& [pin, text] : texts) set_input(osc, pin, text);
        rig.open();
    }
    std::vector<float> run(int blocks) { return render(rig, osc->get_plug(ug_oscillator_pd::PN_AUDIO_OUT), blocks); }
    Rig rig;
    ug_oscillator_pd* osc;
};

using P = ug_oscillator_pd;

}  // namespace

// "Modulation Depth" 0 V with "Saw": a plain cosine of 5 V at the pitch
// (the DC tracker takes next to nothing from it); the first sample is the
// cosine's peak.
TEST(PhaseDistOsc, DepthZeroIsACosine) {
    PdRig t({{P::PN_MODULATION_DEPTH, "0"}});
    const auto y = t.run(128);
    EXPECT_EQ(y[0], 0.5f);
    EXPECT_NEAR(amplitude_at(y, 440.0, 44100.0), 0.5, 0.5 * 0.03);
    for (double h : {880.0, 1320.0, 1760.0}) EXPECT_LT(amplitude_at(y, h, 44100.0), 1e-3) << h << " Hz";
}

// "Dbl Sine" at depth 0 plays an octave above the pitch.
TEST(PhaseDistOsc, DoubleSineIsTheOctave) {
    PdRig t({{P::PN_MODULATION_DEPTH, "0"}, {P::PN_WAVE1, "3"}, {P::PN_WAVE2, "-1"}});
    const auto y = t.run(128);
    EXPECT_NEAR(amplitude_at(y, 880.0, 44100.0), 0.5, 0.5 * 0.03);
    EXPECT_LT(amplitude_at(y, 440.0, 44100.0), 1e-3);
}

namespace {

// The phase curve of a plain wave at depth u, as its corners {phase, distorted
// phase}: "Saw" reaches half a cycle at 0.5 - 0.5u; "Square" holds 0 to
// 0.25u, rises to 0.5 at 0.5 - 0.25u, holds to 0.5 + 0.25u and rises to 1 at
// 1 - 0.25u; "Pulse" holds 0 to 0.5u and reaches 1 at 1 - 0.5u; "Dbl Sine"
// runs two cycles, the first in [0, 0.5 - 0.5u]; "Saw-Pulse" is plain in its
// first half and reaches 1 at 1 - 0.5u.
std::vector<std::pair<double, double>> plain_curve(int wave, double u) {
    switch (wave) {
        case P::PD_SAW: return {{0, 0}, {0.5 - 0.5 * u, 0.5}, {1, 1}};
        case P::PD_SQUARE:
            return {{0, 0}, {0.25 * u, 0}, {0.5 - 0.25 * u, 0.5}, {0.5 + 0.25 * u, 0.5}, {1 - 0.25 * u, 1}, {1, 1}};
        case P::PD_PULSE: return {{0, 0}, {0.5 * u, 0}, {1 - 0.5 * u, 1}, {1, 1}};
        case P::PD_DBL_SINE: return {{0, 0}, {0.5 - 0.5 * u, 1}, {1, 2}};
        case P::PD_SAW_PULSE: return {{0, 0}, {0.5, 0.5}, {1 - 0.5 * u, 1}, {1, 1}};
        default: return {};
    }
}

double distorted_phase(int wave, double u, double w) {
    const auto c = plain_curve(wave, u);
    for (size_t k = 0; k + 1 < c.size(); ++k)
        if (w < c[k + 1].first)
            return c[k].second + (c[k + 1].second - c[k].second) / (c[k + 1].first - c[k].first) * (w - c[k].first);
    return c.back().second;
}

// The output the curves give, sample by sample: w the top 23 bits of the
// phase, the cosine (5 V) at the distorted phase, less the DC tracker
// (k = 2 sin(7 pi / sr)); the waves alternate at each wrap of the phase.
std::vector<double> expected_plain(int wave1, int wave2, uint32_t increment, size_t n,
                                   const std::function<float(uint32_t)>& depth_volts) {
    const double k = 2.0 * std::sin(21.99115 / 44100.0);
    std::vector<double> y;
    uint32_t phase = 0;
    double dc = 0.0;
    int wave = wave1;
    for (size_t i = 0; i < n; ++i) {
        const float u = std::clamp(depth_volts(static_cast<uint32_t>(i)) * 0.1f, 0.0f, P::kMaxDepth);
        const double w = static_cast<double>(phase >> 9) / 8388608.0;
        const double d = distorted_phase(wave, u, w);
        const auto f = static_cast<uint32_t>(static_cast<uint64_t>(d * 4294967296.0));
        const double s = 0.5 * std::cos(2.0 * std::numbers::pi * f / 4294967296.0);
        y.push_back(s - dc);
        dc -= k * (dc - s);
        const uint32_t before = phase;
        phase += increment;
        if (phase < before && wave2 != P::PD_NONE) wave = wave == wave1 ? wave2 : wave1;
    }
    return y;
}

}  // namespace

// Every plain wave at depths above 0 (and at 10 V, held at 0.97), static
// and streaming, with "Wave2" alternating or "None": each sample is the
// cosine at the distorted phase of its curve (within the table's linear
// interpolation, 1e-5), less the DC tracker.
TEST(PhaseDistOsc, PlainWavePhaseCurvesAtDepth) {
    const struct {
        int16_t wave1, wave2;
        float depth;  // volts; below 0: a streaming ramp from 0.5 V to 9.5 V
    } cases[] = {
        {P::PD_SAW, P::PD_NONE, 3.0f},        {P::PD_SQUARE, P::PD_NONE, 7.0f},
        {P::PD_PULSE, P::PD_SAW_PULSE, 5.0f}, {P::PD_DBL_SINE, P::PD_SQUARE, 10.0f},
        {P::PD_SAW_PULSE, P::PD_NONE, 2.0f},  {P::PD_SAW, P::PD_PULSE, -1.0f},
    };
    constexpr int kBlocks = 25;  // about four cycles of 110 Hz
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.wave1) + " / " + std::to_string(c.wave2) + " at " + std::to_string(c.depth));
        std::function<float(uint32_t)> depth = [v = c.depth](uint32_t) { return v; };
        if (c.depth < 0.0f) depth = [](uint32_t t) { return 0.5f + 9.0f * static_cast<float>(t) / (kBlocks * g); };
        Segments streaming;
        if (c.depth < 0.0f) streaming = {{0, ST_RUN, [depth](uint32_t t) { return depth(t) * 0.1f; }}};
        std::vector<std::pair<int, std::string>> texts = {
            {P::PN_PITCH, "3"}, {P::PN_WAVE1, std::to_string(c.wave1)}, {P::PN_WAVE2, std::to_string(c.wave2)}};
        if (c.depth >= 0.0f) texts.emplace_back(P::PN_MODULATION_DEPTH, std::to_string(c.depth));
        PdRig t(texts, 44100.0f, {}, streaming);
        const auto y = t.run(kBlocks);
        const auto want = expected_plain(c.wave1, c.wave2, t.osc->increment(), y.size(), depth);
        ASSERT_GT(t.osc->increment(), 0u);
        for (size_t i = 0; i < y.size(); ++i) ASSERT_NEAR(y[i], want[i], 3e-5) << "sample " << i;
    }
}

// "Wave1" and "Wave2" alternate cycle by cycle (at depth 0, "Saw" is the
// cosine, whose middle is at -5 V, and "Dbl Sine" has +5 V there); with
// "Wave2" "None" every cycle plays Wave1.
TEST(PhaseDistOsc, WavesAlternatePerCycle) {
    for (bool none : {false, true}) {
        SCOPED_TRACE(none ? "Wave2 None" : "Wave2 Dbl Sine");
        PdRig t({{P::PN_MODULATION_DEPTH, "0"}, {P::PN_PITCH, "3"}, {P::PN_WAVE2, none ? "-1" : "3"}});
        const auto y = t.run(128);
        const double inc = t.osc->increment();
        ASSERT_GT(inc, 0.0);
        for (int c = 0; c < 16; ++c) {
            const auto mid = static_cast<size_t>(std::llround((c + 0.5) * 4294967296.0 / inc));
            ASSERT_LT(mid, y.size());
            const bool second = !none && c % 2 == 1;
            if (second)
                EXPECT_GT(y[mid], 0.45f) << "cycle " << c;
            else
                EXPECT_LT(y[mid], -0.45f) << "cycle " << c;
        }
    }
}

// Values outside the wave lists play the nearest wave of the list.
TEST(PhaseDistOsc, WavesOutsideTheListsPlayTheNearest) {
    const struct {
        const char* wave1;
        const char* wave2;
        int16_t as1;
        int16_t as2;
    } cases[] = {{"42", "99", P::PD_RESO3, P::PD_RESO3}, {"-3", "-7", P::PD_SAW, P::PD_NONE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.wave1) + " / " + c.wave2);
        PdRig odd({{P::PN_WAVE1, c.wave1}, {P::PN_WAVE2, c.wave2}});
        PdRig plain({{P::PN_WAVE1, std::to_string(c.as1)}, {P::PN_WAVE2, std::to_string(c.as2)}});
        const auto a = odd.run(32);
        const auto b = plain.run(32);
        EXPECT_EQ(odd.osc->wave1(), c.as1);
        EXPECT_EQ(odd.osc->wave2(), c.as2);
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            ASSERT_TRUE(std::isfinite(a[i])) << i;
            ASSERT_EQ(a[i], b[i]) << i;
        }
    }
}

// "Reso1" at depth 0.97: within each cycle the windowed cosine runs 10.7
// times (the phase product is taken through 64 bits before its low 32).
TEST(PhaseDistOsc, ResonanceRunsAtAMultipleOfThePitch) {
    PdRig t({{P::PN_MODULATION_DEPTH, "10"}, {P::PN_PITCH, "1"}, {P::PN_WAVE1, "5"}, {P::PN_WAVE2, "-1"}});
    const auto y = t.run(64);
    const auto period = static_cast<size_t>(4294967296.0 / t.osc->increment());
    int peaks = 0;
    for (size_t i = period + 1; i < 2 * period; ++i) peaks += y[i] > y[i - 1] && y[i] >= y[i + 1] ? 1 : 0;
    EXPECT_GE(peaks, 10);
    EXPECT_LE(peaks, 11);
}

// Above the cosine table's alias limit the output is silent and phase and
// DC state stay; lowering the pitch restores the sound from the next
// block, phase and DC state as they were.
TEST(PhaseDistOsc, SilentAboveTheLimitKeepsPhaseAndDc) {
    PdRig t({});
    const auto first = t.run(2);
    const uint32_t phase = t.osc->phase();
    const float dc = t.osc->dc_state();
    ASSERT_NE(dc, 0.0f);
    set_input(t.osc, P::PN_PITCH, "11");
    for (float y : t.run(3)) ASSERT_EQ(y, 0.0f);
    EXPECT_TRUE(t.osc->above_limit());
    EXPECT_EQ(t.osc->phase(), phase);
    EXPECT_EQ(t.osc->dc_state(), dc);
    set_input(t.osc, P::PN_PITCH, "5");
    const auto back = t.run(1);
    EXPECT_FALSE(t.osc->above_limit());
    EXPECT_NE(back[0], 0.0f);
    EXPECT_EQ(t.osc->phase(), phase + static_cast<uint32_t>(g) * t.osc->increment());

    // A streaming pitch: silent from the block after it crosses the limit
    // until the block after it comes back.
    PdRig s({}, 44100.0f, {{0, ST_RUN, [](uint32_t i) { return i < 256 ? 1.1f : 0.5f; }}});
    const auto y = s.run(8);
    for (size_t i = 64; i < 320; ++i) ASSERT_EQ(y[i], 0.0f) << i;
    bool sound = false;
    for (size_t i = 320; i < 384; ++i) sound = sound || y[i] != 0.0f;
    EXPECT_TRUE(sound);
}

// The DC tracker's coefficient belongs to each unit: two oscillators at
// different rates keep their own.
TEST(PhaseDistOsc, DcCoefficientPerUnit) {
    PdRig a({}, 44100.0f);
    PdRig b({}, 96000.0f);
    a.run(1);
    b.run(1);
    EXPECT_FLOAT_EQ(a.osc->dc_k(), 2.0f * std::sin(21.99115f / 44100.0f));
    EXPECT_FLOAT_EQ(b.osc->dc_k(), 2.0f * std::sin(21.99115f / 96000.0f));
    EXPECT_NE(a.osc->dc_k(), b.osc->dc_k());
}

}  // namespace oscillator_pd_test
