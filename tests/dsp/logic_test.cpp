// Logic gates, counters, shift register and monostable: truth tables, the
// level rule at its exact thresholds, counter and register scripts, pulse
// lengths and sleeping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "document/pin_types.h"
#include "dsp_support.h"
#include "modules/dsp/schmitt_trigger.h"
#include "modules/dsp/ug_logic_bin_count.h"
#include "modules/dsp/ug_logic_counter.h"
#include "modules/dsp/ug_logic_gate.h"
#include "modules/dsp/ug_logic_not.h"
#include "modules/dsp/ug_logic_shift.h"
#include "modules/dsp/ug_monostable.h"

namespace logic_test {

using namespace bench;
using namespace dsp_test;

namespace {

constexpr int g = 64;
constexpr float kHigh = 0.5f;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A unit with its declared pins plus `inputs` dynamic inputs and `outputs`
// outputs of a wired spare (as the document makes them).
template <class T>
T* add_unit(Rig& rig, T* u, int inputs, int outputs = 0, int32_t order = 2) {
    u->set_master(&rig.master);
    u->setup_from_declaration();
    for (int i = 0; i < inputs; ++i) u->append_plug(new UPlug(u, DR_IN, DT_FSAMPLE));
    for (int i = 0; i < outputs; ++i) u->append_plug(new UPlug(u, DR_OUT, DT_FSAMPLE));
    u->count_audio_pins();
    return rig.root->add(u, order);
}

FunctionSource* feed(Rig& rig, ug_base* u, int pin, Segments s) {
    auto* src = rig.root->add(new FunctionSource(std::move(s)), 4);
    ug_base::connect_plugs(src->out(), u->get_plug(pin));
    return src;
}

// High (5 V) while t lies in one of the half-open ranges, streaming.
Segments pulses(std::vector<std::pair<uint32_t, uint32_t>> high) {
    return {{0, ST_RUN, [high](uint32_t t) {
                 for (const auto& [a, b] : high)
                     if (t >= a && t < b) return kHigh;
                 return 0.0f;
             }}};
}

// Static levels stepping at the given times.
Segments steps(std::vector<std::pair<uint32_t, float>> levels) {
    Segments s;
    for (const auto& [t, v] : levels) s.push_back({t, ST_ONE_OFF, [v = v](uint32_t) { return v; }});
    return s;
}

// Each output of `u` from pin `first` on, over `blocks` sub-blocks.
std::vector<std::vector<float>> render_outputs(Rig& rig, ug_base* u, int first, int count, int blocks) {
    std::vector<std::vector<float>> out(static_cast<size_t>(count));
    for (int b = 0; b < blocks; ++b) {
        rig.master.run_sub_blocks(g);
        for (int k = 0; k < count; ++k) {
            const float* buf = u->get_plug(first + k)->get_buffer();
            out[static_cast<size_t>(k)].insert(out[static_cast<size_t>(k)].end(), buf, buf + g);
        }
    }
    return out;
}

// The step a script of (time, step) transitions gives at sample t.
int step_at(const std::vector<std::pair<uint32_t, int>>& transitions, uint32_t t, int initial) {
    int step = initial;
    for (const auto& [time, s] : transitions)
        if (t >= time) step = s;
    return step;
}

}  // namespace

// The level rule at its thresholds: strictly above 3.3333334 V rises,
// strictly below 1.6666667 V falls, NaN never changes a level.
TEST(Logic, LevelRule) {
    const struct {
        bool level;
        float value;
        bool changes;
    } cases[] = {
        {false, kLogicRiseAbove, false},
        {false, std::nextafter(kLogicRiseAbove, 1.0f), true},
        {false, 0.25f, false},
        {false, kNaN, false},
        {true, kLogicFallBelow, false},
        {true, std::nextafter(kLogicFallBelow, 0.0f), true},
        {true, 0.25f, false},
        {true, kNaN, false},
    };
    for (const auto& c : cases) {
        bool level = c.level;
        EXPECT_EQ(schmitt_trigger(c.value, level), c.changes) << c.level << " at " << c.value;
        EXPECT_EQ(level, c.level != c.changes);
    }
}

// Every gate, two and three inputs, every combination of static levels:
// the output holds the gate function from sample 0.
TEST(Logic, GateTruthTables) {
    const struct {
        const char* name;
        std::function<ug_logic_gate*()> make;
        std::function<bool(int high, int n)> rule;
    } gates[] = {
        {"AND", [] { return new ug_logic_AND(); }, [](int h, int n) { return h == n; }},
        {"OR", [] { return new ug_logic_OR(); }, [](int h, int) { return h > 0; }},
        {"XOR", [] { return new ug_logic_XOR(); }, [](int h, int) { return h == 1; }},
        {"NAND", [] { return new ug_logic_NAND(); }, [](int h, int n) { return h < n; }},
        {"NOR", [] { return new ug_logic_NOR(); }, [](int h, int) { return h == 0; }},
    };
    for (const auto& gate : gates) {
        for (int n : {2, 3}) {
            for (int mask = 0; mask < (1 << n); ++mask) {
                SCOPED_TRACE(std::string(gate.name) + " inputs " + std::to_string(n) + " mask " + std::to_string(mask));
                Rig rig(g);
                ug_logic_gate* u = add_unit(rig, gate.make(), n);
                int high = 0;
                for (int k = 0; k < n; ++k) {
                    const bool on = (mask >> k) & 1;
                    high += on;
                    feed(rig, u, ug_logic_gate::PN_FIRST_INPUT + k, constant(on ? kHigh : 0.0f, false));
                }
                rig.open();
                const float want = gate.rule(high, n) ? kHigh : 0.0f;
                const auto out = render(rig, u->get_plug(ug_logic_gate::PN_OUTPUT), 3);
                for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], want) << "sample " << i;
            }
        }
    }
}

