// "Pan" and "X-Mix": fade laws, volume, stream states and sleep, and inputs
// that are not numbers or lie outside their ranges.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "dsp_support.h"
#include "engine/lookup_table.h"
#include "modules/dsp/gain_curves.h"
#include "modules/dsp/ug_cross_fade.h"
#include "modules/dsp/ug_pan.h"
#include "modules/dsp/ug_vca.h"

namespace pan_test {

using namespace bench;
using namespace dsp_test;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr int g = 16;


// The fade law at a (0 .. 1) as a formula.
double law_at(int law, double a) {
    if (law == 0) return a;
    if (law == 1) return std::sin(std::numbers::pi / 2 * a);
    return std::sqrt(a);
}

// The share of the first gain for a position in volts, clamped.
double share(double volts) { return std::clamp(0.5 - volts * 0.1, 0.0, 1.0); }

// The decibel volume gain as a formula.
double volume_gain(double volts) { return vca_gain(ug_vca::RC_DECIBEL, static_cast<float>(volts * 0.1)); }

bool streamed(const RecordingProbe* p) {
    for (const Entry& e : p->log)
        if (e.kind == 'S' && e.offset == ST_RUN) return true;
    return false;
}

struct PanRig {
    PanRig(Segments input, Segments pan, Segments volume, const std::string& law) : rig(g) {
        in = rig.root->add(new FunctionSource(std::move(input)), 5);
        pos = rig.root->add(new FunctionSource(std::move(pan)), 4);
        vol = rig.root->add(new FunctionSource(std::move(volume)), 3);
        unit = rig.root->add(new ug_pan(), 2);
        left = rig.root->add(new RecordingProbe(), 1);
        right = rig.root->add(new RecordingProbe(), 1);
        ug_base::connect_plugs(in->out(), unit->get_plug(ug_pan::PN_INPUT));
        ug_base::connect_plugs(pos->out(), unit->get_plug(ug_pan::PN_PAN));
        ug_base::connect_plugs(vol->out(), unit->get_plug(ug_pan::PN_VOLUME));
        ug_base::connect_plugs(unit->get_plug(ug_pan::PN_LEFT_OUT), left->in());
        ug_base::connect_plugs(unit->get_plug(ug_pan::PN_RIGHT_OUT), right->in());
        set_input(unit, ug_pan::PN_FADE_LAW, law);
        rig.open();
    }
    // Left and right samples of n blocks.
    std::pair<std::vector<float>, std::vector<float>> run(int blocks) {
        std::pair<std::vector<float>, std::vector<float>> out;
        for (int b = 0; b < blocks; ++b) {
            rig.master.run_sub_blocks(g);
            const float* l = unit->get_plug(ug_pan::PN_LEFT_OUT)->get_buffer();
            const float* r = unit->get_plug(ug_pan::PN_RIGHT_OUT)->get_buffer();
            out.first.insert(out.first.end(), l, l + g);
            out.second.insert(out.second.end(), r, r + g);
        }
        return out;
    }
    Rig rig;
    FunctionSource* in;
    FunctionSource* pos;
    FunctionSource* vol;
    ug_pan* unit;
    RecordingProbe* left;
    RecordingProbe* right;
};

struct XMixRig {
    XMixRig(Segments a, Segments b, Segments mix, const std::string& law) : rig(g) {
        in_a = rig.root->add(new FunctionSource(std::move(a)), 5);
        in_b = rig.root->add(new FunctionSource(std::move(b)), 4);
        pos = rig.root->add(new FunctionSource(std::move(mix)), 3);
        unit = rig.root->add(new ug_cross_fade(), 2);
        probe = rig.root->add(new RecordingProbe(), 1);
        ug_base::connect_plugs(in_a->out(), unit->get_plug(ug_cross_fade::PN_INPUT_A));
        ug_base::connect_plugs(in_b->out(), unit->get_plug(ug_cross_fade::PN_INPUT_B));
        ug_base::connect_plugs(pos->out(), unit->get_plug(ug_cross_fade::PN_MIX));
        ug_base::connect_plugs(unit->get_plug(ug_cross_fade::PN_SIGNAL_OUT), probe->in());
        set_input(unit, ug_cross_fade::PN_FADE_LAW, law);
        rig.open();
    }
    std::vector<float> run(int blocks) { return render(rig, unit->get_plug(ug_cross_fade::PN_SIGNAL_OUT), blocks); }
    Rig rig;
    FunctionSource* in_a;
    FunctionSource* in_b;
    FunctionSource* pos;
    ug_cross_fade* unit;
    RecordingProbe* probe;
};

}  // namespace

