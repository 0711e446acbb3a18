#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "dsp_support.h"
#include "engine/controller_lists.h"
#include "engine/note_source.h"
#include "modules/dsp/ug_8_stage.h"
#include "modules/dsp/ug_adsr.h"

namespace envelope_test {

using namespace bench;
using namespace dsp_test;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr double kRate = 44100.0;
constexpr int g = 32;

using Segments = std::vector<FunctionSource::Segment>;

// A value text in volts as an input holds it.
float volts(double v) { return static_cast<float>(v * 0.1f); }
const float kSustain = volts(7);

// A gate that is high (5 V) in the half-open sample ranges given, streaming.
Segments streaming_gate(std::vector<std::pair<uint32_t, uint32_t>> high) {
    return {{0, ST_RUN, [high](uint32_t t) {
                 for (const auto& [a, b] : high)
                     if (t >= a && t < b) return 0.5f;
                 return 0.0f;
             }}};
}

// A gate stepping between static levels: high (5 V) from `rise`, low from `fall`.
Segments static_gate(uint32_t rise, uint32_t fall) {
    Segments s;
    if (rise > 0) s.push_back({0, ST_ONE_OFF, [](uint32_t) { return 0.0f; }});
    s.push_back({rise, ST_ONE_OFF, [](uint32_t) { return 0.5f; }});
    s.push_back({fall, ST_ONE_OFF, [](uint32_t) { return 0.0f; }});
    return s;
}

// Samples of a ramp from level `from` to `to` (volts, as pins hold them) at
// rate pin value `rate_volts`.
int32_t ramp_samples(double from, double to, double rate_volts) {
    const double inc = envelope_rate_increment(volts(rate_volts), kRate);
    const double distance = static_cast<double>(volts(to)) - static_cast<double>(volts(from));
    return envelope_ramp_length(distance, std::copysign(inc, distance));
}

// An envelope with optional sources on some pins, the rest at their
// defaults (or the texts given), its output into a probe.
template <class Env>
struct EnvRig {
    EnvRig() : rig(g, static_cast<float>(kRate)) { env = rig.root->add(new Env(), 2); }
    FunctionSource* feed(int pin, Segments s) {
        auto* src = rig.root->add(new FunctionSource(std::move(s)), 4);
        ug_base::connect_plugs(src->out(), env->get_plug(pin));
        return src;
    }
    void open(std::vector<std::pair<int, std::string>> texts = {}) {
        probe = rig.root->add(new RecordingProbe(), 1);
        ug_base::connect_plugs(out(), probe->in());
        apply_defaults(env);
        for (const auto& [pin, text] : texts) set_input(env, pin, text);
        rig.open();
    }
    UPlug* out() const { return env->get_plug(env->plug_count() == 7 ? 6 : 18); }
    std::vector<float> run(int blocks) { return render(rig, out(), blocks); }
    // Runs until `n` samples have been collected (whole blocks).
    void run_to(std::vector<float>& samples, size_t n) {
        while (samples.size() < n) {
            const auto more = run(1);
            samples.insert(samples.end(), more.begin(), more.end());
        }
    }
    void fast_release_at(uint32_t t) { env->queue_event(new ug_event(t, UET_FAST_RELEASE, 0, 60, velocity_payload(64))); }
    bool awake() const { return in_active_list(rig.master, env); }

    Rig rig;
    Env* env;
    RecordingProbe* probe = nullptr;
};

}  // namespace

// The rate law: the time of a full 0 to 10 V ramp.
TEST(Envelope, RateIncrement) {
    const struct {
        double volts;
        double seconds;
    } cases[] = {{0, 0.009843}, {5, 0.31498}, {7, 1.2599}, {10, 10.079}, {-2, 0.009843 / 4}};
    for (const auto& c : cases) {
        const double inc = envelope_rate_increment(static_cast<float>(c.volts * 0.1), kRate);
        EXPECT_NEAR(1.0 / (inc * kRate), c.seconds, c.seconds * 1e-4) << c.volts << " V";
    }
    EXPECT_TRUE(std::isnan(envelope_rate_increment(kNaN, kRate)));
}

