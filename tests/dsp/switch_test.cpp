// Switches: a deselected output carries one sub-block of zeros and then is
// static; the selected output carries the input from the switching sample;
// "Switch (Many->1)" follows only its selected input and sleeps after one
// static countdown; choices beyond the pins are clamped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/pin_types.h"
#include "dsp_support.h"
#include "modules/dsp/ug_switch.h"

namespace switch_test {

using namespace bench;
using namespace dsp_test;

namespace {

constexpr int g = 16;

float ramp(uint32_t t) { return 0.001f * static_cast<float>(t + 1); }

struct OneToMany {
    OneToMany(int outputs, const std::string& choice, bool streaming = true) : rig(g) {
        src = rig.root->add(new FunctionSource({{0, streaming ? ST_RUN : ST_ONE_OFF, ramp}}), 4);
        sw = new ug_switch();
        sw->set_master(&rig.master);
        sw->setup_from_declaration();
        for (int i = 0; i < outputs; ++i) sw->append_plug(new UPlug(sw, DR_OUT, DT_FSAMPLE));
        sw->count_audio_pins();
        rig.root->add(sw, 2);
        ug_base::connect_plugs(src->out(), sw->get_plug(1));
        for (int i = 0; i < outputs; ++i) {
            probes.push_back(rig.root->add(new RecordingProbe(), 1));
            ug_base::connect_plugs(sw->get_plug(2 + i), probes.back()->in());
        }
        set_input(sw, 0, choice);
        rig.open();
    }
    // One block; every output's samples of it appended to `out`.
    void block() {
        rig.master.run_sub_blocks(g);
        out.resize(probes.size());
        for (size_t k = 0; k < probes.size(); ++k) {
            const float* b = sw->get_plug(2 + static_cast<int>(k))->get_buffer();
            out[k].insert(out[k].end(), b, b + g);
        }
    }
    // The time of output k's last change to `state`.
    uint32_t change_time(size_t k, int32_t state) const {
        uint32_t t = 0xFFFFFFFFu;
        for (const Entry& e : probes[k]->log)
            if (e.kind == 'S' && e.offset == state) t = e.time;
        return t;
    }
    std::vector<int32_t> states(size_t k) const {
        std::vector<int32_t> s;
        for (const Entry& e : probes[k]->log)
            if (e.kind == 'S') s.push_back(e.offset);
        return s;
    }
    Rig rig;
    FunctionSource* src;
    ug_switch* sw;
    std::vector<RecordingProbe*> probes;
    std::vector<std::vector<float>> out;
};

}  // namespace

// Output 0 to output 1 while the input streams: output 0 gets zeros for the
// next sub-block and is then static; output 1 carries the input from the
// switching sample on.
TEST(Switch, DeselectedOutputGetsOneSubBlockOfZeros) {
    OneToMany t(3, "0");
    for (int b = 0; b < 4; ++b) t.block();
    t.sw->get_plug(0)->post_value_text("1");
    for (int b = 0; b < 6; ++b) t.block();
    const uint32_t at = t.change_time(0, ST_ONE_OFF);
    ASSERT_GE(at, 64u);
    ASSERT_LT(at, 160u);
    EXPECT_EQ(t.change_time(1, ST_RUN), at);
    const size_t s = at;
    for (size_t i = 0; i < s; ++i) ASSERT_EQ(t.out[0][i], ramp(static_cast<uint32_t>(i))) << i;
    for (size_t i = s; i < s + g; ++i) ASSERT_EQ(t.out[0][i], 0.0f) << i;
    for (size_t i = s; i < t.out[1].size(); ++i) ASSERT_EQ(t.out[1][i], ramp(static_cast<uint32_t>(i))) << i;
    // (Before them, the states every input gets at open.)
    const std::vector<int32_t> s0 = t.states(0), s1 = t.states(1), s2 = t.states(2);
    ASSERT_GE(s0.size(), 2u);
    EXPECT_EQ(std::vector<int32_t>(s0.end() - 2, s0.end()), (std::vector<int32_t>{ST_RUN, ST_ONE_OFF}));
    EXPECT_EQ(s1.back(), ST_RUN);
    EXPECT_EQ(s2, (std::vector<int32_t>{ST_ONE_OFF})) << "an output never selected stays static";
    EXPECT_EQ(t.sw->zero_countdown(0), 0);
    EXPECT_EQ(t.sw->zero_countdown(1), -1);
    EXPECT_EQ(t.sw->selected(), 3);
}

// A static input: the selected output holds it for one static countdown
// and the switch sleeps; a new choice wakes it.
TEST(Switch, StaticInputSleeps) {
    OneToMany t(2, "1", false);
    for (int b = 0; b < 4; ++b) t.block();
    EXPECT_FALSE(in_active_list(t.rig.master, t.sw));
    EXPECT_EQ(t.out[1][10], ramp(0));
    t.sw->get_plug(0)->post_value_text("0");
    t.block();
    t.block();
    EXPECT_EQ(t.sw->selected(), 2);
    EXPECT_EQ(t.out[0].back(), ramp(0));
    EXPECT_EQ(t.out[1].back(), 0.0f);
}

TEST(Switch, ChoiceIsClamped) {
    const struct {
        const char* choice;
        int32_t selected;
    } cases[] = {{"0", 2}, {"2", 4}, {"5", 4}, {"-2", 2}, {"32767", 4}};
    for (const auto& c : cases) {
        OneToMany t(3, c.choice);
        t.block();
        EXPECT_EQ(t.sw->selected(), c.selected) << c.choice;
    }
    OneToMany none(0, "0");
    none.block();
    none.block();
    EXPECT_EQ(none.sw->selected(), -1);
    EXPECT_FALSE(in_active_list(none.rig.master, none.sw)) << "no outputs: asleep";
}

namespace {

struct ManyToOne {
    ManyToOne(std::vector<Segments> inputs, const std::string& choice) : rig(g) {
        sw = new ug_switch2();
        sw->set_master(&rig.master);
        sw->setup_from_declaration();
        for (size_t i = 0; i < inputs.size(); ++i) sw->append_plug(new UPlug(sw, DR_IN, DT_FSAMPLE));
        sw->count_audio_pins();
        rig.root->add(sw, 2);
        for (size_t i = 0; i < inputs.size(); ++i) {
            auto* s = rig.root->add(new FunctionSource(std::move(inputs[i])), 4);
            ug_base::connect_plugs(s->out(), sw->get_plug(2 + static_cast<int>(i)));
        }
        probe = rig.root->add(new RecordingProbe(), 1);
        ug_base::connect_plugs(sw->get_plug(1), probe->in());
        set_input(sw, 0, choice);
        rig.open();
    }
    std::vector<float> run(int blocks) { return render(rig, sw->get_plug(1), blocks); }
    int output_changes() const {
        int n = 0;
        for (const Entry& e : probe->log) n += e.kind == 'S';
        return n;
    }
    Rig rig;
    ug_switch2* sw;
    RecordingProbe* probe;
};

}  // namespace

// The selected input is static: written for one static countdown, then
// asleep; a later change of an unselected input does not reach the output.
TEST(Switch2, SleepsOnAStaticSelectedInput) {
    ManyToOne t({{{0, ST_RUN, ramp}, {200, ST_ONE_OFF, ramp}},
                 {{0, ST_ONE_OFF, [](uint32_t) { return 0.7f; }}, {400, ST_RUN, ramp}}},
                "1");
    const auto out = t.run(10);
    for (float v : out) ASSERT_EQ(v, 0.7f);
    EXPECT_FALSE(in_active_list(t.rig.master, t.sw)) << "one static countdown, then asleep";
    const int changes = t.output_changes();
    t.run(10);
    EXPECT_EQ(t.output_changes(), changes) << "the unselected input's changes do not reach the output";
    EXPECT_EQ(t.sw->selected(), 1);
}

// The selected input streams: the output streams with it; a choice beyond
// the inputs takes the last.
TEST(Switch2, FollowsTheSelectedInput) {
    ManyToOne t({{{0, ST_ONE_OFF, [](uint32_t) { return 0.1f; }}}, {{0, ST_RUN, ramp}}}, "9");
    const auto out = t.run(4);
    EXPECT_EQ(t.sw->selected(), 1);
    for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], ramp(static_cast<uint32_t>(i))) << i;
    EXPECT_TRUE(in_active_list(t.rig.master, t.sw));
    t.sw->get_plug(0)->post_value_text("-1");
    const auto after = t.run(6);
    EXPECT_EQ(t.sw->selected(), 0);
    EXPECT_EQ(after.back(), 0.1f);
}

}  // namespace switch_test
