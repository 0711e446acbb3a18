#include "modules/dsp/ug_vca.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "dsp_support.h"
#include "engine/lookup_table.h"
#include "modules/dsp/gain_curves.h"

namespace vca_test {

using namespace bench;
using namespace dsp_test;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr int g = 16;


// Signal and Volume from sources, the output into a probe.
struct VcaRig {
    VcaRig(Segments signal, Segments volume, const std::string& curve) : rig(g) {
        sig = rig.root->add(new FunctionSource(std::move(signal)), 4);
        vol = rig.root->add(new FunctionSource(std::move(volume)), 3);
        vca = rig.root->add(new ug_vca(), 2);
        probe = rig.root->add(new RecordingProbe(), 1);
        ug_base::connect_plugs(sig->out(), vca->get_plug(ug_vca::PN_SIGNAL));
        ug_base::connect_plugs(vol->out(), vca->get_plug(ug_vca::PN_VOLUME));
        ug_base::connect_plugs(vca->get_plug(ug_vca::PN_OUTPUT), probe->in());
        set_input(vca, ug_vca::PN_RESPONSE_CURVE, curve);
        rig.open();
    }
    std::vector<float> run(int blocks) { return render(rig, vca->get_plug(ug_vca::PN_OUTPUT), blocks); }
    bool output_streamed() const {
        for (const Entry& e : probe->log)
            if (e.kind == 'S' && e.offset == ST_RUN) return true;
        return false;
    }
    Rig rig;
    FunctionSource* sig;
    FunctionSource* vol;
    ug_vca* vca;
    RecordingProbe* probe;
};

// Relative error of a gain read from a curve table at v: linear
// interpolation between entries, and across the bend of the decibel curve
// at 2 V an error of about 1%.
double table_tolerance(int16_t curve, float v) {
    if (curve == ug_vca::RC_LINEAR || v > 1.0f) return 1e-6;
    return std::fabs(v - 0.2f) < 1.0f / 512 ? 1.5e-2 : 1e-3;
}

const char* curve_name(int c) { return c == 0 ? "Decibel" : c == 1 ? "Exponential" : "Linear"; }

}  // namespace

// The formula of each curve at the points musicians know.
TEST(Vca, GainFormula) {
    const double e3 = std::exp(-3.0);
    struct Case {
        int16_t curve;
        float volts;
        double gain;
    } cases[] = {
        {ug_vca::RC_DECIBEL, 10, 1.0},      {ug_vca::RC_DECIBEL, 2, 1e-4},
        {ug_vca::RC_DECIBEL, 0, 1e-7},      {ug_vca::RC_DECIBEL, 12, 10.0},
        {ug_vca::RC_DECIBEL, 8, 0.1},       {ug_vca::RC_DECIBEL, 1, std::pow(10.0, -5.5)},
        {ug_vca::RC_DECIBEL, -3, 1e-7},     {ug_vca::RC_EXPONENTIAL, 5, (std::exp(-1.5) - e3) / (1 - e3)},
        {ug_vca::RC_EXPONENTIAL, 10, 1.0},  {ug_vca::RC_EXPONENTIAL, 0, 0.0},
        {ug_vca::RC_EXPONENTIAL, -3, 0.0},  {ug_vca::RC_LINEAR, 5, 0.5},
        {ug_vca::RC_LINEAR, -3, 0.0},       {ug_vca::RC_LINEAR, 12, 1.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(curve_name(c.curve)) + " " + std::to_string(c.volts) + " V");
        EXPECT_NEAR(vca_gain(c.curve, c.volts * 0.1f), c.gain, 1e-6 * c.gain + 1e-12);
    }
    EXPECT_NEAR(vca_gain(ug_vca::RC_EXPONENTIAL, 0.5f), 0.18, 0.005);
    // NaN counts as 0 V.
    for (int16_t k : {0, 1, 2}) EXPECT_EQ(vca_gain(k, kNaN), vca_gain(k, 0.0f)) << curve_name(k);
}

