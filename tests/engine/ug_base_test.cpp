#include "engine/ug_base.h"

#include <gtest/gtest.h>

#include "engine/cpu_features.h"
#include "engine/engine_error.h"
#include "test_bench.h"

namespace ug_base_test {

using namespace bench;

// An event at the first sample, at the last, after the pass end, and one
// stamped before the unit's own clock (a late wake or the voice monitor).
TEST(ProcessWithEvents, EventSplitTable) {
    constexpr int g = 16;
    struct Case {
        const char* name;
        int32_t at;  // relative to the pass start
        const char* first_pass;
        const char* second_pass;
    } cases[] = {
        {"at sample 0", 0, "E16:t100/7 R16:0+16 ", "R32:0+16 "},
        {"at sample g-1", g - 1, "R16:0+15 E31:t100/7 R31:15+1 ", "R32:0+16 "},
        {"after the pass", g, "R16:0+16 ", "E32:t100/7 R32:0+16 "},
        {"stale", -5, "E11:t100/7 R16:0+16 ", "R32:0+16 "},
    };
    for (const Case& c : cases) {
        Rig rig(g);
        auto* p = rig.root->add(new RecordingProbe(), 1);
        rig.open();
        rig.master.run_sub_blocks(g);
        p->log.clear();
        p->queue_event(new ug_event(static_cast<uint32_t>(g + c.at), 100, 7), true);
        rig.master.run_sub_blocks(g);
        EXPECT_EQ(to_text(p->log), c.first_pass) << c.name;
        p->log.clear();
        rig.master.run_sub_blocks(g);
        EXPECT_EQ(to_text(p->log), c.second_pass) << c.name;
        EXPECT_EQ(p->own_clock(), 3u * g) << c.name;
    }
}

TEST(ProcessWithEvents, EventsAtOneSampleRunInQueueOrderBeforeTheSample) {
    Rig rig(16);
    auto* p = rig.root->add(new RecordingProbe(), 1);
    rig.open();
    rig.master.run_sub_blocks(16);
    p->log.clear();
    for (int i = 0; i < 3; ++i) p->queue_event(new ug_event(20, 100, i), true);
    rig.master.run_sub_blocks(16);
    EXPECT_EQ(to_text(p->log), "R16:0+4 E20:t100/0 E20:t100/1 E20:t100/2 R20:4+12 ");
}

// A unit whose input stops streaming writes its constant for exactly one
// sub-block, leaves the active list at its next routine call, and comes back
// at the sample of the next change.
TEST(Sleeping, SleepsAfterOneStaticCountdownAndWakesOnTheChange) {
    constexpr int g = 16;
    Rig rig(g);
    auto* src = rig.root->add(new ScriptedSource({{3, 0.25f, ST_RUN, 0.0f}, {32, 0.5f, ST_ONE_OFF}, {90, 0.75f, ST_ONE_OFF}}), 2);
    auto* p = rig.root->add(new RecordingProbe(), 1);
    ug_base::connect_plugs(src->out(), p->in());
    rig.open();

    rig.master.run_sub_blocks(g);  // 0..15: static 0, streaming from 3
    rig.master.run_sub_blocks(g);  // 16..31: streaming
    rig.master.run_sub_blocks(g);  // 32..47: the constant 0.5 from 32; countdown runs out
    EXPECT_TRUE(in_active_list(rig.master, p));
    EXPECT_EQ(p->sleep_calls, 0);
    rig.master.run_sub_blocks(g);  // 48..63: sleeps at its first call
    EXPECT_EQ(p->sleep_calls, 1);
    EXPECT_TRUE(p->is_sleeping());
    EXPECT_FALSE(in_active_list(rig.master, p));

    // The constant was written for exactly one sub-block, 32..47.
    int constant = 0;
    for (auto& s : p->samples) constant += s.second == 0.5f ? 1 : 0;
    EXPECT_EQ(constant, g);
    EXPECT_EQ(p->samples.back(), std::make_pair(32u + g - 1, 0.5f));

    const size_t before = p->log.size();
    rig.master.run_sub_blocks(g);  // 64..79: nothing runs
    EXPECT_EQ(p->log.size(), before);
    rig.master.run_sub_blocks(g);  // 80..95: woken, the change lands at 90
    bool saw = false;
    for (size_t i = before; i < p->log.size(); ++i)
        if (p->log[i].kind == 'S') {
            EXPECT_EQ(p->log[i].time, 90u);
            saw = true;
        }
    EXPECT_TRUE(saw);
    ASSERT_FALSE(p->samples.empty());
    EXPECT_EQ(p->samples.back(), std::make_pair(95u, 0.75f));
    // Nothing was written between the sleep and the change.
    for (auto& s : p->samples) EXPECT_FALSE(s.first >= 48 && s.first < 90) << s.first;
}

TEST(UgBase, OpenAnnouncesInitialStatesAndValues) {
    Rig rig(16);
    auto* a = rig.root->add(new RecordingProbe(), 3);
    auto* b = rig.root->add(new RecordingProbe(), 2);
    a->level_ = 0.0f;
    b->level_ = 0.0f;
    // Float output: a's Out is audio; use a float variable through a UParameter.
    rig.root->get_io_module();
    b->level()->set_value_from_text("2.5");
    ug_base::connect_plugs(a->out(), b->in());
    rig.open();
    EXPECT_EQ(b->level_, 2.5f);  // copied at open
    EXPECT_EQ(count_events(*b, UET_STAT_CHANGE), 2);
    rig.master.run_sub_blocks(16);
    int one_offs = 0;
    for (const Entry& e : b->log) one_offs += e.kind == 'S' && e.offset == ST_ONE_OFF ? 1 : 0;
    EXPECT_EQ(one_offs, 2);
    EXPECT_TRUE(b->has_flag(UGF_OPEN));
}

TEST(UgBase, SuspendAndResume) {
    Rig rig(16);
    auto* p = rig.root->add(new RecordingProbe(), 1);
    rig.open();
    p->set_flag(UGF_NEVER_SUSPEND);
    p->suspend();
    EXPECT_FALSE(p->has_flag(UGF_SUSPENDED));
    EXPECT_TRUE(in_active_list(rig.master, p));

    p->clear_flag(UGF_NEVER_SUSPEND);
    p->suspend();
    EXPECT_TRUE(p->has_flag(UGF_SUSPENDED));
    EXPECT_FALSE(in_active_list(rig.master, p));
    p->resume();
    EXPECT_FALSE(p->has_flag(UGF_SUSPENDED));
    EXPECT_TRUE(in_active_list(rig.master, p));

    // Sleeping and suspended without events: stays asleep after resume.
    p->sleep();
    p->suspend();
    p->resume();
    EXPECT_TRUE(p->is_sleeping());
    EXPECT_FALSE(in_active_list(rig.master, p));
    // With an event queued while suspended it wakes at resume.
    p->suspend();
    p->queue_event(new ug_event(1, 100), true);
    EXPECT_TRUE(p->is_sleeping());
    p->resume();
    EXPECT_FALSE(p->is_sleeping());
    EXPECT_TRUE(in_active_list(rig.master, p));
}

TEST(UgBase, VoiceIndexPropagation) {
    Rig rig(16);
    auto* a = rig.root->add(new RecordingProbe(), 4);
    auto* b = rig.root->add(new RecordingProbe(), 4);
    auto* m = rig.root->add(new RecordingProbe(), 3);
    auto* stop = rig.root->add(new RecordingProbe(), 2);
    auto* after = rig.root->add(new RecordingProbe(), 1);
    ug_base::connect_plugs(a->out(), m->in());
    ug_base::connect_plugs(b->out(), m->level());  // audio out into a float input: no value copy
    ug_base::connect_plugs(m->out(), stop->in());
    ug_base::connect_plugs(stop->out(), after->in());
    stop->set_flag(UGF_VOICE_STOP);
    a->propagate_voice_down(1);
    b->propagate_voice_down(2);
    EXPECT_EQ(a->voice_index(), 1);
    EXPECT_EQ(b->voice_index(), 2);
    EXPECT_EQ(m->voice_index(), 0);  // two voices meet
    EXPECT_EQ(stop->voice_index(), -1);
    EXPECT_EQ(after->voice_index(), -1);
}

TEST(UgBase, VoiceMarking) {
    Rig rig(16);
    auto* note = rig.root->add(new RecordingProbe(), 5);
    auto* shared_src = rig.root->add(new RecordingProbe(), 5);
    auto* dep = rig.root->add(new RecordingProbe(), 4);
    auto* sink = rig.root->add(new RecordingProbe(), 1);
    ug_base::connect_plugs(note->out(), dep->in());
    ug_base::connect_plugs(shared_src->out(), dep->level());
    ug_base::connect_plugs(dep->out(), sink->in());
    note->mark_voice_downstream();
    EXPECT_TRUE(dep->has_flag(UGF_MARK_DOWNSTREAM));
    EXPECT_TRUE(sink->has_flag(UGF_MARK_DOWNSTREAM));
    EXPECT_FALSE(shared_src->has_flag(UGF_MARK_DOWNSTREAM));
    EXPECT_TRUE(dep->in()->flags & PF_VOICE_REACHED);
    EXPECT_TRUE(dep->voice_signal_test());
    EXPECT_FALSE(note->voice_signal_test());
    dep->mark_voice_upstream();
    EXPECT_TRUE(dep->has_flag(UGF_MARK_UPSTREAM));
    EXPECT_TRUE(note->has_flag(UGF_MARK_UPSTREAM));
    EXPECT_FALSE(shared_src->has_flag(UGF_MARK_UPSTREAM));  // not downstream of the note
    EXPECT_FALSE(sink->has_flag(UGF_MARK_UPSTREAM));
}

TEST(UgBase, ReportErrorAndTitles) {
    Rig rig(16);
    auto* p = rig.root->add(new RecordingProbe(), 1);
    p->report_error("file missing");
    EXPECT_EQ(rig.app.messages.back(), "bench::RecordingProbe : file missing");
    p->set_document(reinterpret_cast<CUG*>(p));  // any non-null link
    p->set_title("Osc 1");
    p->report_error("T");
    EXPECT_EQ(rig.app.messages.back(), "Osc 1 : T");
    p->request_gui_update();
    ASSERT_EQ(rig.app.gui_updates.size(), 1u);
    EXPECT_EQ(rig.app.gui_updates[0], reinterpret_cast<CUG*>(p));
    p->set_document(nullptr);
    ug_base plain;
    plain.set_master(&rig.master);
    plain.report_error("x");
    EXPECT_EQ(rig.app.messages.back(), "ug_base : x");
}

TEST(UgBase, PinsByIndexAndName) {
    Rig rig(16);
    auto* p = rig.root->add(new RecordingProbe(), 1);
    EXPECT_EQ(p->plug_count(), 4);
    EXPECT_EQ(p->find_plug_by_name("Level"), p->get_plug(2));
    EXPECT_EQ(p->find_plug_by_name("Nope"), nullptr);
    EXPECT_EQ(p->get_plug(3)->get_index(), 3);
    EXPECT_THROW(p->get_plug(4), engine_invalid_argument);
    EXPECT_THROW(p->get_plug(-1), engine_invalid_argument);
    UPlug stray(p, DR_IN, DT_FLOAT);
    EXPECT_THROW(stray.get_index(), engine_invalid_argument);
    EXPECT_EQ(p->audio_input_count(), 1);
    EXPECT_EQ(p->audio_output_count(), 1);
}

TEST(UgBase, CloneLinksPinsAndConnections) {
    Rig rig(16);
    auto* shared_src = rig.root->add(new ScriptedSource(), 4);
    auto* proto = rig.root->add(new RecordingProbe(), 3);
    auto* shared_sink = rig.root->add(new RecordingProbe(), 1);
    auto* voice_sink = rig.root->add(new RecordingProbe(), 2);
    ug_base::connect_plugs(shared_src->out(), proto->in());
    ug_base::connect_plugs(proto->out(), voice_sink->in());
    ug_base::connect_plugs(voice_sink->out(), shared_sink->in());
    proto->append_plug(new UPlug(proto, DR_OUT, DT_FLOAT));  // a pin beyond the declared ones
    proto->set_flag(UGF_PER_VOICE | UGF_OPEN | UGF_SUSPENDED);
    voice_sink->set_flag(UGF_PER_VOICE);

    ug_base* c1 = proto->clone();
    ug_base* c2 = proto->clone();
    ug_base* v1 = voice_sink->clone();
    rig.root->add(c1, proto->sort_order());
    rig.root->add(c2, proto->sort_order());
    rig.root->add(v1, voice_sink->sort_order());
    EXPECT_EQ(proto->next_clone(), c2);
    EXPECT_EQ(c2->next_clone(), c1);
    EXPECT_EQ(c1->next_clone(), nullptr);
    EXPECT_EQ(c1->get_original(), proto);
    EXPECT_EQ(proto->get_original(), proto);
    EXPECT_EQ(c1->get_flags(), (proto->get_flags() & ~(UGF_OPEN | UGF_SUSPENDED)) | UGF_CLONE);
    EXPECT_EQ(c1->plug_count(), 5);
    EXPECT_EQ(c1->sort_order(), 3);
    EXPECT_EQ(dynamic_cast<RecordingProbe*>(c1) != nullptr, true);

    ug_clone_map voice1{{proto, c1}, {voice_sink, v1}};
    c1->rebuild_clone_connections(proto, voice1);
    v1->rebuild_clone_connections(voice_sink, voice1);
    // Shared source feeds both prototype and clone; the clone feeds its own
    // voice's sink; both voice sinks meet in a hidden adder at the shared sink.
    EXPECT_EQ(shared_src->out()->connections.size(), 2u);
    ASSERT_EQ(c1->get_plug(1)->connections.size(), 1u);
    EXPECT_EQ(c1->get_plug(1)->connections[0]->to->owner, v1);
    ASSERT_EQ(rig.root->adders.size(), 1u);
    EXPECT_EQ(rig.root->adders[0]->inputs_.count(), 2);
}

TEST(UgBase, FirstDownstreamWithDocumentAndProgramChanges) {
    Rig rig(16);
    auto* a = rig.root->add(new RecordingProbe(), 3);
    auto* hidden = rig.root->add(new RecordingProbe(), 2);
    auto* named = rig.root->add(new RecordingProbe(), 1);
    ug_base::connect_plugs(a->out(), hidden->in());
    ug_base::connect_plugs(hidden->out(), named->in());
    EXPECT_EQ(a->first_downstream_with_document(), nullptr);
    named->set_document(reinterpret_cast<CUG*>(named));
    EXPECT_EQ(a->first_downstream_with_document(), named);
    named->set_document(nullptr);

    rig.open();
    rig.master.run_sub_blocks(16);
    a->log.clear();
    a->queue_program_change(20, 5);
    EXPECT_EQ(count_events(*a, UET_PROG_CHANGE), 1);
    rig.master.run_sub_blocks(16);
    EXPECT_EQ(to_text(a->log), "R16:0+4 E20:t6/5 R20:4+12 ");
}

TEST(UgBase, RerouteMovesConnectionsToTheRedirect) {
    Rig rig(16);
    auto* inner = rig.root->add(new ScriptedSource(), 4);
    auto* boundary_in = rig.root->add(new RecordingProbe(), 3);   // stands in for a container pin
    auto* boundary_out = rig.root->add(new RecordingProbe(), 3);
    auto* outside1 = rig.root->add(new RecordingProbe(), 1);
    auto* outside2 = rig.root->add(new RecordingProbe(), 1);
    ug_base::connect_plugs(boundary_out->out(), outside1->in());
    ug_base::connect_plugs(boundary_out->out(), outside2->in());
    boundary_out->out()->redirect = inner->out();
    boundary_out->out()->reroute_connections();
    EXPECT_TRUE(boundary_out->out()->connections.empty());
    EXPECT_EQ(inner->out()->connections.size(), 2u);
    EXPECT_EQ(outside1->in()->get_sample_block(), inner->out()->get_sample_block());
    // An input side: its source moves to the redirect.
    auto* src = rig.root->add(new ScriptedSource(), 5);
    ug_base::connect_plugs(src->out(), boundary_in->in());
    auto* target = rig.root->add(new RecordingProbe(), 2);
    boundary_in->in()->redirect = target->in();
    boundary_in->in()->reroute_connections();
    EXPECT_FALSE(boundary_in->in()->is_connected());
    ASSERT_EQ(target->in()->connections.size(), 1u);
    EXPECT_EQ(target->in()->connections[0]->from, src->out());
}

TEST(CpuFeatures, SseOnEveryTargetOfThisBuild) {
#if defined(__i386__) || defined(__x86_64__)
    EXPECT_TRUE(cpu_has_sse());
#endif
}

}  // namespace ug_base_test
