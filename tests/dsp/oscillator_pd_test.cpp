// "Phase Dist Osc": the cosine at depth 0, the octave of "Dbl Sine", waves
// alternating per cycle, values outside the lists, resonance waves, the
// silent routines above the alias limit and the per-unit DC tracker.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "dsp_support.h"
#include "modules/dsp/ug_oscillator_pd.h"

using namespace bench;
using namespace dsp_test;

namespace {

constexpr int g = 64;

struct PdRig {
    explicit PdRig(std::vector<std::pair<int, std::string>> texts, float rate = 44100.0f, Segments pitch = {})
        : rig(g, rate) {
        osc = rig.root->add(new ug_oscillator_pd(), 2);
        if (!pitch.empty()) {
            auto* src = rig.root->add(new FunctionSource(std::move(pitch)), 4);
            ug_base::connect_plugs(src->out(), osc->get_plug(ug_oscillator_pd::PN_PITCH));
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