// Every curve over a table of volumes, with the Volume static and streaming:
// both give the formula's gain (the streaming one reads the shared table up
// to 10 V, so it agrees within the table's interpolation).
TEST(Vca, GainTableStaticAndStreamingAgree) {
    const float volts[] = {-3, 0, 0.5f, 1, 2, 3.3f, 5, 7.25f, 8, 9.99f, 10, 11, 12};
    const float x = 0.5f;
    for (int16_t k : {0, 1, 2}) {
        for (float v : volts) {
            const float vol = v * 0.1f;
            const double want = vca_gain(k, vol) * x;
            for (bool streams : {false, true}) {
                SCOPED_TRACE(std::string(curve_name(k)) + " " + std::to_string(v) + " V" +
                             (streams ? " streaming" : " static"));
                VcaRig t(constant(x, true), constant(vol, streams), std::to_string(k));
                const auto out = t.run(4);
                const double tol = streams ? table_tolerance(k, vol) : 1e-6;
                for (size_t i = 0; i < out.size(); ++i)
                    ASSERT_NEAR(out[i], want, tol * std::fabs(want) + 1e-9) << "sample " << i;
                if (!streams) {
                    EXPECT_EQ(t.vca->static_gain(), vca_gain(k, vol));
                }
            }
        }
    }
}

// Exactly on a table entry the streaming gain is the table's entry, and the
// tables hold the formula.
TEST(Vca, CurveTablesHoldTheFormula) {
    Rig rig(g);
    auto* vca = rig.root->add(new ug_vca(), 2);
    apply_defaults(vca);
    rig.open();
    const float* db = rig.app.tables.get_table(kDbCurveName, -1, false)->float_data();
    const float* ex = rig.app.tables.get_table(kTruncExpCurveName, -1, false)->float_data();
    for (int i = 0; i <= 512; ++i) {
        const float x = static_cast<float>(i) / 512.0f;
        ASSERT_NEAR(db[i], vca_gain(ug_vca::RC_DECIBEL, x), 2e-6 * vca_gain(ug_vca::RC_DECIBEL, x)) << i;
        ASSERT_NEAR(ex[i], vca_gain(ug_vca::RC_EXPONENTIAL, x), 2e-7) << i;
    }
    EXPECT_EQ(db[0], 1e-7f);
    EXPECT_NEAR(db[512], 1.0f, 1e-7f);
    EXPECT_NEAR(ex[256], 0.1824f, 1e-4f);
    // Default curve: Exponential.
    EXPECT_EQ(vca->curve(), ug_vca::RC_EXPONENTIAL);
    EXPECT_EQ(vca->curve_samples(), ex);
}

// Both inputs streaming: the output follows the curve sample by sample,
// through the table up to 10 V and by the formula above.
TEST(Vca, StreamingVolumeAndSignal) {
    for (int16_t k : {0, 1, 2}) {
        SCOPED_TRACE(curve_name(k));
        auto signal = [](uint32_t t) { return 0.4f * std::sin(0.05f * static_cast<float>(t)); };
        auto volume = [](uint32_t t) { return -0.2f + 0.0125f * static_cast<float>(t % 128); };  // -2 .. 13.9 V
        VcaRig t({{0, ST_RUN, signal}}, {{0, ST_RUN, volume}}, std::to_string(k));
        const auto out = t.run(16);
        for (uint32_t i = 0; i < out.size(); ++i) {
            const float v = volume(i);
            const double want = vca_gain(k, v) * signal(i);
            const double tol = table_tolerance(k, v);
            ASSERT_NEAR(out[i], want, tol * std::fabs(want) + 1e-9) << "sample " << i << " at " << v * 10 << " V";
        }
        EXPECT_TRUE(t.output_streamed());
        EXPECT_FALSE(t.vca->is_sleeping());
    }
}