// "NAND Gate" and "NOR Gate" with every input low output 5 V from the
// start; static gates sleep after one static countdown and keep their
// output.
TEST(Logic, StaticGatesStartAtTheirFunctionAndSleep) {
    for (bool nand : {true, false}) {
        Rig rig(g);
        ug_logic_gate* u = add_unit(rig, nand ? static_cast<ug_logic_gate*>(new ug_logic_NAND()) : new ug_logic_NOR(), 2);
        EXPECT_EQ(u->output_value(), kHigh);
        feed(rig, u, 1, constant(0.0f, false));
        feed(rig, u, 2, constant(0.0f, false));
        rig.open();
        const auto out = render(rig, u->get_plug(0), 4);
        EXPECT_EQ(out.front(), kHigh);
        EXPECT_EQ(out.back(), kHigh);
        EXPECT_FALSE(in_active_list(rig.master, u));
    }
}

// A slow ramp up and down switches at the exact first sample above
// 3.3333334 V and below 1.6666667 V; each change is announced as a step
// (ST_ONE_OFF) at that sample.
TEST(Logic, HysteresisEdgesAtTheirExactSamples) {
    auto ramp = [](uint32_t t) {
        return t < 1000 ? 0.0005f * static_cast<float>(t) : 0.5f - 0.0005f * static_cast<float>(t - 1000);
    };
    uint32_t rise = 0, fall = 0;
    while (!(ramp(rise) > kLogicRiseAbove)) ++rise;
    fall = 1000;
    while (!(ramp(fall) < kLogicFallBelow)) ++fall;
    for (bool inverted : {false, true}) {
        SCOPED_TRACE(inverted ? "NOT Gate" : "AND Gate");
        Rig rig(g);
        ug_base* u = inverted ? static_cast<ug_base*>(add_unit(rig, new ug_logic_not(), 0))
                              : add_unit(rig, new ug_logic_AND(), 1);
        feed(rig, u, inverted ? 0 : 1, {{0, ST_RUN, ramp}});
        UPlug* out = u->get_plug(inverted ? 1 : 0);
        auto* probe = rig.root->add(new RecordingProbe(), 1);
        ug_base::connect_plugs(out, probe->in());
        apply_defaults(u);
        rig.open();
        const auto y = render(rig, out, 2000 / g + 2);
        const float lo = inverted ? kHigh : 0.0f;
        const float hi = inverted ? 0.0f : kHigh;
        for (uint32_t t = 0; t < y.size(); ++t) {
            const float want = t >= rise && t < fall ? hi : lo;
            ASSERT_EQ(y[t], want) << "sample " << t;
        }
        std::vector<uint32_t> steps;
        for (const Entry& e : probe->log)
            if (e.kind == 'S' && e.offset == ST_ONE_OFF && e.time > 0) steps.push_back(e.time);
        EXPECT_EQ(steps, (std::vector<uint32_t>{rise, fall}));
    }
}

