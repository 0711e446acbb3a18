/*
 * Drives a smart_output through a small unit and checks both the samples it writes and the pin
 * states it sends. A test queues an event, the unit turns it into set_value_over(), and render()
 * then writes the step or glide until nothing is left to do and the unit goes to sleep. A
 * RecordingProbe wired to the output logs the state changes that arrive downstream.
 */
#include "engine/smart_output.h"

#include <gtest/gtest.h>

#include <cmath>

#include "test_bench.h"

namespace smart_output_test {

using namespace bench;

namespace {
// An audio output driven by a smart output; event 200 sets a new value
// (parm1 / 1000) over parm2 samples at the event's sample.
class GlideUnit : public ug_base {
public:
    explicit GlideUnit(int32_t mode) : mode_(mode) { set_block_routine(&GlideUnit::render); }
    ug_base* create() override { return new GlideUnit(mode_); }
    void declare_pins(InterfaceObjectArray& list) override {
        pin_list_add(list, InterfaceObject(nullptr, "Out", DR_OUT, DT_FSAMPLE, "0", "", 0, "", &out_));
    }
    void open() override {
        ug_base::open();
        so.init(mode_, 4);
        so.attach(get_plug(0));
    }
    void handle_event(ug_event* e) override {
        if (e->event_type == 200) {
            // The value travels as whole thousandths in an integer parameter, so -0.8 arrives as
            // -800.
            so.set_value_over(e->time_stamp, static_cast<float>(e->parm1) / 1000.0f, e->parm2);
            // The unit may have gone to sleep after an earlier change, so the render routine is
            // put back or the new value would not be written.
            set_block_routine(&GlideUnit::render);
        } else
            ug_base::handle_event(e);
    }
    void render(int offset, int count) {
        // The flag goes in as true, and the unit sleeps only if so.render() leaves it that way.
        bool done = true;
        so.render(offset, count, done);
        for (int i = 0; i < count; ++i) written.emplace_back(own_clock() + static_cast<uint32_t>(i), out_[offset + i]);
        if (done) set_sleep_routine();
    }
    void at(uint32_t t, float v, int32_t n) {
        // Rounding matters here, because a cast alone would turn a product just under a whole
        // number into the next lower thousandth.
        queue_event(new ug_event(t, 200, static_cast<int32_t>(std::lround(v * 1000.0f)), n), true);
    }
    float sample(uint32_t t) const {
        for (auto& w : written)
            if (w.first == t) return w.second;
        // NaN fails every comparison in the tests, so a sample that was not written cannot pass as
        // a match.
        return NAN;
    }
    int32_t mode_;
    float* out_ = nullptr;
    smart_output so;
    std::vector<std::pair<uint32_t, float>> written;
};

struct GlideRig {
    explicit GlideRig(int32_t mode) : rig(16) {
        unit = rig.root->add(new GlideUnit(mode), 2);
        probe = rig.root->add(new RecordingProbe(), 1);
        ug_base::connect_plugs(unit->get_plug(0), probe->in());
        rig.open();
        // Samples 0 to 15 run first and their log is dropped, so the tests see only what happens
        // from sample 16 on.
        rig.master.run_sub_blocks(16);
        probe->log.clear();
    }
    std::string states() const {
        std::vector<Entry> s;
        for (const Entry& e : probe->log)
            if (e.kind == 'S') s.push_back(e);
        return to_text(s);
    }
    Rig rig;
    GlideUnit* unit;
    RecordingProbe* probe;
};
}  // namespace

// A glide makes its first move on the event's own sample and reaches the target on sample t + n -
// 1: from 16 over 4 it writes 0.25 at 16 and 1 at 19, where state 0 follows the 2 sent at the
// start. A change during a glide starts from the value reached, so the 0.5 at sample 19 falls to 0
// by sample 23. A step sends a single state 1.
TEST(SmartOutput, GlideTable) {
    struct Change { uint32_t t; float v; int32_t n; };
    struct Case {
        const char* name;
        int32_t mode;
        std::vector<Change> changes;
        std::vector<float> samples;  // from sample 16
        const char* states;
    } cases[] = {
        {"linear 0 to 1 over 4", 1, {{16, 1, 4}}, {0.25f, 0.5f, 0.75f, 1, 1, 1}, "S16:2 S19:0 "},
        {"s-curve 0 to 1 over 2", 2, {{16, 1, 2}}, {0.5f, 1, 1}, "S16:2 S17:0 "},
        {"step", 0, {{16, 1, 4}}, {1, 1, 1}, "S16:1 "},
        {"glide mode with n = 0 steps", 1, {{16, 1, 0}}, {1, 1}, "S16:1 "},
        {"same value again changes nothing", 0, {{16, 1, 0}, {18, 1, 0}}, {1, 1, 1}, "S16:1 "},
        {"new target during a glide", 1, {{16, 1, 8}, {20, 0, 4}},
         {0.125f, 0.25f, 0.375f, 0.5f, 0.375f, 0.25f, 0.125f, 0, 0}, "S16:2 S23:0 "},
        {"a step ends a glide", 1, {{16, 1, 40}, {20, 0.5f, 0}}, {0.025f, 0.05f, 0.075f, 0.1f, 0.5f, 0.5f, 0.5f}, "S16:2 S20:1 "},
    };
    for (const Case& c : cases) {
        GlideRig g(c.mode);
        for (const Change& k : c.changes) g.unit->at(k.t, k.v, k.n);
        g.rig.master.run_sub_blocks(16);
        g.rig.master.run_sub_blocks(16);
        for (size_t i = 0; i < c.samples.size(); ++i)
            EXPECT_NEAR(g.unit->sample(16 + static_cast<uint32_t>(i)), c.samples[i], 1e-6) << c.name << " @" << i;
        EXPECT_EQ(g.states(), c.states) << c.name;
    }
}

TEST(SmartOutput, SCurveFollowsTheCubic) {
    GlideRig g(2);
    const float from = 0.0f, to = -0.8f;
    const int n = 12;
    g.unit->at(16, to, n);
    g.rig.master.run_sub_blocks(16);
    for (int k = 1; k <= n; ++k) {
        const double t = static_cast<double>(k) / n;
        // The cubic 3t² - 2t³ is flat at both ends; at k = 6 of 12 it gives 0.5, so the value
        // there is -0.4.
        const double want = from + (to - from) * (3 * t * t - 2 * t * t * t);
        EXPECT_NEAR(g.unit->sample(16 + static_cast<uint32_t>(k - 1)), want, 1e-5) << k;
    }
    // The last sample must be the target exactly, with no rounding left over from the steps.
    EXPECT_EQ(g.unit->sample(16 + n - 1), to);
    EXPECT_EQ(g.unit->so.value(), to);
}

TEST(SmartOutput, CountdownAfterAStepThenSleeps) {
    GlideRig g(0);
    g.unit->at(20, 0.5f, 0);
    g.rig.master.run_sub_blocks(16);  // 16..31: step at 20, countdown from 16
    // The event falls inside the pass, so only the 12 samples from 20 to 31 count against the 16,
    // which leaves 4.
    EXPECT_EQ(g.unit->so.countdown(), 16 - 12);
    g.rig.master.run_sub_blocks(16);  // 32..47: the countdown runs out
    EXPECT_LE(g.unit->so.countdown(), 0);
    EXPECT_FALSE(g.unit->is_sleeping());
    g.rig.master.run_sub_blocks(16);  // 48..63: render leaves done true: sleep routine
    EXPECT_FALSE(g.unit->is_sleeping());
    g.rig.master.run_sub_blocks(16);  // 64..79: off the active list
    EXPECT_TRUE(g.unit->is_sleeping());
    // Written constant from 20 for at least one sub-block.
    for (uint32_t t = 20; t < 36; ++t) EXPECT_EQ(g.unit->sample(t), 0.5f);
    // The same value again does not restart the countdown.
    g.unit->at(80, 0.5f, 0);
    g.rig.master.run_sub_blocks(16);
    EXPECT_LE(g.unit->so.countdown(), 0);
    g.unit->so.restart_countdown();
    EXPECT_LE(g.unit->so.countdown(), 0);
}

TEST(SmartOutput, StateTexts) {
    struct Case { int32_t s; const char* text; } cases[] = {
        {0, "ST_STOP"}, {1, "ST_ONE_OFF"}, {2, "ST_RUN"}, {5, "GetStatString ERROR"}, {-1, "GetStatString ERROR"},
    };
    for (const Case& c : cases) EXPECT_STREQ(GetStatString(c.s), c.text);
}

}  // namespace smart_output_test
