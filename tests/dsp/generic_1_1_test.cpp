#include "modules/dsp/ug_generic_1_1.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "dsp_support.h"

namespace generic_1_1_test {

using namespace bench;
using namespace dsp_test;

namespace {

uint32_t bits(float v) {
    uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct Member {
    const char* type;
    std::function<ug_base*()> make;
};

// Every registry name that creates a one-in/one-out class.
const Member kMembers[] = {
    {"Inverter", [] { return new ug_inverter(); }},
    {"Phaser", [] { return new ug_inverter(); }},
    {"Tester", [] { return new ug_inverter(); }},
    {"UConverter_SB", [] { return new ug_inverter(); }},
    {"UConverter_BS", [] { return new ug_inverter(); }},
    {"UConverter_SB_Midi", [] { return new ug_inverter(); }},
    {"UConverter_BS_Midi", [] { return new ug_inverter(); }},
    {"Rectifier", [] { return new ug_rectifier(); }},
    {"Ceil", [] { return new ug_math_ceil(); }},
    {"Floor", [] { return new ug_math_floor(); }},
    {"Denormal Detector", [] { return new ug_denormal_detect(); }},
    {"Denormal Cleaner", [] { return new ug_denormal_stop(); }},
};

const Member& member(const std::string& type) {
    for (const Member& m : kMembers)
        if (type == m.type) return m;
    throw std::runtime_error("no member " + type);
}

// One unit fed by a constant source; returns the output of the first block.
struct OneUnit {
    OneUnit(const Member& m, float in, bool streaming) : rig(16) {
        src = rig.root->add(constant_source(in, streaming), 3);
        unit = rig.root->add(m.make(), 2);
        probe = rig.root->add(new RecordingProbe(), 1);
        ug_base::connect_plugs(src->out(), unit->get_plug(0));
        ug_base::connect_plugs(unit->get_plug(1), probe->in());
        rig.open();
    }
    Rig rig;
    FunctionSource* src;
    ug_base* unit;
    RecordingProbe* probe;
};

}  // namespace

// The values of every member and alias, static and streaming; the
// output is compared bit for bit.
TEST(OneInOneOut, ValueTable) {
    const float sub = 1e-40f;  // a single-precision subnormal
    struct Case {
        const char* type;
        float in;
        float out;
    } cases[] = {
        {"Inverter", 0.3f, -0.3f},          {"Inverter", -0.75f, 0.75f},       {"Inverter", 0.0f, -0.0f},
        {"Phaser", 0.3f, -0.3f},            {"Tester", -0.2f, 0.2f},           {"UConverter_SB", 0.5f, -0.5f},
        {"UConverter_BS", 0.5f, -0.5f},     {"UConverter_SB_Midi", 1.0f, -1.0f},
        {"UConverter_BS_Midi", -1.0f, 1.0f},
        {"Rectifier", -0.3f, 0.3f},         {"Rectifier", 0.3f, 0.3f},         {"Rectifier", -kInf, kInf},
        {"Ceil", 0.25f, 3 * 0.1f},          {"Ceil", -0.25f, -2 * 0.1f},       {"Ceil", 0.01f, 1 * 0.1f},
        {"Ceil", 1e10f, std::ceil(1e11f) * 0.1f},                              {"Ceil", -kInf, -kInf},
        {"Floor", -0.25f, -3 * 0.1f},       {"Floor", 0.25f, 2 * 0.1f},        {"Floor", -0.01f, -1 * 0.1f},
        {"Floor", -1e10f, std::floor(-1e11f) * 0.1f},                          {"Floor", kInf, kInf},
        {"Denormal Detector", sub, 5.0f},   {"Denormal Detector", -sub, 5.0f}, {"Denormal Detector", 0.0f, 0.0f},
        {"Denormal Detector", 1e-30f, 0.0f}, {"Denormal Detector", kNaN, 0.0f},
        {"Denormal Cleaner", sub, 0.0f},    {"Denormal Cleaner", -0.0f, 0.0f}, {"Denormal Cleaner", 0.3f, 0.3f},
        {"Denormal Cleaner", -1e-30f, -1e-30f}, {"Denormal Cleaner", -kInf, -kInf},
    };
    for (const Case& c : cases) {
        for (bool streaming : {false, true}) {
            SCOPED_TRACE(std::string(c.type) + (streaming ? " streaming" : " static") + " in=" + std::to_string(c.in));
            OneUnit t(member(c.type), c.in, streaming);
            t.rig.master.run_sub_blocks(16);
            const float* out = t.unit->get_plug(1)->get_buffer();
            for (int i = 0; i < 16; ++i) ASSERT_EQ(bits(out[i]), bits(c.out)) << "sample " << i;
            EXPECT_EQ(t.unit->get_plug(1)->get_state(), streaming ? ST_RUN : ST_STOP);
        }
    }
}

// "Ceil" and "Floor" keep whole volts, propagate NaN, and leave the
// caller's rounding mode alone.
TEST(OneInOneOut, CeilAndFloorKeepWholeVoltsAndTheRoundingMode) {
    for (const char* type : {"Ceil", "Floor"}) {
        for (int volts = -10; volts <= 10; ++volts) {
            Rig rig(16);
            auto* u = rig.root->add(member(type).make(), 2);
            set_input(u, 0, std::to_string(volts));
            rig.open();
            rig.master.run_sub_blocks(16);
            const float in = u->get_plug(0)->get_buffer()[0];
            EXPECT_EQ(u->get_plug(1)->get_buffer()[0], in) << type << " " << volts << " V";
            EXPECT_EQ(std::fegetround(), FE_TONEAREST);
        }
        OneUnit t(member(type), kNaN, true);
        t.rig.master.run_sub_blocks(16);
        EXPECT_TRUE(std::isnan(t.unit->get_plug(1)->get_buffer()[5])) << type;
    }
}

// Every member writes its constant for exactly one static countdown after
// its input turns static, leaves the active list at its next routine call,
// keeps its last output while asleep and wakes at the next change.
TEST(OneInOneOut, SleepsAfterOneStaticCountdown) {
    constexpr int g = 16;
    for (const Member& m : kMembers) {
        for (uint32_t change : {16u, 21u}) {
            SCOPED_TRACE(std::string(m.type) + " change at " + std::to_string(change));
            Rig rig(g);
            auto* src = rig.root->add(
                new FunctionSource({{0, ST_RUN, [](uint32_t t) { return 0.01f * static_cast<float>(t); }},
                                    {change, ST_ONE_OFF, [](uint32_t) { return -0.25f; }},
                                    {100, ST_ONE_OFF, [](uint32_t) { return 0.5f; }}}),
                3);
            ug_base* u = rig.root->add(m.make(), 2);
            ug_base::connect_plugs(src->out(), u->get_plug(0));
            rig.open();
            rig.master.run_sub_blocks(g);  // 0..15 streaming
            rig.master.run_sub_blocks(g);  // 16..31: static from the change
            const float constant = u->get_plug(1)->get_buffer()[g - 1];
            // Samples written since the change: g at a change at 16, 11 at 21.
            const int written = static_cast<int>(2 * g - change);
            EXPECT_EQ(u->static_countdown(), g - written);
            EXPECT_FALSE(u->is_sleeping());
            if (written < g) {
                rig.master.run_sub_blocks(g);  // the countdown runs out in this pass
                EXPECT_FALSE(u->is_sleeping());
            }
            rig.master.run_sub_blocks(g);  // sleeps at its first call
            EXPECT_TRUE(u->is_sleeping());
            EXPECT_FALSE(in_active_list(rig.master, u));
            for (int i = 0; i < g; ++i) EXPECT_EQ(bits(u->get_plug(1)->get_buffer()[i]), bits(constant));
            while (rig.master.master_clock() < 112) rig.master.run_sub_blocks(g);  // woken at 100
            EXPECT_FALSE(u->is_sleeping());
            EXPECT_EQ(u->static_countdown(), g - (112 - 100));  // static again from 100
        }
    }
}

}  // namespace generic_1_1_test
