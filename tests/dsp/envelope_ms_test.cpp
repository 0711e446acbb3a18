// "Multistage Env": segment lengths from its table, reloads (a held
// sustain moves at its rate, a shortened table, the end level), "Overall
// Level" while holding, fast release, and the tables' use counts through
// engine rebuilds with voice clones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "document/module_registry.h"
#include "dsp_support.h"
#include "engine/engine_build.h"
#include "modules/dsp/ug_envelope_ms.h"
#include "panels/envelope_editor.h"

namespace envelope_ms_test {

using namespace bench;
using namespace dsp_test;

namespace {

constexpr int g = 64;

// The table the document builds from an envelope text.
std::vector<envelope_segment> table_of(const std::string& text) {
    Ctl_Env_Edit doc(GetModuleRegistry().FindModule("Multistage Env"));
    doc.SetValueText(0, text);
    return doc.BuildSegmentTable();
}

struct MsRig {
    MsRig(const std::string& text, Segments gate, Segments overall = constant(1.0f, false))
        : rig(g), tables(std::make_shared<envelope_segment_tables>()) {
        tables->publish(table_of(text));
        env = rig.root->add(new ug_envelope_ms(), 2);
        env->attach_segment_tables(tables);
        feed(ug_envelope_ms::PN_GATE, std::move(gate));
        feed(ug_envelope_ms::PN_OVERALL_LEVEL, std::move(overall));
        probe = rig.root->add(new RecordingProbe(), 1);
        ug_base::connect_plugs(env->get_plug(ug_envelope_ms::PN_SIGNAL_OUT), probe->in());
        apply_defaults(env);
        rig.open();
    }
    void feed(int pin, Segments s) {
        auto* src = rig.root->add(new FunctionSource(std::move(s)), 4);
        ug_base::connect_plugs(src->out(), env->get_plug(pin));
    }
    // Runs whole blocks until `n` samples are collected in `y`.
    void run_to(std::vector<float>& y, size_t n) {
        while (y.size() < n) {
            const auto more = render(rig, env->get_plug(ug_envelope_ms::PN_SIGNAL_OUT), 1);
            y.insert(y.end(), more.begin(), more.end());
        }
    }
    // Publishes a new table and posts message 7, as the document does.
    void reload(const std::string& text) {
        tables->publish(table_of(text));
        rig.master.post_to_engine(env, ug_envelope_ms::kReloadTable, 0);
    }
    Rig rig;
    std::shared_ptr<envelope_segment_tables> tables;
    ug_envelope_ms* env;
    RecordingProbe* probe;
};

Segments gate_high(uint32_t from, uint32_t to) {
    return {{0, ST_RUN, [from, to](uint32_t t) { return t >= from && t < to ? 0.5f : 0.0f; }}};
}

// The index of the first sample from `from` on where y equals v.
size_t first_at(const std::vector<float>& y, size_t from, float v) {
    for (size_t i = from; i < y.size(); ++i)
        if (y[i] == v) return i;
    return y.size();
}

}  // namespace

// A drawn envelope plays its segments at their lengths: attack 441 samples
// (1.0 in 0.01 s), decay 2205 (to 0.5 in 0.05 s), the hold while the gate
// is high, then the release (0.5 to 0 at the last segment's rate, 6174
// samples); each ramp ends on its exact target.
TEST(MultistageEnv, SegmentLengths) {
    MsRig t("(0.01,1.0)S(0.06,0.5)(0.2,0.0)", gate_high(100, 5000));
    std::vector<float> y;
    t.run_to(y, 12000);
    EXPECT_EQ(t.env->segment_count(), 3) << "the last point ends the table";
    EXPECT_EQ(t.env->sustain_segment(), 1);
    EXPECT_EQ(y[99], 0.0f);
    EXPECT_GT(y[100], 0.0f);
    EXPECT_LT(y[100 + 439], 1.0f);
    EXPECT_EQ(first_at(y, 100, 1.0f), 100u + 440u) << "attack: 441 samples";
    EXPECT_EQ(first_at(y, 100 + 441, 0.5f), 100u + 441u + 2204u) << "decay: 2205 samples";
    for (size_t i = 100 + 441 + 2204; i < 5000; ++i) ASSERT_EQ(y[i], 0.5f) << "hold, sample " << i;
    EXPECT_LT(y[5000], 0.5f);
    EXPECT_EQ(first_at(y, 5000, 0.0f), 5000u + 6173u) << "release: 6174 samples";
    for (size_t i = 5000 + 6173; i < y.size(); ++i) ASSERT_EQ(y[i], 0.0f) << i;
    for (size_t i = 101; i < 100 + 441; ++i) ASSERT_GT(y[i], y[i - 1]) << "a rising ramp at " << i;
}

// A flat drawn segment (rate 0) lasts one sample, as stored patches were
// voiced with it: the decay starts right after the attack.
TEST(MultistageEnv, FlatSegmentLastsOneSample) {
    MsRig t("(0.01,1.0)(0.5,1.0)S(0.55,0.5)(0.6,0.0)", gate_high(0, 100000));
    std::vector<float> y;
    t.run_to(y, 4096);
    EXPECT_EQ(first_at(y, 0, 1.0f), 440u);
    EXPECT_EQ(y[441], 1.0f) << "the flat segment";
    EXPECT_LT(y[442], 1.0f) << "the decay";
}

// A reload while the sustain is held moves to the new sustain level at the
// sustain segment's new rate (0.5 to 0.3 at 14 per second: 629 samples, the
// quotient of the single-precision values being just below 630), and the
// old table's reference is dropped.
TEST(MultistageEnv, ReloadWhileHoldingMovesAtTheSegmentRate) {
    MsRig t("(0.01,1.0)S(0.06,0.5)(0.2,0.0)", gate_high(0, 100000));
    std::vector<float> y;
    t.run_to(y, 4096);
    ASSERT_EQ(y.back(), 0.5f);
    const ug_env_seg_pointer* old_table = t.env->table();
    t.reload("(0.01,1.0)S(0.06,0.3)(0.2,0.0)");
    t.run_to(y, 8192);
    const float rate = t.env->segments()[1].rate;
    EXPECT_FLOAT_EQ(rate, 14.0f);
    const double distance = static_cast<double>(0.3f) - static_cast<double>(0.5f);
    const int32_t samples = envelope_ramp_length(distance, -static_cast<double>(rate) / 44100.0);
    EXPECT_EQ(samples, 629);
    EXPECT_EQ(old_table->use_count.load(), 0);
    EXPECT_EQ(t.env->table()->use_count.load(), 1);
    EXPECT_EQ(y[4095], 0.5f);
    EXPECT_LT(y[4096], 0.5f);
    EXPECT_EQ(first_at(y, 4096, 0.3f), 4096u + static_cast<size_t>(samples) - 1);
    for (size_t i = 4096 + static_cast<size_t>(samples) - 1; i < y.size(); ++i) ASSERT_EQ(y[i], 0.3f) << i;
}

// Without a sustain point every segment plays while the gate is high and
// the end level holds; a table shortened while a later segment plays makes
// the current segment its new end.
TEST(MultistageEnv, NoSustainAndShortenedTable) {
    {
        MsRig t("(0.01,1.0)(0.06,0.5)(0.2,0.25)", gate_high(0, 100000));
        std::vector<float> y;
        t.run_to(y, 12000);
        EXPECT_EQ(t.env->sustain_segment(), 2) << "the end segment stands for the sustain";
        EXPECT_EQ(y.back(), 0.25f);
    }
    MsRig t("(0.01,1.0)(0.06,0.5)(0.2,0.25)(0.3,0.0)", gate_high(0, 100000));
    std::vector<float> y;
    t.run_to(y, 3000);
    ASSERT_EQ(t.env->current_segment(), 2);
    t.reload("(0.01,1.0)(0.5,0.7)");
    t.run_to(y, 40000);
    EXPECT_EQ(t.env->current_segment(), 1);
    EXPECT_EQ(y.back(), 0.7f);
}

// "Overall Level" scales the output; a static change while the module
// sleeps in a hold is followed at once and announced as a new static value.
TEST(MultistageEnv, OverallLevelWhileHolding) {
    MsRig t("(0.01,1.0)S(0.06,0.5)(0.2,0.0)", constant(0.5f, false),
            {{0, ST_ONE_OFF, [](uint32_t) { return 1.0f; }}, {6400, ST_ONE_OFF, [](uint32_t) { return 0.5f; }}});
    std::vector<float> y;
    t.run_to(y, 6336);
    EXPECT_EQ(y.back(), 0.5f);
    EXPECT_FALSE(in_active_list(t.rig.master, t.env)) << "a static hold sleeps";
    t.run_to(y, 8000);
    for (size_t i = 6400; i < y.size(); ++i) ASSERT_EQ(y[i], 0.25f) << i;
    bool announced = false;
    for (const Entry& e : t.probe->log) announced = announced || (e.kind == 'S' && e.time == 6400 && e.offset == ST_ONE_OFF);
    EXPECT_TRUE(announced);
}

// A fast release (event 9) during the hold reaches 0 in 14 samples.
TEST(MultistageEnv, FastRelease) {
    MsRig t("(0.01,1.0)S(0.06,0.5)(0.2,0.0)", gate_high(0, 100000));
    std::vector<float> y;
    t.run_to(y, 4096);
    t.env->queue_event(new ug_event(4100, UET_FAST_RELEASE, 0, 60, velocity_payload(64)));
    t.run_to(y, 4300);
    EXPECT_EQ(y[4099], 0.5f);
    EXPECT_EQ(first_at(y, 4100, 0.0f), 4100u + 13u);
    for (size_t i = 4113; i < y.size(); ++i) ASSERT_EQ(y[i], 0.0f) << i;
}

// Through engine rebuilds of a unit and five voice clones: each build
// hands them a table, each send moves all six to the newest, and the
// counts come back to 0 when an engine goes; old tables are freed at the
// next send (the two newest stay).
TEST(MultistageEnv, UseCountsBalanceThroughRebuilds) {
    Ctl_Env_Edit doc(GetModuleRegistry().FindModule("Multistage Env"));
    const auto& tables = doc.segment_tables();
    for (int build = 0; build < 4; ++build) {
        SCOPED_TRACE(build);
        Rig rig(g);
        ug_base* unit = nullptr;
        {
            EngineBuildScope scope(&rig.master);
            unit = doc.CreateEngineObject();
        }
        ASSERT_TRUE(dynamic_cast<ug_envelope_ms*>(unit));
        rig.root->add(unit, 2);
        for (int v = 0; v < 5; ++v) rig.root->add(unit->clone(), 2);
        // A default may add the IO module to the units: walk a copy.
        const std::vector<ug_base*> units = rig.root->units;
        for (ug_base* u : units) apply_defaults(u);
        rig.open();
        EXPECT_LE(tables->size(), 3u);
        EXPECT_EQ(tables->newest()->use_count.load(), 6);
        for (int send = 0; send < 3; ++send) {
            doc.SetValueText(0, "(0.1," + std::to_string(0.5 + 0.1 * send) + ")S(0.2,0.3)(0.5,0.0)");
            rig.master.run_sub_blocks(g);
            EXPECT_EQ(tables->newest()->use_count.load(), 6);
            for (size_t i = 0; i + 1 < tables->size(); ++i) EXPECT_EQ(tables->at(i)->use_count.load(), 0) << i;
        }
        doc.ForgetEngineObject();
        // The rig goes here with its six units: every reference is dropped.
    }
    for (size_t i = 0; i < tables->size(); ++i) EXPECT_EQ(tables->at(i)->use_count.load(), 0) << i;
    EXPECT_LE(tables->size(), 3u);
}

// A voice clone lowers its sort order by one: opened before its voice-0
// unit, it still runs after it in every pass; each plays the same table.
TEST(MultistageEnv, VoiceClonesRunAfterTheirVoiceZeroUnit) {
    Rig rig(g);
    auto tables = std::make_shared<envelope_segment_tables>();
    tables->publish(table_of("(0.01,1.0)S(0.06,0.5)(0.2,0.0)"));
    auto* env = rig.root->add(new ug_envelope_ms(), 5);
    env->attach_segment_tables(tables);
    std::vector<ug_base*> clones;
    for (int v = 0; v < 3; ++v) clones.push_back(rig.root->add(env->clone(), 5));
    apply_defaults(env);
    for (ug_base* c : clones) apply_defaults(c);
    // The clones open first.
    std::rotate(rig.root->units.begin(), rig.root->units.begin() + 1, rig.root->units.end());
    rig.open();
    EXPECT_EQ(env->sort_order(), 5);
    for (ug_base* c : clones) EXPECT_EQ(c->sort_order(), 4);
    std::vector<const EventProcessor*> list;
    for (const EventProcessor* u = rig.master.active_head(); u; u = u->next_active()) list.push_back(u);
    const auto at = [&list](const EventProcessor* u) { return std::find(list.begin(), list.end(), u) - list.begin(); };
    ASSERT_LT(at(env), static_cast<std::ptrdiff_t>(list.size()));
    for (ug_base* c : clones) {
        EXPECT_LT(at(c), static_cast<std::ptrdiff_t>(list.size()));
        EXPECT_GT(at(c), at(env));
    }
    std::vector<std::vector<float>> outs(4);
    for (int b = 0; b < 8; ++b) {
        rig.master.run_sub_blocks(g);
        for (size_t k = 0; k < 4; ++k) {
            const ug_base* u = k == 0 ? env : clones[k - 1];
            const float* out = u->get_plug(ug_envelope_ms::PN_SIGNAL_OUT)->get_buffer();
            outs[k].insert(outs[k].end(), out, out + g);
        }
    }
    EXPECT_GT(outs[0].back(), 0.0f);
    for (size_t k = 1; k < 4; ++k) EXPECT_EQ(outs[k], outs[0]) << "clone " << k;
}

// The document's own unit with a high gate: the default envelope reaches
// 1.0 at 0.1 s and holds 0.8; dragging the sustain point moves the held
// level at every move while the text is written only at the release.
TEST(MultistageEnv, FollowsADragOfTheSustainPoint) {
    Ctl_Env_Edit doc(GetModuleRegistry().FindModule("Multistage Env"));
    Rig rig(g);
    ug_base* unit = nullptr;
    {
        EngineBuildScope scope(&rig.master);
        unit = doc.CreateEngineObject();
    }
    auto* env = dynamic_cast<ug_envelope_ms*>(unit);
    ASSERT_TRUE(env);
    rig.root->add(env, 2);
    auto* gate = rig.root->add(new FunctionSource(constant(0.5f, false)), 4);
    ug_base::connect_plugs(gate->out(), env->get_plug(ug_envelope_ms::PN_GATE));
    apply_defaults(env);
    rig.open();
    std::vector<float> y;
    const auto run_to = [&](size_t n) {
        while (y.size() < n) {
            const auto more = render(rig, env->get_plug(ug_envelope_ms::PN_SIGNAL_OUT), 1);
            y.insert(y.end(), more.begin(), more.end());
        }
    };
    run_to(44100);
    EXPECT_EQ(first_at(y, 0, 1.0f), 4409u) << "1.0 at 0.1 s";
    EXPECT_EQ(y.back(), 0.8f);

    doc.LButtonDown(nullptr, 0, 13, 5);  // the sustain point in the 100 x 50 window
    ASSERT_EQ(doc.selected_point(), 1);
    doc.MouseMove(nullptr, 0, 13, 10);
    run_to(2 * 44100);
    EXPECT_NEAR(y.back(), 0.6f, 1e-6) << "the engine follows the move";
    EXPECT_EQ(doc.GetValueText(0), Ctl_Env_Edit::kDefaultText);
    doc.MouseMove(nullptr, 0, 13, 15);
    run_to(3 * 44100);
    EXPECT_NEAR(y.back(), 0.4f, 1e-6);
    doc.LButtonUp(nullptr, 0, 13, 15);
    EXPECT_NE(doc.GetValueText(0).find("S(0.390000,0.400000)"), std::string::npos) << doc.GetValueText(0);
    doc.ForgetEngineObject();
}

}  // namespace envelope_ms_test