// A static volume at the bottom of its curve (0 V; at or below 0 V for the
// decibel and exponential curves) decides the output: static at once (the
// output is never announced as streaming), asleep after one static
// countdown, holding the signal's first sample times the gain. Linear below
// 0 V keeps streaming zeros.
TEST(Vca, AsleepAtZeroVolume) {
    struct Case {
        int16_t curve;
        float volume;
        bool decides;
    } cases[] = {
        {ug_vca::RC_DECIBEL, 0.0f, true},      {ug_vca::RC_DECIBEL, -0.2f, true},
        {ug_vca::RC_EXPONENTIAL, 0.0f, true},  {ug_vca::RC_EXPONENTIAL, -0.0f, true},
        {ug_vca::RC_EXPONENTIAL, -0.3f, true}, {ug_vca::RC_LINEAR, 0.0f, true},
        {ug_vca::RC_LINEAR, -0.3f, false},     {ug_vca::RC_DECIBEL, kNaN, true},
        {ug_vca::RC_LINEAR, kNaN, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(curve_name(c.curve)) + " at " + std::to_string(c.volume * 10) + " V");
        auto signal = [](uint32_t t) { return 0.3f + 0.01f * static_cast<float>(t); };
        VcaRig t({{0, ST_RUN, signal}}, constant(c.volume, false), std::to_string(c.curve));
        auto out = t.run(1);
        EXPECT_EQ(t.output_streamed(), !c.decides);
        if (!c.decides) {
            for (float y : out) EXPECT_EQ(y, 0.0f);
            for (int b = 0; b < 4; ++b) t.run(1);
            EXPECT_FALSE(t.vca->is_sleeping());
            continue;
        }
        const float held = signal(0) * vca_gain(c.curve, c.volume);
        for (float y : out) EXPECT_EQ(y, held);
        EXPECT_EQ(t.vca->static_countdown(), 0);
        EXPECT_FALSE(t.vca->is_sleeping());
        t.run(1);  // the sleep routine takes it out of the active list
        EXPECT_TRUE(t.vca->is_sleeping());
        EXPECT_FALSE(in_active_list(t.rig.master, t.vca));
        out = t.run(3);
        for (float y : out) EXPECT_EQ(y, held);
    }
}

// A static signal at exactly 0 V makes the output static even while the
// volume streams; a non-zero static signal does not.
TEST(Vca, StaticZeroSignal) {
    for (float x : {0.0f, -0.0f, 0.25f}) {
        SCOPED_TRACE(x);
        VcaRig t(constant(x, false), {{0, ST_RUN, [](uint32_t n) { return 0.01f * static_cast<float>(n % 90); }}},
                 "0");
        const auto out = t.run(4);
        const bool zero = x == 0.0f;
        EXPECT_EQ(t.output_streamed(), !zero);
        EXPECT_EQ(t.vca->is_sleeping(), zero);
        if (zero) {
            for (float y : out) EXPECT_EQ(y, 0.0f);
        }
    }
}

// Volume changes from streaming to static and back: each change takes effect
// at its sample, and a static period ends in sleep until the next change.
TEST(Vca, VolumeChangesStateMidBlock) {
    auto ramp = [](uint32_t t) { return 0.005f * static_cast<float>(t); };
    VcaRig t(constant(0.5f, true),
             {{0, ST_RUN, ramp}, {21, ST_ONE_OFF, [](uint32_t) { return 0.6f; }}, {90, ST_RUN, ramp}}, "2");
    const auto out = t.run(8);
    for (uint32_t i = 0; i < out.size(); ++i) {
        const float v = i < 21 || i >= 90 ? ramp(i) : 0.6f;
        ASSERT_NEAR(out[i], 0.5f * v, 1e-7f) << i;
    }
    VcaRig s(constant(0.5f, false), {{0, ST_RUN, ramp}, {21, ST_ONE_OFF, [](uint32_t) { return 0.6f; }}}, "2");
    s.run(4);
    EXPECT_TRUE(s.vca->is_sleeping());
    EXPECT_EQ(s.run(1)[0], 0.3f);
}