// The fade laws over a table of positions (clamped beyond +-5 V), with the
// position static and streaming, at 10 V volume (gain 1).
TEST(Pan, FadeLaws) {
    const float positions[] = {-7, -5, -3.3f, -2.5f, 0, 1.7f, 2.5f, 4.9f, 5, 9};
    for (int law : {0, 1, 2}) {
        for (float u : positions) {
            for (bool streams : {false, true}) {
                SCOPED_TRACE("law " + std::to_string(law) + " at " + std::to_string(u) + " V" +
                             (streams ? " streaming" : " static"));
                PanRig t(constant(0.5f, true), constant(u * 0.1f, streams), constant(1.0f, false),
                         std::to_string(law));
                const auto [l, r] = t.run(3);
                const double a = share(u);
                // The square root is steep near 0: its table interpolates less closely there.
                const double tol = law == 2 ? 5e-5 : 2e-6;
                for (size_t i = 0; i < l.size(); ++i) {
                    ASSERT_NEAR(l[i], 0.5 * law_at(law, a), tol) << i;
                    ASSERT_NEAR(r[i], 0.5 * law_at(law, 1 - a), tol) << i;
                }
                EXPECT_TRUE(streamed(t.left));
                EXPECT_TRUE(streamed(t.right));
            }
        }
    }
}

