/*
 * Checks the two-input arithmetic units by running each in a small graph and comparing its output
 * buffer, stream state and sleep state with values worked out separately. The usual graph is two
 * sources into plugs 0 and 1, the unit, and a recording probe on plug 2. One table pairs type
 * names with a factory and a volt formula, and several tests loop over it. A sample is a tenth of
 * its voltage, so results in volts are scaled by 0.1 before comparing. Wiring and defaults come
 * before the rig opens, and buffers are read after a run.
 */
#include "modules/dsp/ug_math_base.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "dsp_support.h"

namespace math_base_test {

using namespace bench;
using namespace dsp_test;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

struct Member {
    const char* type;
    std::function<ug_base*()> make;
    // The result in volts for inputs in volts.
    std::function<double(double, double)> volts;
};

// Two names make the same ug_multiplier, whose product is divided by 10: 3 V and 2 V give 0.6 V
// there, a sample of 0.3 x 0.2 = 0.06, while Multiply gives 6 V, a sample of 0.6.
const Member kMembers[] = {
    {"Multiply", [] { return new ug_math_mult(); }, [](double a, double b) { return a * b; }},
    {"Divide", [] { return new ug_math_div(); }, [](double a, double b) { return a / b; }},
    {"Subtract", [] { return new ug_math_sub(); }, [](double a, double b) { return a - b; }},
    {"Level Adj", [] { return new ug_multiplier(); }, [](double a, double b) { return a * b / 10; }},
    {"Ring Modulator", [] { return new ug_multiplier(); }, [](double a, double b) { return a * b / 10; }},
};

const Member& member(const std::string& type) {
    for (const Member& m : kMembers)
        if (type == m.type) return m;
    throw std::runtime_error("no member " + type);
}

struct MathRig {
    MathRig(const Member& m, float a, bool a_streams, float b, bool b_streams) : rig(16) {
        in1 = rig.root->add(constant_source(a, a_streams), 4);
        in2 = rig.root->add(constant_source(b, b_streams), 3);
        // The cast is unchecked: a factory added to the table must make a class derived from
        // ug_math_base.
        unit = static_cast<ug_math_base*>(rig.root->add(m.make(), 2));
        probe = rig.root->add(new RecordingProbe(), 1);
        ug_base::connect_plugs(in1->out(), unit->get_plug(0));
        ug_base::connect_plugs(in2->out(), unit->get_plug(1));
        ug_base::connect_plugs(unit->get_plug(2), probe->in());
        rig.open();
    }
    // Points at the unit's live buffer, so read it after the run whose block is wanted; the next
    // run may overwrite it.
    const float* out() const { return unit->get_plug(2)->get_buffer(); }
    Rig rig;
    FunctionSource* in1;
    FunctionSource* in2;
    ug_math_base* unit;
    RecordingProbe* probe;
};

void expect_near_rel(float got, double want, const std::string& what) {
    // Infinity is compared exactly, since a difference of two infinities is NaN, and NaN needs its
    // own test because it equals nothing.
    if (std::isinf(want)) {
        EXPECT_EQ(got, static_cast<float>(want)) << what;
    } else if (std::isnan(want)) {
        EXPECT_TRUE(std::isnan(got)) << what;
    } else {
        // The tolerance is relative above 1 and absolute below: 1.5e-6 for -1.5 (7.5 V / -0.5 V),
        // 1e-6 for 0.6.
        EXPECT_NEAR(got, want, 1e-6 * std::max(1.0, std::fabs(want))) << what;
    }
}

}  // namespace