// Not-a-number and out-of-range Volume samples never become table indexes
// (the build traps float-to-integer overflow): NaN and anything below 0 V
// read as 0 V, above 10 V the formula holds (infinite for +inf).
TEST(Vca, NonFiniteAndOutOfRangeVolume) {
    const float bad[] = {kNaN, -kNaN, kInf, -kInf, -5.0f, 1e30f, -1e30f, 1.0f, 1.0000001f, 1e-40f, 0.99999994f};
    for (int16_t k : {0, 1, 2}) {
        for (float v : bad) {
            for (bool streams : {true, false}) {
                SCOPED_TRACE(std::string(curve_name(k)) + " volume " + std::to_string(v) +
                             (streams ? " streaming" : " static"));
                VcaRig t(constant(0.5f, true), constant(v, streams), std::to_string(k));
                const auto out = t.run(2);
                const float vv = v == v ? v : 0.0f;
                const float gain = vca_gain(k, vv);
                const float want = gain * 0.5f;
                for (float y : out) {
                    if (std::isinf(want)) {
                        ASSERT_EQ(y, want);
                    } else {
                        ASSERT_TRUE(std::isfinite(y));
                        const double tol = streams ? table_tolerance(k, vv) : 1e-6;
                        ASSERT_NEAR(y, want, tol * std::fabs(want) + 1e-12);
                    }
                }
            }
        }
    }
}

// A "Response Curve" outside the list plays the nearest curve of the list,
// with a static and with a streaming volume.
TEST(Vca, ResponseCurveOutsideTheList) {
    struct Case {
        const char* text;
        int16_t plays;
    } cases[] = {{"-1", 0}, {"-32768", 0}, {"3", 2}, {"100", 2}, {"32767", 2}, {"70000", 2}};
    for (const Case& c : cases) {
        for (bool streams : {false, true}) {
            SCOPED_TRACE(std::string(c.text) + (streams ? " streaming" : " static"));
            auto volume = [](uint32_t t) { return 0.01f * static_cast<float>(t % 100); };
            VcaRig odd(constant(0.5f, true), {{0, streams ? ST_RUN : ST_ONE_OFF, volume}}, c.text);
            VcaRig ref(constant(0.5f, true), {{0, streams ? ST_RUN : ST_ONE_OFF, volume}}, std::to_string(c.plays));
            EXPECT_EQ(odd.vca->curve(), c.plays);
            const auto a = odd.run(8);
            const auto b = ref.run(8);
            EXPECT_EQ(a, b);
        }
    }
}

// Choosing another curve from the panel while the volume is static gives
// the new curve's gain at once.
TEST(Vca, CurveChangeWithStaticVolume) {
    VcaRig t(constant(0.5f, true), constant(0.5f, false), "0");
    EXPECT_NEAR(t.run(2).back(), 0.5 * std::pow(10.0, -2.5), 1e-8);
    set_input(t.vca, ug_vca::PN_RESPONSE_CURVE, "2");
    t.run(1);
    EXPECT_EQ(t.vca->curve(), ug_vca::RC_LINEAR);
    EXPECT_EQ(t.run(1).back(), 0.25f);
    set_input(t.vca, ug_vca::PN_RESPONSE_CURVE, "1");
    t.run(1);
    EXPECT_NEAR(t.run(1).back(), 0.5 * vca_gain(ug_vca::RC_EXPONENTIAL, 0.5f), 1e-7);
}

TEST(Vca, VoiceSignalTestNeedsBothInputs) {
    Rig rig(g);
    ug_vca& u = *rig.root->add(new ug_vca(), 2);
    EXPECT_FALSE(u.voice_signal_test());
    u.get_plug(ug_vca::PN_SIGNAL)->flags |= PF_VOICE_REACHED;
    EXPECT_FALSE(u.voice_signal_test());
    u.get_plug(ug_vca::PN_VOLUME)->flags |= PF_VOICE_REACHED;
    EXPECT_TRUE(u.voice_signal_test());
    u.get_plug(ug_vca::PN_SIGNAL)->flags &= ~PF_VOICE_REACHED;
    u.get_plug(ug_vca::PN_RESPONSE_CURVE)->flags |= PF_VOICE_REACHED;
    EXPECT_FALSE(u.voice_signal_test());
}

}  // namespace vca_test