// "NOT Gate" unwired outputs 5 V; a static step input flips it at once.
TEST(Logic, NotGate) {
    {
        Rig rig(g);
        auto* u = add_unit(rig, new ug_logic_not(), 0);
        apply_defaults(u);
        rig.open();
        for (float y : render(rig, u->get_plug(1), 3)) ASSERT_EQ(y, kHigh);
        EXPECT_FALSE(in_active_list(rig.master, u));
    }
    Rig rig(g);
    auto* u = add_unit(rig, new ug_logic_not(), 0);
    feed(rig, u, 0, steps({{0, 0.0f}, {100, kHigh}, {300, 0.2f}, {400, 0.1f}}));
    rig.open();
    const auto y = render(rig, u->get_plug(1), 10);
    for (uint32_t t = 0; t < y.size(); ++t) ASSERT_EQ(y[t], t >= 100 && t < 400 ? 0.0f : kHigh) << t;
}

// Step counters over a streaming clock: "Step Counter" counts the clock
// rising at engine time 0, "Step Counter2" ignores it; a rising Reset
// returns to output 0 and clocks are ignored while Reset is high; every
// step lands on the clock's sample.
TEST(Logic, StepCounterScripts) {
    const auto clock = pulses({{0, 4}, {100, 104}, {200, 204}, {300, 304}, {400, 404}, {600, 604}, {800, 804}});
    const auto reset = pulses({{250, 260}, {550, 700}});
    const struct {
        const char* name;
        std::function<ug_logic_counter*()> make;
        std::vector<std::pair<uint32_t, int>> transitions;
    } cases[] = {
        {"Step Counter", [] { return new ug_logic_counter(); },
         {{0, 1}, {100, 2}, {200, 0}, {300, 1}, {400, 2}, {550, 0}, {800, 1}}},
        {"Step Counter2", [] { return new ug_logic_counter2(); },
         {{100, 1}, {200, 2}, {250, 0}, {300, 1}, {400, 2}, {550, 0}, {800, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(g);
        ug_logic_counter* u = add_unit(rig, c.make(), 0, 3);
        feed(rig, u, ug_logic_counter::PN_CLOCK, clock);
        feed(rig, u, ug_logic_counter::PN_RESET, reset);
        rig.open();
        EXPECT_EQ(u->step_count(), 3);
        const auto out = render_outputs(rig, u, ug_logic_counter::PN_FIRST_OUTPUT, 3, 1000 / g + 1);
        for (uint32_t t = 0; t < out[0].size(); ++t) {
            const int step = step_at(c.transitions, t, 0);
            for (int k = 0; k < 3; ++k)
                ASSERT_EQ(out[static_cast<size_t>(k)][t], k == step ? kHigh : 0.0f) << "output " << k << " sample " << t;
        }
    }
}

// "Decade Counter" over static clock steps wraps after ten; a step counter
// without outputs takes its clocks without a change.
TEST(Logic, DecadeCounterAndCounterWithoutOutputs) {
    std::vector<std::pair<uint32_t, float>> levels;
    for (uint32_t k = 1; k <= 12; ++k) {
        levels.push_back({k * 100, kHigh});
        levels.push_back({k * 100 + 50, 0.0f});
    }
    Rig rig(g);
    auto* decade = add_unit(rig, new ug_logic_decade(), 0);
    feed(rig, decade, ug_logic_counter::PN_CLOCK, steps(levels));
    apply_defaults(decade);
    auto* bare = add_unit(rig, new ug_logic_counter(), 0, 0, 3);
    feed(rig, bare, ug_logic_counter::PN_CLOCK, pulses({{10, 20}, {30, 40}}));
    apply_defaults(bare);
    rig.open();
    const auto out = render_outputs(rig, decade, ug_logic_counter::PN_FIRST_OUTPUT, 10, 1300 / g + 1);
    for (uint32_t t = 0; t < out[0].size(); ++t) {
        const int step = static_cast<int>(std::min<uint32_t>(t / 100, 12) % 10);
        for (int k = 0; k < 10; ++k) ASSERT_EQ(out[static_cast<size_t>(k)][t], k == step ? kHigh : 0.0f) << k << " " << t;
    }
    EXPECT_EQ(bare->step_count(), 0);
    EXPECT_EQ(bare->current_step(), 0);
}

// "Binary Counter": clocks counted (not the one at engine time 0), a rising
// Reset clears the count and holds it while high; B0 to B7 show the bits.
TEST(Logic, BinaryCounter) {
    std::vector<std::pair<uint32_t, uint32_t>> clocks = {{0, 5}};
    for (uint32_t k = 1; k <= 20; ++k) clocks.push_back({k * 40, k * 40 + 5});
    Rig rig(g);
    auto* u = add_unit(rig, new ug_logic_Bin_Count(), 0);
    feed(rig, u, ug_logic_Bin_Count::PN_CLOCK, pulses(clocks));
    feed(rig, u, ug_logic_Bin_Count::PN_RESET, pulses({{500, 530}}));
    rig.open();
    const auto out = render_outputs(rig, u, ug_logic_Bin_Count::PN_B0, 8, 900 / g + 1);
    for (uint32_t t = 0; t < out[0].size(); ++t) {
        uint32_t count = 0;
        for (uint32_t k = 1; k <= 20; ++k)
            if (t >= k * 40 && !(k * 40 >= 500 && k * 40 < 530)) ++count;
        if (t >= 500) {
            count = 0;
            for (uint32_t k = 1; k <= 20; ++k)
                if (t >= k * 40 && k * 40 >= 530) ++count;
        }
        for (int b = 0; b < 8; ++b)
            ASSERT_EQ(out[static_cast<size_t>(b)][t], ((count >> b) & 1) ? kHigh : 0.0f) << "bit " << b << " sample " << t;
    }
}

// "Shift Register": each rising clock shifts the Input level in; Reset and
// Clock rising together clear first, then shift; the register is unsigned,
// so bits shifted out of the top are dropped.
TEST(Logic, ShiftRegister) {
    Rig rig(g);
    auto* u = add_unit(rig, new ug_logic_shift(), 0);
    // Clocks every 20 samples from 10; input high for clocks 1, 2 and 4;
    // reset rising with clock 6.
    std::vector<std::pair<uint32_t, uint32_t>> clocks;
    for (uint32_t k = 0; k < 50; ++k) clocks.push_back({10 + 20 * k, 15 + 20 * k});
    feed(rig, u, ug_logic_shift::PN_CLOCK, pulses(clocks));
    feed(rig, u, ug_logic_shift::PN_INPUT, pulses({{25, 55}, {85, 95}, {125, 135}, {200, 2000}}));
    feed(rig, u, ug_logic_shift::PN_RESET, pulses({{130, 140}}));
    rig.open();
    const auto out = render_outputs(rig, u, ug_logic_shift::PN_B0, 10, 1100 / g + 1);
    auto reg_at = [](uint32_t t) {
        uint32_t r = 0;
        for (uint32_t k = 0; k < 50; ++k) {
            const uint32_t at = 10 + 20 * k;
            if (t < at) break;
            if (at == 130) r = 0;
            const bool in = (at >= 25 && at < 55) || (at >= 85 && at < 95) || (at >= 125 && at < 135) || at >= 200;
            r = (r << 1) | (in ? 1u : 0u);
        }
        return r;
    };
    for (uint32_t t = 0; t < out[0].size(); ++t)
        for (int b = 0; b < 10; ++b)
            ASSERT_EQ(out[static_cast<size_t>(b)][t], ((reg_at(t) >> b) & 1) ? kHigh : 0.0f) << "bit " << b << " sample " << t;
    EXPECT_EQ(u->shift_register(), reg_at(1099));
    EXPECT_EQ(u->shift_register() & 0x3FFu, 0x3FFu);
}

// "Monostable": 1 V makes 0.1 s (4410 samples at 44.1 kHz) from the rising
// edge; an edge during the pulse is ignored, one right after it starts a
// new pulse; 0 V gives one sample.
TEST(Logic, MonostablePulseLengths) {
    const struct {
        const char* what;
        float length;
        std::vector<std::pair<uint32_t, uint32_t>> input;
        std::vector<std::pair<uint32_t, uint32_t>> pulses;
    } cases[] = {
        {"1 V", 0.1f, {{100, 200}}, {{100, 4510}}},
        {"edge during the pulse", 0.1f, {{100, 200}, {2000, 2100}}, {{100, 4510}}},
        {"edge right after", 0.1f, {{100, 200}, {4510, 4600}}, {{100, 4510}, {4510, 8920}}},
        {"0 V", 0.0f, {{100, 200}, {300, 301}}, {{100, 101}, {300, 301}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig(g);
        auto* u = add_unit(rig, new ug_monostable(), 0);
        feed(rig, u, ug_monostable::PN_SIGNAL_IN, pulses(c.input));
        set_input(u, ug_monostable::PN_PULSE_LENGTH, std::to_string(c.length * 10.0f));
        rig.open();
        const auto y = render(rig, u->get_plug(ug_monostable::PN_SIGNAL_OUT), 9000 / g + 1);
        for (uint32_t t = 0; t < y.size(); ++t) {
            bool on = false;
            for (const auto& [a, b] : c.pulses) on = on || (t >= a && t < b);
            ASSERT_EQ(y[t], on ? kHigh : 0.0f) << "sample " << t;
        }
    }
}

// A static trigger: a long pulse ends on time through its timed call, one
// of exactly one sub-block (whose static countdown runs out with it) ends
// too; afterwards the module sleeps.
TEST(Logic, MonostableWithStaticInputEndsOnTimeAndSleeps) {
    const struct {
        float rate;
        const char* length;
        uint32_t samples;
    } cases[] = {{44100.0f, "1", 4410}, {6400.0f, "0.10001", static_cast<uint32_t>(g)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.samples);
        Rig rig(g, c.rate);
        auto* u = add_unit(rig, new ug_monostable(), 0);
        feed(rig, u, ug_monostable::PN_SIGNAL_IN, steps({{0, 0.0f}, {100, kHigh}, {150, 0.0f}}));
        set_input(u, ug_monostable::PN_PULSE_LENGTH, c.length);
        rig.open();
        const auto y = render(rig, u->get_plug(ug_monostable::PN_SIGNAL_OUT), (100 + c.samples) / g + 4);
        for (uint32_t t = 0; t < y.size(); ++t)
            ASSERT_EQ(y[t], t >= 100 && t < 100 + c.samples ? kHigh : 0.0f) << "sample " << t;
        EXPECT_FALSE(u->pulse_running());
        EXPECT_FALSE(in_active_list(rig.master, u));
    }
}

}  // namespace logic_test