// Every member with every combination of input states: the result in volts,
// streaming output unless both inputs are static.
TEST(Arithmetic, ValueTableOverInputStates) {
    const std::pair<double, double> inputs[] = {{3.0, 2.0}, {-5.0, 4.0}, {7.5, -0.5}, {1.0, 0.0}, {0.0, 0.0}};
    for (const Member& m : kMembers) {
        for (auto [va, vb] : inputs) {
            for (int states = 0; states < 4; ++states) {
                // Bit 0 makes input 1 stream and bit 1 input 2: 0 is both static, 2 only input 2
                // streaming, 3 both.
                const bool a_streams = states & 1, b_streams = states & 2;
                const float a = static_cast<float>(va * 0.1), b = static_cast<float>(vb * 0.1);
                std::string what = std::string(m.type) + " " + std::to_string(va) + " V, " + std::to_string(vb) +
                                   " V, states " + std::to_string(states);
                SCOPED_TRACE(what);
                MathRig t(m, a, a_streams, b, b_streams);
                t.rig.master.run_sub_blocks(16);
                double want = m.volts(va, vb) * 0.1;
                // The quotient for a zero divisor is spelled out: 1 V / 0 V must be plus infinity
                // and 0 V / 0 V NaN.
                if (vb == 0.0 && std::string(m.type) == "Divide")
                    want = va == 0.0 ? std::nan("") : (va > 0 ? kInf : -kInf);
                for (int i = 0; i < 16; ++i) expect_near_rel(t.out()[i], want, what + " sample " + std::to_string(i));
                // A static zero holds the output static even while the other input streams:
                // Multiply with 1 V streaming and 0 V static must end in ST_STOP, while Divide
                // with the same inputs stays in ST_RUN.
                const bool zero_static = t.unit->zero_decides() && ((!a_streams && va == 0) || (!b_streams && vb == 0));
                const bool streams = (a_streams || b_streams) && !zero_static;
                EXPECT_EQ(t.unit->get_plug(2)->get_state(), streams ? ST_RUN : ST_STOP);
                t.rig.master.run_sub_blocks(16);
                t.rig.master.run_sub_blocks(16);
                t.rig.master.run_sub_blocks(16);
                EXPECT_EQ(t.unit->is_sleeping(), !streams);
            }
        }
    }
}

// Input 2 unwired keeps its default "8" (0.8): Multiply gives 8 x input 1.
TEST(Arithmetic, MultiplyByTheDefaultOfInput2) {
    Rig rig(16);
    auto* src = rig.root->add(
        new FunctionSource({{0, ST_RUN, [](uint32_t t) { return 0.01f * static_cast<float>(t) - 0.05f; }}}), 3);
    auto* u = rig.root->add(new ug_math_mult(), 2);
    ug_base::connect_plugs(src->out(), u->get_plug(0));
    apply_defaults(u);
    rig.open();
    rig.master.run_sub_blocks(16);
    for (int i = 0; i < 16; ++i) {
        const float x = 0.01f * static_cast<float>(i) - 0.05f;
        EXPECT_NEAR(u->get_plug(2)->get_buffer()[i], 8.0f * x, 1e-6f);
    }
    EXPECT_EQ(u->get_plug(2)->get_state(), ST_RUN);
}

// A static input at exactly 0 V (either sign) decides the output of the
// multipliers: static 0, announced once, asleep after the countdown. The
// other members keep streaming.
TEST(Arithmetic, ZeroDecides) {
    struct Case {
        const char* type;
        bool zero_on_input2;
        float zero;
        bool decides;
    } cases[] = {
        {"Multiply", false, 0.0f, true},   {"Multiply", true, -0.0f, true},  {"Level Adj", false, -0.0f, true},
        {"Level Adj", true, 0.0f, true},   {"Ring Modulator", true, 0.0f, true},
        {"Divide", false, 0.0f, false},    {"Subtract", false, 0.0f, false}, {"Subtract", true, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + (c.zero_on_input2 ? " input 2" : " input 1"));
        Rig rig(16);
        auto* zero = rig.root->add(constant_source(c.zero, false), 4);
        auto* wave = rig.root->add(
            new FunctionSource({{0, ST_RUN, [](uint32_t t) { return 0.3f + 0.01f * static_cast<float>(t); }}}), 3);
        auto* u = static_cast<ug_math_base*>(rig.root->add(member(c.type).make(), 2));
        auto* probe = rig.root->add(new RecordingProbe(), 1);
        ug_base::connect_plugs(c.zero_on_input2 ? wave->out() : zero->out(), u->get_plug(0));
        ug_base::connect_plugs(c.zero_on_input2 ? zero->out() : wave->out(), u->get_plug(1));
        ug_base::connect_plugs(u->get_plug(2), probe->in());
        rig.open();
        for (int b = 0; b < 4; ++b) rig.master.run_sub_blocks(16);
        bool probe_streams = false;
        // An 'S' entry carries the state in its offset field; one ST_RUN anywhere in the log means
        // the output streamed at some time.
        for (const Entry& e : probe->log) probe_streams = probe_streams || (e.kind == 'S' && e.offset == ST_RUN);
        // Divide with 0 V on input 1 gives 0 in each sample too, yet must stay awake and
        // streaming, because only the multipliers let a zero decide.
        EXPECT_EQ(u->is_sleeping(), c.decides);
        EXPECT_EQ(probe_streams, !c.decides);
        if (c.decides) {
            for (int i = 0; i < 16; ++i) EXPECT_EQ(u->get_plug(2)->get_buffer()[i], 0.0f);
            EXPECT_EQ(u->held_value(), 0.0f);
        }
    }
}

