// "Soundfont Oscillator": the zone a gate rise chooses from Pitch and
// Velocity, the pitch that follows the input, restarts and stereo pairs.
#include "modules/files/ug_osc_sf.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/dsp/dsp_support.h"
#include "tests/files/sf2_fixtures.h"

namespace osc_sf_test {

using namespace bench;
using namespace dsp_test;
using namespace sf_test;

namespace {

using O = ug_osc_sf;

// Signals run at a tenth of a volt per unit, so 5 V is 0.5 and 8 V is 0.8.
float volts(double v) { return static_cast<float>(v / 10.0); }
// Twelve keys a volt make 120 keys a unit, with key 69 at 0.5; key 60 is 0.5 - 9/120 = 0.425.
float key_pitch(int key) { return static_cast<float>(0.5 + (key - 69) / 120.0); }

// One oscillator fed by three function sources for gate, pitch and velocity. Members are destroyed
// in reverse order, so the document has to stay declared before the rig whose oscillator points at
// it.
struct OscRig {
    OscRig(Segments gate, Segments pitch, Segments velocity, int program = 0, const Sf2Bank& b = test_bank())
        : rig(16) {
        doc.bank = load_bank(b.write()).release();
        doc.bank->add_ref();
        doc.programs[0] = program;
        g = rig.root->add(new FunctionSource(std::move(gate)), 5);
        p = rig.root->add(new FunctionSource(std::move(pitch)), 5);
        v = rig.root->add(new FunctionSource(std::move(velocity)), 5);
        osc = rig.root->add(new ug_osc_sf(), 2);
        osc->set_document(&doc);
        ug_base::connect_plugs(g->out(), osc->get_plug(O::PN_GATE));
        ug_base::connect_plugs(p->out(), osc->get_plug(O::PN_PITCH));
        ug_base::connect_plugs(v->out(), osc->get_plug(O::PN_VELOCITY));
        // The patch pin gets the same number as the document's first program slot, so both name
        // one program.
        set_input(osc, O::PN_PATCH, std::to_string(program));
        // Defaults go to the pins after the connections and the patch text are in place, and
        // before the engine opens.
        apply_defaults(osc);
        rig.open();
    }
    std::vector<float> run(int blocks, int pin = O::PN_LEFT) { return render(rig, osc->get_plug(pin), blocks); }
    TestSoundfontDoc doc;  // outlives the engine
    Rig rig;
    FunctionSource* g;
    FunctionSource* p;
    FunctionSource* v;
    O* osc;
};

// Measures the average frequency from rising zero crossings: n crossings span n - 1 periods. Fewer
// than two crossings give 0, which fails any comparison with a real tone.
double frequency(const std::vector<float>& x, size_t from, size_t to) {
    double first = -1, last = -1;
    int n = 0;
    for (size_t i = from + 1; i < to && i < x.size(); ++i) {
        if (x[i - 1] < 0.0f && x[i] >= 0.0f) {
            // Places the crossing between the two samples by a straight line: from -0.1 to 0.3 it
            // lies -0.1 / -0.4 = 0.25 of a sample after the first.
            const double t = static_cast<double>(i - 1) + x[i - 1] / (x[i - 1] - x[i]);
            if (first < 0) first = t;
            last = t;
            ++n;
        }
    }
    return n > 1 ? (n - 1) * 44100.0 / (last - first) : 0.0;
}

TEST(SoundfontOscillator, KeysAndVelocities) {
    EXPECT_EQ(O::pitch_to_key(0.5f), 69);
    EXPECT_EQ(O::pitch_to_key(0.4583f), 64) << "rounded to the nearest key";
    // The switch lies half a key down: 0.0041 x 120 is 0.492 of a key and rounds back to 64,
    // 0.0042 x 120 is 0.504 and falls to 63.
    EXPECT_EQ(O::pitch_to_key(key_pitch(64) - 0.0041f), 64);
    EXPECT_EQ(O::pitch_to_key(key_pitch(64) - 0.0042f), 63);
    EXPECT_EQ(O::pitch_to_key(-5.0f), 0);
    EXPECT_EQ(O::pitch_to_key(5.0f), 127);
    EXPECT_EQ(O::value_to_velocity(1.0f), 127);
    // 0.8 x 127 is 101.6, so velocity is cut down to a whole number, unlike the key, which is
    // rounded.
    EXPECT_EQ(O::value_to_velocity(0.8f), 101);
    EXPECT_EQ(O::value_to_velocity(-1.0f), 0);
    EXPECT_EQ(O::value_to_velocity(std::nanf("")), 0);
}

TEST(SoundfontOscillator, FiveVoltsPlaysTheRecordedRateSixAnOctaveUp) {
    // The gate rises at 5 V; the pitch then steps to 6 V with the gate held.
    OscRig r(constant(volts(5), false), {{0, ST_ONE_OFF, [](uint32_t) { return volts(5); }},
                                          {4800, ST_ONE_OFF, [](uint32_t) { return volts(6); }}},
             constant(volts(8), false));
    const std::vector<float> out = r.run(600);
    // Both windows keep 100 samples clear of the start, of the step at 4800 and of the end at 9600
    // (600 blocks of 16).
    EXPECT_NEAR(frequency(out, 100, 4700), 1000.0, 0.05);
    EXPECT_NEAR(frequency(out, 4900, 9500), 2000.0, 0.1);
    EXPECT_TRUE(r.osc->playing());
    EXPECT_EQ(r.osc->zone()->get_generator(SF2_SAMPLE), S_SINE) << "the key only chose the zone";
}

// Key 64 and velocity 64 each begin a new zone. 4.9 V gives 0.49 x 127 = 62.2, so 62, and 5.04 V
// gives 64.008, so 64: the two velocities fall either side of the split.
TEST(SoundfontOscillator, ZoneTableAtSplitBoundaries) {
    struct Case {
        float pitch, velocity;
        int sample, coarse;
    } cases[] = {
        {key_pitch(63), volts(8), S_SINE, 0},   {0.4583f, volts(8), S_SINE, 12},
        {key_pitch(64), volts(4.9), S_RAMP, 0}, {key_pitch(64), volts(5.04), S_SINE, 12},
        {key_pitch(127), volts(10), S_SINE, 12},
    };
    for (const Case& c : cases) {
        OscRig r(constant(volts(5), false), constant(c.pitch, false), constant(c.velocity, false), 1);
        r.run(4);
        ASSERT_TRUE(r.osc->zone()) << c.pitch;
        EXPECT_EQ(r.osc->zone()->get_generator(SF2_SAMPLE), c.sample) << c.pitch << " " << c.velocity;
        EXPECT_EQ(r.osc->zone()->get_generator(SF2_COARSE_TUNE), c.coarse) << c.pitch;
    }
}

// Sample 21 is inside the second block of 16, so values read at the block's start would give key
// 60 instead of key 70.
TEST(SoundfontOscillator, StreamingGateReadsPitchAndVelocityAtTheRise) {
    // Pitch steps from key 60 to key 70 at sample 21, where the gate rises.
    auto gate = [](uint32_t t) { return t >= 21 ? volts(5) : 0.0f; };
    auto pitch = [](uint32_t t) { return t >= 21 ? key_pitch(70) : key_pitch(60); };
    OscRig r({{0, ST_RUN, gate}}, {{0, ST_RUN, pitch}}, constant(volts(2), false), 1);
    const std::vector<float> out = r.run(100);
    ASSERT_TRUE(r.osc->zone());
    EXPECT_EQ(r.osc->zone()->get_generator(SF2_SAMPLE), S_RAMP) << "key 70, velocity 25: the ramp zone";
    EXPECT_EQ(out[20], 0.0f);
    EXPECT_TRUE(r.osc->gate());
}

// The gate only drops from 5 V to 3 V and never reaches zero, yet the change must retrigger the
// note. The ramp's frame n comes out as n / 131072, so scaling by 131072 reads the playing frame
// directly.
TEST(SoundfontOscillator, EveryPositiveGateChangeStartsAgain) {
    OscRig r({{0, ST_ONE_OFF, [](uint32_t) { return volts(5); }}, {200, ST_ONE_OFF, [](uint32_t) { return volts(3); }}},
             constant(key_pitch(60), false), constant(volts(8), false), 3);
    const std::vector<float> out = r.run(30);
    // One frame a sample on the ramp: it restarts from frame 0 at sample 200.
    EXPECT_NEAR(out[199] * 131072.0f, 199.0f, 1e-3f);
    EXPECT_NEAR(out[200] * 131072.0f, 0.0f, 1e-3f);
    EXPECT_NEAR(out[201] * 131072.0f, 1.0f, 1e-3f);
}

TEST(SoundfontOscillator, BankPinRestartsASoundingVoice) {
    OscRig r(constant(volts(5), false), constant(0.5f, false), constant(volts(8), false), 0);
    r.run(10);
    ASSERT_TRUE(r.osc->playing());
    // The gate is held throughout, so the bank change alone has to cause the restart.
    r.osc->get_plug(O::PN_BANK)->post_value_text("1");  // "Rom"
    r.run(2);
    EXPECT_FALSE(r.osc->playing()) << "restarted on the new bank's (ROM) zone";
    EXPECT_EQ(r.osc->rom_flag(), 1);
}

// Each rig renders one pin from the start of its own note, so the two sides are measured over the
// same stretch.
TEST(SoundfontOscillator, StereoPairAndClampedStep) {
    OscRig l(constant(volts(5), false), constant(0.5f, false), constant(volts(8), false), 2);
    EXPECT_NEAR(frequency(l.run(300, O::PN_LEFT), 100, 4700), 500.0, 0.05) << "left: the left sample";
    OscRig r(constant(volts(5), false), constant(0.5f, false), constant(volts(8), false), 2);
    EXPECT_NEAR(frequency(r.run(300, O::PN_RIGHT), 100, 4700), 2000.0, 0.1) << "right: the right sample";
    // Without a limit a pitch of 100 would ask for 2 to the power of 995 times the normal rate,
    // far beyond any integer step.
    EXPECT_EQ(r.osc->step_for_pitch(100.0f), ug_soundfont_user::kMaxStep);
}

}  // namespace

}  // namespace osc_sf_test