// The centre: 0.5 each for law 0, 0.7071 for laws 1 and 2; -5 V all left,
// +5 V all right.
TEST(Pan, CentreAndEnds) {
    struct Case {
        int law;
        float volts;
        float left, right;
    } cases[] = {
        {0, 0, 0.5f, 0.5f},   {1, 0, 0.70710678f, 0.70710678f}, {2, 0, 0.70710678f, 0.70710678f},
        {0, -5, 1, 0},        {1, -5, 1, 0},                    {2, -5, 1, 0},
        {0, 5, 0, 1},         {1, 5, 0, 1},                     {2, 5, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("law " + std::to_string(c.law) + " at " + std::to_string(c.volts) + " V");
        PanRig t(constant(1.0f, true), constant(c.volts * 0.1f, false), constant(1.0f, false), std::to_string(c.law));
        const auto [l, r] = t.run(1);
        EXPECT_NEAR(l[0], c.left, 1e-6f);
        EXPECT_NEAR(r[0], c.right, 1e-6f);
        EXPECT_NEAR(t.unit->left_gain(), c.left, 1e-6f);
        EXPECT_NEAR(t.unit->right_gain(), c.right, 1e-6f);
    }
}

// Volume through the decibel curve: 10 V gain 1, 8 V (the default) 10^-1,
// 2 V 10^-4, 12 V 10 by the formula; static and streaming agree.
TEST(Pan, Volume) {
    const float volts[] = {10, 8, 5, 2, 1, 0.5f, 11, 12};
    for (int law : {0, 1}) {
        for (float v : volts) {
            for (bool streams : {false, true}) {
                SCOPED_TRACE("law " + std::to_string(law) + " volume " + std::to_string(v) + " V" +
                             (streams ? " streaming" : " static"));
                PanRig t(constant(0.5f, true), constant(0.0f, false), constant(v * 0.1f, streams),
                         std::to_string(law));
                const auto [l, r] = t.run(2);
                const double want = 0.5 * law_at(law, 0.5) * volume_gain(v);
                // The decibel table interpolates across its bend at 2 V.
                const double tol = (v == 2 ? 1.5e-2 : 1e-3) * want;
                for (size_t i = 0; i < l.size(); ++i) {
                    ASSERT_NEAR(l[i], want, tol) << i;
                    ASSERT_NEAR(r[i], want, tol) << i;
                }
            }
        }
    }
    PanRig t(constant(1.0f, true), constant(0.0f, false), constant(0.8f, false), "0");
    EXPECT_NEAR(t.run(1).first[0], 0.05, 1e-5);
}

// A static volume of exactly 0 V, or a static input of exactly 0 V, makes
// the output static at once (never announced as streaming) and the module
// sleeps after one static countdown, even while other inputs stream.
TEST(Pan, StaticZeroDecides) {
    auto wave = [](uint32_t t) { return 0.3f * std::sin(0.1f * static_cast<float>(t)); };
    struct Case {
        const char* what;
        Segments input, pan, volume;
        bool decides;
    } cases[] = {
        {"volume 0 V", {{0, ST_RUN, wave}}, {{0, ST_RUN, wave}}, constant(0.0f, false), true},
        {"volume NaN", {{0, ST_RUN, wave}}, constant(0.1f, false), constant(kNaN, false), true},
        {"input 0 V", constant(0.0f, false), {{0, ST_RUN, wave}}, {{0, ST_RUN, wave}}, true},
        {"all static", constant(0.4f, false), constant(0.1f, false), constant(0.9f, false), true},
        {"volume -1 V", {{0, ST_RUN, wave}}, constant(0.1f, false), constant(-0.1f, false), false},
        {"input 0.1 V", constant(0.01f, false), {{0, ST_RUN, wave}}, constant(1.0f, false), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PanRig t(c.input, c.pan, c.volume, "1");
        const auto [l, r] = t.run(1);
        EXPECT_EQ(streamed(t.left), !c.decides);
        EXPECT_EQ(streamed(t.right), !c.decides);
        t.run(1);
        EXPECT_EQ(t.unit->is_sleeping(), c.decides);
        t.run(2);
        EXPECT_EQ(t.unit->is_sleeping(), c.decides);
    }
    // The held outputs of static inputs: gains times the input.
    PanRig t(constant(0.4f, false), constant(0.1f, false), constant(1.0f, false), "0");
    const auto first = t.run(1);
    const auto later = t.run(4);
    EXPECT_TRUE(t.unit->is_sleeping());
    for (float y : later.first) EXPECT_NEAR(y, 0.4f * 0.4f, 1e-7f);
    for (float y : later.second) EXPECT_NEAR(y, 0.4f * 0.6f, 1e-7f);
    EXPECT_EQ(first.first[15], later.first[15]);
}

// Position and volume both streaming, both laws: gains per sample.
TEST(Pan, ModulatedPerSample) {
    auto pan = [](uint32_t t) { return -0.6f + 0.01f * static_cast<float>(t % 120); };  // -6 .. 5.9 V
    auto vol = [](uint32_t t) { return 0.5f + 0.005f * static_cast<float>(t % 128); };  // 5 .. 11.35 V
    auto x = [](uint32_t t) { return 0.25f * std::cos(0.07f * static_cast<float>(t)); };
    for (int law : {0, 1, 2}) {
        SCOPED_TRACE("law " + std::to_string(law));
        PanRig t({{0, ST_RUN, x}}, {{0, ST_RUN, pan}}, {{0, ST_RUN, vol}}, std::to_string(law));
        const auto [l, r] = t.run(16);
        for (uint32_t i = 0; i < l.size(); ++i) {
            const double a = share(pan(i) * 10.0);
            const double gv = volume_gain(vol(i) * 10.0);
            const double wl = x(i) * gv * law_at(law, a), wr = x(i) * gv * law_at(law, 1 - a);
            const double tol = gv * 0.25 * (law == 2 ? 1e-3 : 2e-6);
            ASSERT_NEAR(l[i], wl, 2e-4 * std::fabs(wl) + tol) << i;
            ASSERT_NEAR(r[i], wr, 2e-4 * std::fabs(wr) + tol) << i;
        }
    }
}

// Changing the fade law from the panel takes effect with static inputs.
TEST(Pan, FadeLawChange) {
    PanRig t(constant(1.0f, true), constant(0.0f, false), constant(1.0f, false), "0");
    EXPECT_NEAR(t.run(2).first.back(), 0.5f, 1e-6f);
    set_input(t.unit, ug_pan::PN_FADE_LAW, "1");
    t.run(1);
    EXPECT_EQ(t.unit->law_curve(), t.rig.app.tables.get_table(kSinEqualPowerCurveName, -1, false)->float_data());
    EXPECT_NEAR(t.run(1).first.back(), 0.70710678f, 1e-6f);
    set_input(t.unit, ug_pan::PN_FADE_LAW, "2");
    t.run(1);
    EXPECT_EQ(t.unit->law_curve(), t.rig.app.tables.get_table(kEqualPowerCurveName, -1, false)->float_data());
}

// NaN and out-of-range "Pan" and "Volume" samples never become table
// indexes (the build traps float-to-integer overflow): a NaN position is
// the centre, positions beyond +-5 V the ends; a NaN volume or any volume
// below 0 V is 0 V; above 10 V the formula holds.
TEST(Pan, NonFiniteAndOutOfRangeInputs) {
    struct Case {
        float pan, volume;
        double as_pan, as_volume;  // volts
    } cases[] = {
        {kNaN, 1.0f, 0, 10},    {-kNaN, 1.0f, 0, 10},  {kInf, 1.0f, 5, 10},     {-kInf, 1.0f, -5, 10},
        {1e30f, 1.0f, 5, 10},   {-1e30f, 1.0f, -5, 10}, {0.0f, kNaN, 0, 0},     {0.0f, -kInf, 0, 0},
        {0.0f, -3.0f, 0, 0},    {kNaN, kNaN, 0, 0},    {0.0f, 1e-40f, 0, 0},    {0.3f, 0.99999994f, 3, 10},
    };
    for (int law : {0, 1, 2}) {
        for (const Case& c : cases) {
            for (bool streams : {false, true}) {
                SCOPED_TRACE("law " + std::to_string(law) + " pan " + std::to_string(c.pan) + " volume " +
                             std::to_string(c.volume) + (streams ? " streaming" : " static"));
                PanRig t(constant(0.5f, true), constant(c.pan, streams), constant(c.volume, streams),
                         std::to_string(law));
                const auto [l, r] = t.run(2);
                const double a = share(c.as_pan), gv = volume_gain(c.as_volume);
                for (size_t i = 0; i < l.size(); ++i) {
                    ASSERT_TRUE(std::isfinite(l[i]) && std::isfinite(r[i])) << i;
                    ASSERT_NEAR(l[i], 0.5 * gv * law_at(law, a), 1e-3 * gv) << i;
                    ASSERT_NEAR(r[i], 0.5 * gv * law_at(law, 1 - a), 1e-3 * gv) << i;
                }
            }
        }
    }
    // An infinite volume follows the formula.
    PanRig t(constant(0.5f, true), constant(-0.5f, true), constant(kInf, true), "1");
    EXPECT_EQ(t.run(1).first[0], kInf);
    EXPECT_EQ(t.unit->pan_volume_gain(kNaN), t.unit->pan_volume_gain(0.0f));
    EXPECT_EQ(t.unit->pan_volume_gain(-kInf), t.unit->pan_volume_gain(0.0f));
}

TEST(Pan, VoiceSignalTest) {
    Rig rig(g);
    ug_pan& u = *rig.root->add(new ug_pan(), 2);
    const auto reach = [&u](int pin, bool on) {
        if (on)
            u.get_plug(pin)->flags |= PF_VOICE_REACHED;
        else
            u.get_plug(pin)->flags &= ~PF_VOICE_REACHED;
    };
    struct Case {
        bool input, pan, volume, law, want;
    } cases[] = {
        {false, true, true, true, false}, {true, false, false, true, false}, {true, true, false, false, true},
        {true, false, true, false, true}, {true, true, true, true, true},
    };
    for (const Case& c : cases) {
        reach(ug_pan::PN_INPUT, c.input);
        reach(ug_pan::PN_PAN, c.pan);
        reach(ug_pan::PN_VOLUME, c.volume);
        reach(ug_pan::PN_FADE_LAW, c.law);
        EXPECT_EQ(u.voice_signal_test(), c.want) << c.input << c.pan << c.volume << c.law;
    }
    // X-Mix asks the same pins 0, 1 and 4: Input A, then Input B or Fade Law.
    ug_cross_fade& x = *rig.root->add(new ug_cross_fade(), 2);
    EXPECT_FALSE(x.voice_signal_test());
    x.get_plug(ug_cross_fade::PN_INPUT_A)->flags |= PF_VOICE_REACHED;
    x.get_plug(ug_cross_fade::PN_MIX)->flags |= PF_VOICE_REACHED;
    EXPECT_FALSE(x.voice_signal_test());
    x.get_plug(ug_cross_fade::PN_FADE_LAW)->flags |= PF_VOICE_REACHED;
    EXPECT_TRUE(x.voice_signal_test());
    x.get_plug(ug_cross_fade::PN_FADE_LAW)->flags &= ~PF_VOICE_REACHED;
    x.get_plug(ug_cross_fade::PN_INPUT_B)->flags |= PF_VOICE_REACHED;
    EXPECT_TRUE(x.voice_signal_test());
}

// The cross-fade laws: Mix +5 V passes Input A alone, -5 V Input B alone;
// at 0 V law 0 gives the average, laws 1 and 2 0.7071 of each. Static and
// streaming Mix agree.
TEST(XMix, FadeLaws) {
    const float a = 0.3f, b = -0.5f;
    const float mixes[] = {-8, -5, -2.5f, 0, 1.7f, 2.5f, 5, 8};
    for (int law : {0, 1, 2}) {
        for (float m : mixes) {
            for (bool streams : {false, true}) {
                SCOPED_TRACE("law " + std::to_string(law) + " mix " + std::to_string(m) + " V" +
                             (streams ? " streaming" : " static"));
                XMixRig t(constant(a, true), constant(b, true), constant(m * 0.1f, streams), std::to_string(law));
                const auto out = t.run(3);
                const double s = share(m);  // Input B's share
                const double want = law_at(law, 1 - s) * a + law_at(law, s) * b;
                const double tol = law == 2 ? 5e-5 : 2e-6;
                for (size_t i = 0; i < out.size(); ++i) ASSERT_NEAR(out[i], want, tol) << i;
                EXPECT_TRUE(streamed(t.probe));
            }
        }
    }
    struct Centre {
        int law;
        double gain;
    } centres[] = {{0, 0.5}, {1, 0.70710678}, {2, 0.70710678}};
    for (const Centre& c : centres) {
        XMixRig t(constant(a, false), constant(b, false), constant(0.0f, false), std::to_string(c.law));
        EXPECT_NEAR(t.run(1)[0], c.gain * (a + b), 1e-6) << "law " << c.law;
        EXPECT_NEAR(t.unit->gain_a(), c.gain, 1e-6);
        EXPECT_NEAR(t.unit->gain_b(), c.gain, 1e-6);
    }
    XMixRig plus(constant(a, true), constant(b, true), constant(0.5f, false), "1");
    EXPECT_EQ(plus.run(1)[5], a);
    XMixRig minus(constant(a, true), constant(b, true), constant(-0.5f, false), "1");
    EXPECT_EQ(minus.run(1)[5], b);
}

// Mix streaming: the gains follow it sample by sample.
TEST(XMix, ModulatedPerSample) {
    auto mix = [](uint32_t t) { return -0.6f + 0.01f * static_cast<float>(t % 120); };
    auto a = [](uint32_t t) { return 0.4f * std::sin(0.05f * static_cast<float>(t)); };
    auto b = [](uint32_t t) { return 0.2f * std::cos(0.11f * static_cast<float>(t)); };
    for (int law : {0, 1, 2}) {
        SCOPED_TRACE("law " + std::to_string(law));
        XMixRig t({{0, ST_RUN, a}}, {{0, ST_RUN, b}}, {{0, ST_RUN, mix}}, std::to_string(law));
        const auto out = t.run(16);
        for (uint32_t i = 0; i < out.size(); ++i) {
            const double s = share(mix(i) * 10.0);
            const double want = law_at(law, 1 - s) * a(i) + law_at(law, s) * b(i);
            ASSERT_NEAR(out[i], want, law == 2 ? 5e-3 : 2e-6) << i;
        }
    }
}

// A static zero input does not make the output static; static inputs and a
// static mix do, and the module sleeps after one static countdown.
TEST(XMix, StreamsAndSleeps) {
    auto wave = [](uint32_t t) { return 0.3f * std::sin(0.1f * static_cast<float>(t)); };
    struct Case {
        const char* what;
        Segments a, b, mix;
        bool sleeps;
    } cases[] = {
        {"A static 0", constant(0.0f, false), {{0, ST_RUN, wave}}, constant(0.1f, false), false},
        {"B static 0", {{0, ST_RUN, wave}}, constant(0.0f, false), constant(0.1f, false), false},
        {"both 0, mix streams", constant(0.0f, false), constant(0.0f, false), {{0, ST_RUN, wave}}, false},
        {"all static", constant(0.2f, false), constant(0.1f, false), constant(0.3f, false), true},
        {"both 0", constant(0.0f, false), constant(0.0f, false), constant(0.3f, false), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XMixRig t(c.a, c.b, c.mix, "1");
        t.run(1);
        EXPECT_EQ(streamed(t.probe), !c.sleeps);
        t.run(3);
        EXPECT_EQ(t.unit->is_sleeping(), c.sleeps);
    }
    // "all static": law 1 at 3 V: A gets sin(pi/2 x 0.8), B sin(pi/2 x 0.2).
    XMixRig t(constant(0.2f, false), constant(0.1f, false), constant(0.3f, false), "1");
    const auto out = t.run(4);
    EXPECT_TRUE(t.unit->is_sleeping());
    for (float y : out) EXPECT_NEAR(y, 0.2 * law_at(1, 0.8) + 0.1 * law_at(1, 0.2), 2e-6);
}

// NaN and out-of-range Mix samples never become table indexes: NaN is the
// centre, beyond +-5 V the ends.
TEST(XMix, NonFiniteAndOutOfRangeMix) {
    struct Case {
        float mix;
        double as_volts;
    } cases[] = {{kNaN, 0}, {-kNaN, 0}, {kInf, 5}, {-kInf, -5}, {1e30f, 5}, {-1e30f, -5}, {1e-40f, 0}};
    for (int law : {0, 1, 2}) {
        for (const Case& c : cases) {
            for (bool streams : {false, true}) {
                SCOPED_TRACE("law " + std::to_string(law) + " mix " + std::to_string(c.mix) +
                             (streams ? " streaming" : " static"));
                XMixRig t(constant(0.3f, true), constant(-0.5f, true), constant(c.mix, streams), std::to_string(law));
                const auto out = t.run(2);
                const double s = share(c.as_volts);
                const double want = law_at(law, 1 - s) * 0.3 + law_at(law, s) * -0.5;
                for (float y : out) ASSERT_NEAR(y, want, 2e-6);
            }
        }
    }
}

// One copy of each curve for all modules of an application and every
// sample rate: the tables have the key -1, 514 entries, and are filled by
// the first module that opens.
TEST(GainCurves, SharedByName) {
    TestApplication app;
    Rig a(g, 44100.0f, &app);
    auto* vca = a.root->add(new ug_vca(), 3);
    auto* pan = a.root->add(new ug_pan(), 2);
    auto* xmix = a.root->add(new ug_cross_fade(), 1);
    for (ug_base* u : {static_cast<ug_base*>(vca), static_cast<ug_base*>(pan), static_cast<ug_base*>(xmix)})
        apply_defaults(u);
    a.open();
    EXPECT_EQ(app.tables.size(), 4u);
    const char* names[] = {kDbCurveName, kTruncExpCurveName, kSinEqualPowerCurveName, kEqualPowerCurveName};
    std::vector<const float*> data;
    for (const char* n : names) {
        LookupTable* t = app.tables.get_table(n, -1, false);
        EXPECT_TRUE(t->is_filled()) << n;
        EXPECT_EQ(t->size(), kGainCurveSize) << n;
        data.push_back(t->float_data());
    }
    EXPECT_EQ(vca->curve_samples(), data[1]);
    EXPECT_EQ(pan->law_curve(), data[2]);
    EXPECT_EQ(xmix->law_curve(), data[2]);

    // A second engine at another rate finds the same filled tables.
    Rig b(g, 96000.0f, &app);
    auto* pan2 = b.root->add(new ug_pan(), 2);
    set_input(pan2, ug_pan::PN_FADE_LAW, "2");
    apply_defaults(pan2);
    b.open();
    EXPECT_EQ(app.tables.size(), 4u);
    EXPECT_EQ(pan2->law_curve(), data[3]);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(app.tables.get_table(names[i], -1, false)->float_data(), data[i]);
}

// The curves as their formulas, entry by entry, guard entry included.
TEST(GainCurves, Entries) {
    TestApplication app;
    Rig rig(g, 44100.0f, &app);
    auto* pan = rig.root->add(new ug_pan(), 2);
    apply_defaults(pan);
    rig.open();
    const float* db = app.tables.get_table(kDbCurveName, -1, false)->float_data();
    const float* sn = app.tables.get_table(kSinEqualPowerCurveName, -1, false)->float_data();
    const float* sq = app.tables.get_table(kEqualPowerCurveName, -1, false)->float_data();
    for (int i = 0; i < kGainCurveSize; ++i) {
        const double x = i / 512.0;
        double a = 50.0 * x - 50.0;
        if (a < -40) a = (a + 40) * 3 - 40;
        ASSERT_NEAR(db[i], std::pow(10.0, a / 10), 1e-6 * std::pow(10.0, a / 10)) << i;
        ASSERT_NEAR(sn[i], std::sin(std::numbers::pi / 2 * x), 1e-6) << i;
        ASSERT_NEAR(sq[i], std::sqrt(x), 1e-6) << i;
    }
    EXPECT_EQ(sn[0], 0.0f);
    EXPECT_EQ(sq[512], 1.0f);
    // Reads at NaN, infinities and beyond the ends stay inside the table.
    for (float x : {kNaN, -kNaN, kInf, -kInf, -1.0f, 2.0f, 1e30f})
        EXPECT_TRUE(std::isfinite(read_curve(sq, x))) << x;
    EXPECT_EQ(read_curve(sq, kNaN), 0.0f);
    EXPECT_EQ(read_curve(sq, kInf), 1.0f);
    EXPECT_EQ(read_curve(sq, -kInf), 0.0f);
    EXPECT_NEAR(read_curve(db, 0.2f), 1e-4f, 2e-6f);  // at the bend of the curve
}

}  // namespace pan_test