// Both inputs static: the output is computed once and then held; the unit
// sleeps once the held value has filled one static countdown after the
// computed sample.
TEST(Arithmetic, SleepsAfterOneStaticCountdown) {
    constexpr int g = 16;
    for (const Member& m : kMembers) {
        for (uint32_t change : {16u, 21u}) {
            SCOPED_TRACE(std::string(m.type) + " change at " + std::to_string(change));
            Rig rig(g);
            auto* a = rig.root->add(
                new FunctionSource({{0, ST_RUN, [](uint32_t t) { return 0.01f * static_cast<float>(t + 1); }},
                                    {change, ST_ONE_OFF, [](uint32_t) { return 0.4f; }},
                                    {100, ST_ONE_OFF, [](uint32_t) { return 0.6f; }}}),
                4);
            auto* b = rig.root->add(constant_source(0.2f, false), 3);
            auto* u = static_cast<ug_math_base*>(rig.root->add(m.make(), 2));
            ug_base::connect_plugs(a->out(), u->get_plug(0));
            ug_base::connect_plugs(b->out(), u->get_plug(1));
            rig.open();
            rig.master.run_sub_blocks(g);
            rig.master.run_sub_blocks(g);  // computed at the change, then held
            // Samples filled after the computed one: a change at 16 leaves 32 - 16 - 1 = 15, so
            // the countdown stands at 1; a change at 21 leaves 10, so it stands at 6.
            const int held = static_cast<int>(2 * g - change) - 1;
            EXPECT_EQ(u->static_countdown(), g - held);
            rig.master.run_sub_blocks(g);  // the countdown runs out
            // The countdown ends within this block, but sleep shows only after the following one.
            EXPECT_FALSE(u->is_sleeping());
            rig.master.run_sub_blocks(g);
            EXPECT_TRUE(u->is_sleeping());
            EXPECT_NEAR(u->held_value(), m.volts(4.0, 2.0) * 0.1, 1e-6);
            for (int i = 0; i < g; ++i) EXPECT_EQ(u->get_plug(2)->get_buffer()[i], u->held_value());
            while (rig.master.master_clock() < 112) rig.master.run_sub_blocks(g);
            // The step at sample 100 wakes the unit; the block ending at 112 has filled only 11
            // held samples, fewer than the 16 of the countdown, so it is still awake.
            EXPECT_FALSE(u->is_sleeping());
            EXPECT_NEAR(u->held_value(), m.volts(6.0, 2.0) * 0.1, 1e-6);
        }
    }
}

// A voice signal makes an arithmetic module per-voice only when it reaches
// both inputs.
TEST(Arithmetic, VoiceSignalTestNeedsBothInputs) {
    Rig rig(16);
    ug_math_mult& u = *rig.root->add(new ug_math_mult(), 2);
    EXPECT_FALSE(u.voice_signal_test());
    u.get_plug(0)->flags |= PF_VOICE_REACHED;
    EXPECT_FALSE(u.voice_signal_test());
    u.get_plug(1)->flags |= PF_VOICE_REACHED;
    EXPECT_TRUE(u.voice_signal_test());
    // Clearing the dependent flag on input 1 must not change the answer once both inputs are
    // reached.
    u.get_plug(0)->flags &= ~PF_VOICE_DEPENDENT;
    EXPECT_TRUE(u.voice_signal_test());
}

}  // namespace math_base_test