// Ramp lengths: truncated; non-finite quotients and those below 2 give 1;
// huge quotients stop at the largest count.
TEST(Envelope, RampLength) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double distance, increment;
        int32_t want;
    } cases[] = {
        {1.0, 0.15, 6},       {1.0, 1.0 / 434.08, 434}, {-0.3, -0.007, 42}, {0.5, 0.3, 1},
        {0.0, 0.1, 1},        {0.5, 0.0, 1},            {0.0, 0.0, 1},     {1.0, inf, 1},
        {std::nan(""), 1, 1}, {1.0, 1e-300, std::numeric_limits<int32_t>::max()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(envelope_ramp_length(c.distance, c.increment), c.want) << c.distance << " / " << c.increment;
    // The fast release of any level lasts 14 samples.
    for (float level : {1.0f, kSustain, 0.123456f, 1e-30f, 3.3f, -0.4f}) {
        const double inc = std::copysign(static_cast<double>(level) * ug_envelope_base::kFastReleaseFactor, -level);
        EXPECT_EQ(envelope_ramp_length(-static_cast<double>(level), inc), 14) << level;
    }
}

// All defaults, nothing wired: the 1 V gate is high from the start; 10 V in
// about 9.8 ms, 7 V after about 94 ms more, then held, asleep.
TEST(Adsr, DefaultTimeline) {
    EnvRig<ug_adsr> t;
    t.open();
    std::vector<float> out;
    t.run_to(out, 6400);
    const int attack = ramp_samples(0, 10, 0);
    const int decay = ramp_samples(10, 7, 5);
    EXPECT_NEAR(attack, 0.0098431 * kRate, 1.0);
    EXPECT_NEAR(decay, 0.3 * 0.31498 * kRate, 1.0);
    const double inc = envelope_rate_increment(0.0f, kRate);
    for (int k = 0; k < attack - 1; ++k) ASSERT_NEAR(out[k], (k + 1) * inc, 1e-5) << k;
    EXPECT_EQ(out[attack - 1], 1.0f);
    EXPECT_LT(out[attack - 2], 1.0f);
    const double dec = envelope_rate_increment(0.5f, kRate);
    for (int k = 0; k < decay - 1; ++k) ASSERT_NEAR(out[attack + k], 1.0 - (k + 1) * dec, 1e-4) << k;
    EXPECT_EQ(out[attack + decay - 1], kSustain);
    EXPECT_GT(out[attack + decay - 2], kSustain);
    for (size_t k = attack + decay; k < out.size(); ++k) ASSERT_EQ(out[k], kSustain) << k;
    // Held: written for one static countdown, then asleep.
    EXPECT_EQ(t.env->current_segment(), ug_adsr::SEG_DECAY);
    EXPECT_EQ(t.env->increment(), 0.0f);
    EXPECT_FALSE(t.awake());
    // The output announced the hold as a static value.
    ASSERT_FALSE(t.probe->log.empty());
    const Entry& last = [&]() -> const Entry& {
        for (size_t i = t.probe->log.size(); i-- > 0;)
            if (t.probe->log[i].kind == 'S') return t.probe->log[i];
        return t.probe->log.front();
    }();
    EXPECT_EQ(last.time, static_cast<uint32_t>(attack + decay));
    EXPECT_EQ(last.offset, ST_ONE_OFF);
}

// Gate edges of a streaming gate take effect at their samples, also two in
// one block; a gate that falls in the attack releases at once from the
// present level; a new rise restarts from the present level.
TEST(Adsr, StreamingGateEdgesAtTheirSamples) {
    EnvRig<ug_adsr> t;
    t.feed(ug_adsr::PN_GATE, streaming_gate({{37, 80}, {300, 305}, {1000, 3000}}));
    t.open({{ug_adsr::PN_RELEASE, "0"}});
    std::vector<float> out;
    t.run_to(out, 3200);
    const double inc = envelope_rate_increment(0.0f, kRate);
    for (int k = 0; k < 37; ++k) ASSERT_EQ(out[k], 0.0f) << k;
    for (int k = 37; k < 80; ++k) ASSERT_NEAR(out[k], (k - 36) * inc, 1e-6) << k;
    // Release from 43 steps of attack, at the release rate (0 V), to 0.
    const float peak = out[79];
    const int release = envelope_ramp_length(-peak, -inc);
    EXPECT_LT(out[80], peak);
    EXPECT_NEAR(out[80], peak - inc, 1e-6);
    EXPECT_EQ(out[80 + release - 1], 0.0f);
    EXPECT_GT(out[80 + release - 2], 0.0f);
    // Five samples high inside one block (300 .. 304), then released.
    for (int k = 80 + release; k < 300; ++k) ASSERT_EQ(out[k], 0.0f) << k;
    for (int k = 300; k < 305; ++k) ASSERT_NEAR(out[k], (k - 299) * inc, 1e-6) << k;
    EXPECT_LT(out[305], out[304]);
    EXPECT_EQ(out[999], 0.0f);
    EXPECT_NEAR(out[1000], inc, 1e-6);
    // Still decaying at the fall: the release starts there.
    EXPECT_GT(out[2999], kSustain);
    EXPECT_LT(out[3000], out[2999]);
    // A streaming gate keeps the module awake.
    EXPECT_TRUE(t.awake());
}

TEST(Adsr, RiseDuringReleaseRestartsFromPresentLevel) {
    EnvRig<ug_adsr> t;
    t.feed(ug_adsr::PN_GATE, streaming_gate({{0, 1000}, {1100, 2000}}));
    t.open({{ug_adsr::PN_RELEASE, "5"}});
    std::vector<float> out;
    t.run_to(out, 1200);
    const float before = out[1099];
    EXPECT_GT(before, 0.1f);
    EXPECT_LT(before, out[999]);
    EXPECT_NEAR(out[1100], before + envelope_rate_increment(0.0f, kRate), 1e-5);
}

// Static gate steps (events) also act at their samples.
TEST(Adsr, StaticGateStepsAtTheirSamples) {
    EnvRig<ug_adsr> t;
    t.feed(ug_adsr::PN_GATE, static_gate(45, 200));
    t.open();
    std::vector<float> out;
    t.run_to(out, 640);
    const double inc = envelope_rate_increment(0.0f, kRate);
    for (int k = 0; k < 45; ++k) ASSERT_EQ(out[k], 0.0f) << k;
    EXPECT_NEAR(out[45], inc, 1e-7);
    EXPECT_NEAR(out[199], 155 * inc, 1e-5);
    // Release 4 V from the present level; the decay is skipped.
    const double rel = envelope_rate_increment(0.4f, kRate);
    EXPECT_NEAR(out[200], 155 * inc - rel, 1e-5);
    EXPECT_EQ(t.env->current_segment(), ug_adsr::SEG_RELEASE);
}

// A gate that stops streaming: its new static value is an edge at that
// sample, and the module can sleep again in the hold.
TEST(Adsr, GateThatStopsStreaming) {
    EnvRig<ug_adsr> t;
    t.feed(ug_adsr::PN_GATE, {{0, ST_RUN, [](uint32_t k) { return k < 100 ? 0.5f : 0.0f; }},
                              {200, ST_ONE_OFF, [](uint32_t) { return 0.5f; }}});
    t.open({{ug_adsr::PN_DECAY, "0"}});
    std::vector<float> out;
    t.run_to(out, 2048);
    const double inc = envelope_rate_increment(0.0f, kRate);
    EXPECT_NEAR(out[99], 100 * inc, 1e-5);
    EXPECT_LT(out[100], out[99]);  // released while streaming
    EXPECT_NEAR(out[200], out[199] + inc, 1e-5);  // the static step rises
    EXPECT_EQ(out.back(), kSustain);
    EXPECT_FALSE(t.awake());
}

// A new "Overall Level" in a ramp restarts the segment from the present
// level: the output steps to the new scale and the segment still ends at
// its sample.
TEST(Adsr, OverallChangeInARamp) {
    EnvRig<ug_adsr> t;
    t.feed(ug_adsr::PN_OVERALL_LEVEL, {{0, ST_ONE_OFF, [](uint32_t) { return 1.0f; }},
                                       {100, ST_ONE_OFF, [](uint32_t) { return 0.5f; }}});
    t.open();
    std::vector<float> out;
    t.run_to(out, 1024);
    const double inc = envelope_rate_increment(0.0f, kRate);
    EXPECT_NEAR(out[99], 100 * inc, 1e-5);
    EXPECT_NEAR(out[100], 0.5 * 101 * inc, 1e-5);
    const int attack = ramp_samples(0, 10, 0);
    EXPECT_NEAR(out[static_cast<size_t>(attack - 1)], 0.5f, 1e-6);
    EXPECT_LT(out[static_cast<size_t>(attack)], out[static_cast<size_t>(attack - 1)]);
}

// A stolen voice: from the sustain hold the output falls to exactly 0 in 14
// samples, then the envelope idles asleep; the same from the attack and
// with a streaming "Overall Level".
TEST(Adsr, FastReleaseTakesFourteenSamples) {
    for (bool streaming_overall : {false, true}) {
        for (uint32_t at : {5000u, 200u}) {
            SCOPED_TRACE(std::string(streaming_overall ? "streaming overall" : "static overall") + " at " +
                         std::to_string(at));
            EnvRig<ug_adsr> t;
            if (streaming_overall) t.feed(ug_adsr::PN_OVERALL_LEVEL, {{0, ST_RUN, [](uint32_t) { return 1.0f; }}});
            t.open();
            std::vector<float> out;
            t.run_to(out, at - at % g);
            t.fast_release_at(at + 3);
            t.run_to(out, at + 3200);
            const float held = out[at + 2];
            EXPECT_GT(held, 0.0f);
            for (uint32_t k = 0; k < 13; ++k) {
                ASSERT_GT(out[at + 3 + k], 0.0f) << k;
                ASSERT_LT(out[at + 3 + k], k ? out[at + 2 + k] : held) << k;
                ASSERT_NEAR(out[at + 3 + k], held * (1.0f - (k + 1) / 15.0f), 1e-5) << k;
            }
            EXPECT_EQ(out[at + 16], 0.0f);
            for (size_t k = at + 16; k < out.size(); ++k) ASSERT_EQ(out[k], 0.0f) << k;
            EXPECT_FALSE(t.env->fast_releasing());
            EXPECT_TRUE(t.env->released());
            EXPECT_EQ(t.env->current_segment(), ug_adsr::SEG_RELEASE);
            if (!streaming_overall) {
                EXPECT_FALSE(t.awake());
            }
        }
    }
}

// A fast release of an envelope idle at 0 changes nothing.
TEST(Adsr, FastReleaseWhenIdleDoesNothing) {
    EnvRig<ug_adsr> t;
    t.feed(ug_adsr::PN_GATE, static_gate(10, 100));
    t.open({{ug_adsr::PN_RELEASE, "0"}});
    std::vector<float> out;
    t.run_to(out, 1024);
    EXPECT_FALSE(t.awake());
    t.fast_release_at(1100);
    t.run_to(out, 2048);
    EXPECT_FALSE(t.env->fast_releasing());
    for (size_t k = 600; k < out.size(); ++k) ASSERT_EQ(out[k], 0.0f) << k;
    EXPECT_FALSE(t.awake());
}

// Changing "Sustain" while held: the output jumps at once; "Overall Level"
// 5 V halves the output.
TEST(Adsr, SustainChangeJumpsAndOverallScales) {
    EnvRig<ug_adsr> t;
    t.open({{ug_adsr::PN_DECAY, "0"}, {ug_adsr::PN_OVERALL_LEVEL, "5"}});
    std::vector<float> out;
    t.run_to(out, 1024);
    EXPECT_EQ(out[1023], volts(5) * kSustain);
    EXPECT_NEAR(out[200], 0.5 * (201 * envelope_rate_increment(0.0f, kRate)), 1e-5);
    t.env->get_plug(ug_adsr::PN_SUSTAIN)->post_value_text("3");
    t.run_to(out, 1024 + 2 * g);
    EXPECT_EQ(out.back(), volts(5) * volts(3));
    EXPECT_EQ(out[1024 + g], volts(5) * volts(3));
}

// A streaming rate and a streaming overall level reach each segment's
// target at the same sample as static ones (to a sample).
TEST(Adsr, StreamingInputsKeepTheTimeline) {
    EnvRig<ug_adsr> fixed;
    fixed.open();
    std::vector<float> a;
    fixed.run_to(a, 6400);
    EnvRig<ug_adsr> moving;
    moving.feed(ug_adsr::PN_ATTACK, {{0, ST_RUN, [](uint32_t) { return 0.0f; }}});
    moving.feed(ug_adsr::PN_DECAY, {{0, ST_RUN, [](uint32_t) { return 0.5f; }}});
    moving.feed(ug_adsr::PN_OVERALL_LEVEL, {{0, ST_RUN, [](uint32_t) { return 1.0f; }}});
    moving.open();
    std::vector<float> b;
    moving.run_to(b, 6400);
    auto first_at = [](const std::vector<float>& x, float v) {
        for (size_t k = 0; k < x.size(); ++k)
            if (x[k] == v) return static_cast<int>(k);
        return -1;
    };
    EXPECT_NEAR(first_at(a, 1.0f), first_at(b, 1.0f), 1);
    EXPECT_NEAR(first_at(a, kSustain), first_at(b, kSustain), 1);
    for (size_t k = 0; k < a.size(); ++k) ASSERT_NEAR(a[k], b[k], 5e-3) << k;
    EXPECT_EQ(b.back(), kSustain);
}

// NaN never hangs the envelope nor becomes a count: a NaN rate makes a
// one-sample segment; a NaN gate is low (it releases the sustain).
TEST(Adsr, NanInputs) {
    EnvRig<ug_adsr> t;
    t.feed(ug_adsr::PN_GATE, {{0, ST_ONE_OFF, [](uint32_t) { return 0.5f; }},
                              {3000, ST_ONE_OFF, [](uint32_t) { return kNaN; }}});
    t.feed(ug_adsr::PN_DECAY, {{0, ST_ONE_OFF, [](uint32_t) { return kNaN; }}});
    t.open();
    std::vector<float> out;
    t.run_to(out, 4096);
    const int attack = ramp_samples(0, 10, 0);
    EXPECT_EQ(out[attack - 1], 1.0f);
    EXPECT_EQ(out[attack], kSustain);  // the decay lasts one sample
    EXPECT_EQ(out[2999], kSustain);
    EXPECT_LT(out[3000], kSustain);  // released by the NaN gate
    EXPECT_TRUE(t.env->released());
    for (float x : out) ASSERT_FALSE(std::isnan(x));
}

// A voice comes back idle at 0.
TEST(Adsr, ResumeComesBackIdleAtZero) {
    EnvRig<ug_adsr> t;
    t.open();
    std::vector<float> out;
    t.run_to(out, 256);
    t.env->suspend();
    t.env->resume();
    EXPECT_EQ(t.env->level(), 0.0f);
    EXPECT_EQ(t.env->increment(), 0.0f);
    EXPECT_EQ(t.env->current_segment(), ug_adsr::SEG_RELEASE);
    const auto more = t.run(2);
    for (float x : more) ASSERT_EQ(x, 0.0f);
}

namespace {
class FakeNoteSource : public note_source {
public:
    bool uses_cloned_voices() override { return true; }
    void add_envelope(ug_base* e) override { envelopes.push_back(e); }
    std::vector<ug_base*> envelopes;
};

class NoteSourceContainer : public TestContainer {
public:
    using TestContainer::TestContainer;
    note_source* voice_note_source(int32_t index) override { return index == 3 ? &source : nullptr; }
    FakeNoteSource source;
};
}  // namespace

// At open an envelope registers with its voice's note source, once.
TEST(Envelope, RegistersWithTheVoiceNoteSource) {
    Rig rig(g);
    NoteSourceContainer box(&rig.master);
    auto* adsr = box.add(new ug_adsr(), 2);
    auto* stage = box.add(new ug_8_stage(), 2);
    auto* other = box.add(new ug_adsr(), 2);
    apply_defaults(adsr);
    apply_defaults(stage);
    apply_defaults(other);
    adsr->set_voice_index(3);
    stage->set_voice_index(3);
    other->set_voice_index(1);
    for (ug_base* u : box.units) u->open();
    EXPECT_EQ(box.source.envelopes, (std::vector<ug_base*>{adsr, stage}));
}

namespace {
// An ADSR that records what the controllable base hands on.
class RecordingAdsr : public ug_adsr {
public:
    ug_base* create() override { return new RecordingAdsr(); }
    void recall_value(int32_t program, bool transmit) override { recalls.emplace_back(program, transmit); }
    bool set_normalised(float value) override {
        values.push_back(value);
        return false;
    }
    void set_controller(int16_t id) { controller_id_ = id; }
    void follow_programs() { ignore_program_change_ = 0; }
    std::vector<std::pair<int32_t, bool>> recalls;
    std::vector<float> values;
};

// A program owner with controller lists.
class ControllerOwner : public TestContainer {
public:
    using TestContainer::TestContainer;
    controller_lists* get_controller_lists() override { return &lists; }
    controller_lists lists;
};

// Gate high from 0 to 14000 (every segment reaches its target), with
// program changes queued at the samples given.
template <class Env>
std::vector<float> run_with_program_changes(std::vector<uint32_t> times) {
    EnvRig<Env> t;
    t.feed(0, static_gate(0, 14000));
    t.open();
    for (uint32_t time : times) t.env->queue_program_change(time, 5);
    if (!times.empty()) t.env->on_program_change(0, 6);
    std::vector<float> out;
    t.run_to(out, 26500);
    return out;
}
}  // namespace

// "ADSR" and "8 Stage Env" ignore program changes: the output is the same
// sample for sample, and no value is recalled.
TEST(Envelope, ProgramChangesLeaveTheEnvelopeAlone) {
    EXPECT_TRUE(ug_adsr().ignores_program_change());
    EXPECT_TRUE(ug_8_stage().ignores_program_change());
    const std::vector<uint32_t> times = {0, 200, 1000, 5000, 7000, 13500, 15000, 20000, 24000};
    EXPECT_EQ(run_with_program_changes<ug_adsr>(times), run_with_program_changes<ug_adsr>({}));
    EXPECT_EQ(run_with_program_changes<ug_8_stage>(times), run_with_program_changes<ug_8_stage>({}));
    EnvRig<RecordingAdsr> t;
    t.open();
    t.env->queue_program_change(10, 3);
    t.env->on_program_change(0, 4);
    t.run(4);
    EXPECT_TRUE(t.env->recalls.empty());
}

// Every event but the fast release goes on to the controllable base: a
// controller reaches an envelope listed under its number, panel messages
// recall, and a program change does once the envelope follows programs.
TEST(Envelope, OtherEventsReachTheControlBase) {
    EnvRig<RecordingAdsr> t;
    ControllerOwner owner(&t.rig.master);
    t.env->set_program_owner(&owner);
    t.env->set_controller(7);
    t.open();
    ASSERT_EQ(owner.lists.first(7), t.env);
    EXPECT_EQ(owner.lists.count(7), 1);
    std::vector<float> out;
    t.run_to(out, 6400);
    ASSERT_FALSE(t.awake()) << "asleep in the hold";
    const uint32_t now = t.rig.master.master_clock();
    owner.lists.dispatch(now + 3, 7, controller_lists::kNoneSelected, controller_lists::kNoneSelected, 0.25f);
    t.env->queue_event(new ug_event(now + 5, UET_UI_NOTIFY, 2, 3), true);
    t.env->follow_programs();
    t.env->queue_program_change(now + 7, 9);
    const auto more = t.run(2);
    EXPECT_EQ(t.env->values, std::vector<float>{0.25f});
    EXPECT_EQ(t.env->recalls, (std::vector<std::pair<int32_t, bool>>{{3, false}, {9, false}}));
    for (float x : more) ASSERT_EQ(x, kSustain) << "the hold goes on";
    // The fast release stays with the envelope.
    t.fast_release_at(t.rig.master.master_clock() + 1);
    const auto released = t.run(1);
    EXPECT_GT(released[13], 0.0f);
    EXPECT_EQ(released[14], 0.0f);
    EXPECT_EQ(t.env->values.size(), 1u);
    EXPECT_EQ(t.env->recalls.size(), 2u);
}

// ---- 8 Stage Env -------------------------------------------------------------

namespace {
// Every rate 0 V; levels given in volts; gate high from 0 to `fall`.
struct StageRig : EnvRig<ug_8_stage> {
    StageRig(std::vector<float> levels, const std::string& sus, const std::string& end, uint32_t fall) {
        feed(ug_8_stage::PN_GATE, static_gate(0, fall));
        std::vector<std::pair<int, std::string>> texts = {{ug_8_stage::PN_SUS_SEG, sus},
                                                          {ug_8_stage::PN_END_SEG, end}};
        for (int i = 0; i < 8; ++i) {
            texts.push_back({ug_8_stage::PN_RATE_0 + 2 * i, "0"});
            texts.push_back({ug_8_stage::PN_LEVEL_0 + 2 * i, std::to_string(levels[static_cast<size_t>(i)])});
        }
        open(texts);
    }
};

// The sample at which each of the segments (in order, from level `from` at
// sample `start`) reaches its level, for 0 V rates. An opened envelope idles
// at its end segment's level, and the first segment starts from there.
std::vector<int> ends_of(const std::vector<float>& levels, const std::vector<int>& order, int start,
                         float from) {
    std::vector<int> ends;
    int t = start;
    float level = from;
    for (int s : order) {
        t += ramp_samples(level, levels[static_cast<size_t>(s)], 0);
        ends.push_back(t - 1);
        level = levels[static_cast<size_t>(s)];
    }
    return ends;
}
}  // namespace

// Defaults of "Sus Seg" (2) and "End Seg" (4): segments 0 to 2 while the gate
// is high, held at level 2; after the fall segments 3 and 4, then idle.
TEST(EightStage, SegmentWalkWithSustain) {
    const std::vector<float> v = {10, 4, 8, 2, 1, 6, 6, 6};
    StageRig t(v, "2", "4", 3000);
    std::vector<float> out;
    t.run_to(out, 6000);
    const auto ends = ends_of(v, {0, 1, 2}, 0, v[4]);
    for (size_t i = 0; i < ends.size(); ++i) EXPECT_EQ(out[static_cast<size_t>(ends[i])], volts(v[i])) << i;
    for (int k = ends[2]; k < 3000; ++k) ASSERT_EQ(out[k], volts(8)) << k;
    const auto rel = ends_of(v, {3, 4}, 3000, 8.0f);
    EXPECT_EQ(out[static_cast<size_t>(rel[0])], volts(2));
    EXPECT_EQ(out[static_cast<size_t>(rel[1])], volts(1));
    for (size_t k = static_cast<size_t>(rel[1]); k < out.size(); ++k) ASSERT_EQ(out[k], volts(1)) << k;
    EXPECT_EQ(t.env->current_segment(), 4);
    EXPECT_FALSE(t.awake());
}

// "Sus Seg" None, or any value outside 0 to 7: every segment up to "End Seg"
// plays while the gate is high and the end level holds.
TEST(EightStage, NoSustainPlaysToTheEnd) {
    const std::vector<float> v = {10, 4, 8, 2, 5, 6, 6, 6};
    for (const char* sus : {"10", "-1", "8", "99"}) {
        SCOPED_TRACE(std::string("Sus Seg ") + sus);
        StageRig t(v, sus, "4", 100000);
        std::vector<float> out;
        t.run_to(out, 6000);
        const auto ends = ends_of(v, {0, 1, 2, 3, 4}, 0, v[4]);
        for (size_t i = 0; i < ends.size(); ++i) EXPECT_EQ(out[static_cast<size_t>(ends[i])], volts(v[i])) << i;
        for (size_t k = static_cast<size_t>(ends[4]); k < out.size(); ++k) ASSERT_EQ(out[k], volts(5)) << k;
        EXPECT_EQ(t.env->current_segment(), 4);
        EXPECT_FALSE(t.awake());
    }
}

// "End Seg" 0: only segment 0 plays and its level stays after the fall;
// values outside 0 to 7 are clamped.
TEST(EightStage, EndSegmentClamped) {
    const std::vector<float> v = {6, 4, 8, 2, 5, 3, 7, 9};
    const struct {
        const char* end;
        int want;
    } cases[] = {{"0", 0}, {"-5", 0}, {"7", 7}, {"12", 7}, {"32767", 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("End Seg ") + c.end);
        StageRig t(v, "10", c.end, 4000);
        std::vector<float> out;
        t.run_to(out, 9000);
        EXPECT_EQ(t.env->end_segment(), c.want);
        EXPECT_EQ(t.env->current_segment(), c.want);
        EXPECT_EQ(out.back(), volts(v[static_cast<size_t>(c.want)]));
        if (c.want == 0) {
            // Idle at level 0 from the start; segment 0 ramps nowhere, and the
            // level stays through the fall.
            for (size_t k = 0; k < out.size(); ++k) ASSERT_EQ(out[k], volts(6)) << k;
        }
        EXPECT_FALSE(t.awake());
    }
}

// "Sus Seg" and "End Seg" are inputs: a new value takes effect at the next
// segment decision; it restarts nothing.
TEST(EightStage, SustainAndEndChangeAtTheNextDecision) {
    const std::vector<float> v = {10, 4, 8, 2, 5, 3, 7, 9};
    StageRig t(v, "1", "4", 100000);
    std::vector<float> out;
    t.run_to(out, 2048);
    EXPECT_EQ(t.env->current_segment(), 1);  // held at level 1
    EXPECT_EQ(out.back(), volts(4));
    t.env->get_plug(ug_8_stage::PN_END_SEG)->post_value_text("6");
    t.env->get_plug(ug_8_stage::PN_SUS_SEG)->post_value_text("5");
    t.run_to(out, 2048 + 4 * g);
    EXPECT_EQ(t.env->sus_seg_value(), 5);
    EXPECT_EQ(t.env->end_seg_value(), 6);
    EXPECT_EQ(t.env->current_segment(), 1);  // still held
    EXPECT_EQ(out.back(), volts(4));
    // A fast release takes the new end segment to 0.
    t.fast_release_at(static_cast<uint32_t>(out.size()) + 5);
    t.run_to(out, out.size() + 2 * g);
    EXPECT_EQ(t.env->current_segment(), 6);
    EXPECT_EQ(out.back(), 0.0f);
}

// A fast release ends at 0 and stays there even when the end segment's
// level is not 0; the next rise starts segment 0 again.
TEST(EightStage, FastReleaseStaysSilentUntilTheNextNote) {
    const std::vector<float> v = {6, 4, 8, 2, 5, 3, 7, 9};
    EnvRig<ug_8_stage> t;
    t.feed(ug_8_stage::PN_GATE, {{0, ST_ONE_OFF, [](uint32_t) { return 0.5f; }},
                                 {1000, ST_ONE_OFF, [](uint32_t) { return 0.0f; }},
                                 {3000, ST_ONE_OFF, [](uint32_t) { return 0.5f; }}});
    std::vector<std::pair<int, std::string>> texts = {{ug_8_stage::PN_SUS_SEG, "10"}, {ug_8_stage::PN_END_SEG, "0"}};
    for (int i = 0; i < 8; ++i) {
        texts.push_back({ug_8_stage::PN_RATE_0 + 2 * i, "0"});
        texts.push_back({ug_8_stage::PN_LEVEL_0 + 2 * i, std::to_string(v[static_cast<size_t>(i)])});
    }
    t.open(texts);
    std::vector<float> out;
    t.run_to(out, 1024);
    EXPECT_EQ(out.back(), volts(6));
    t.fast_release_at(1500);
    t.run_to(out, 2900);
    EXPECT_EQ(out[1499], volts(6));
    EXPECT_EQ(out[1513], 0.0f);
    EXPECT_GT(out[1512], 0.0f);
    for (size_t k = 1513; k < out.size(); ++k) ASSERT_EQ(out[k], 0.0f) << k;
    t.run_to(out, 4000);
    EXPECT_NEAR(out[3000], envelope_rate_increment(0.0f, kRate), 1e-7);
    EXPECT_EQ(out.back(), volts(6));
}

// A streaming level pin: the held segment follows it sample by sample.
TEST(EightStage, StreamingLevelIsFollowed) {
    EnvRig<ug_8_stage> t;
    auto wave = [](uint32_t k) { return 0.5f + 0.25f * std::sin(0.01f * static_cast<float>(k)); };
    t.feed(ug_8_stage::PN_LEVEL_0 + 2 * 1, {{0, ST_RUN, wave}});
    std::vector<std::pair<int, std::string>> texts = {{ug_8_stage::PN_SUS_SEG, "1"}, {ug_8_stage::PN_END_SEG, "4"}};
    for (int i = 0; i < 8; ++i) texts.push_back({ug_8_stage::PN_RATE_0 + 2 * i, "0"});
    t.open(texts);
    std::vector<float> out;
    t.run_to(out, 4096);
    for (size_t k = 3000; k < out.size(); ++k) ASSERT_EQ(out[k], wave(static_cast<uint32_t>(k))) << k;
    EXPECT_EQ(t.env->current_segment(), 1);
    EXPECT_TRUE(t.awake());
}

}  // namespace envelope_test
