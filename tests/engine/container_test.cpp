// Polyphonic containers: voice allocation and release, the build passes
// (joining, per-voice marking, voice combiners and monitors, sort order with
// feedback detection, cloning), and the summing modules.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <typeinfo>

#include "alloc_counter.h"
#include "engine/kv_exception.h"
#include "engine/stream_state.h"
#include "engine/ug_adder.h"
#include "engine/ug_adder_midi.h"
#include "engine/ug_container.h"
#include "engine/ug_control.h"
#include "engine/ug_voice_monitor.h"
#include "engine/uplug.h"
#include "engine/voice.h"
#include "test_bench.h"
#include "voice_units.h"

namespace container_test {

using namespace bench;
using namespace voices;

namespace {

// A bench whose root is a real polyphonic container. Tests add units, wire them, call build() and,
// if sound is needed, open(). The members are destroyed in reverse order, so the container goes
// before the master it points to, and the master before the application.
struct PolyRig {
    explicit PolyRig(int block = 16) : master(&app, 44100.0f, block) { root.set_master(&master); }
    template <class T>
    T* add(T* u, ug_container* box = nullptr) {
        // The unit gets its master and its pins before a container takes it. Pins appended by hand
        // after this call are not in the audio pin count, so such a test has to count again.
        u->set_master(&master);
        u->setup_from_declaration();
        u->count_audio_pins();
        (box ? box : &root)->add_unit_generator(u);
        return u;
    }
    // The order matters: wires are joined first, then the units are sorted, and the voices are
    // cloned last, from units that are already wired and ordered. A wiring loop makes this throw a
    // KvException.
    void build() {
        root.finish_build();
        root.order_pass();
        root.clone_voices();
    }
    // Kept apart from build() so that a test can inspect the finished structure, or a failed
    // build, without running any audio.
    void open() {
        master.open(&root);
        master.set_running(true);
    }
    TestApplication app;
    KvAudioMaster master;
    ug_container root;
};

// Note source -> per-voice oscillator -> shared filter (voice-neutral input)
// -> shared sink.
struct SynthPatch : PolyRig {
    // The polyphony is set before build(), because cloning makes one copy of the per-voice chain
    // for each voice. With silent_hold the note source keeps its outputs silent while a note is
    // held.
    explicit SynthPatch(int16_t polyphony = 6, bool silent_hold = false) {
        root.set_polyphony(polyphony);
        ns = add(new TestNoteSource(&log, true, silent_hold));
        // The flag tells whether the input is voice-neutral. With false the unit becomes per-voice
        // when fed from a voice; with true, as for the filter and the sink, it stays shared.
        osc = add(new TestPass(false));
        filter = add(new TestPass(true));
        sink = add(new TestPass(true));
        ug_base::connect_plugs(ns->get_plug(0), osc->in());
        ug_base::connect_plugs(osc->out(), filter->in());
        ug_base::connect_plugs(filter->out(), sink->in());
        build();
    }
    std::vector<NoteRecord> log;
    TestNoteSource* ns;
    TestPass* osc;
    TestPass* filter;
    TestPass* sink;
};

// Compares the exact type, so a class derived from ug_adder is not counted. The Voice Combiner
// test needs this, since it expects 0 with a combiner in the container.
int count_float_adders(ug_container& c) {
    int n = 0;
    for (int v = 0; v < c.voice_count(); ++v)
        for (ug_base* u : c.voice(v)->ugs)
            if (typeid(*u) == typeid(ug_adder)) ++n;
    return n;
}

// The walk visits u itself along with its clones, hence the 1 taken off: six voices give six
// visits and 5 clones, a shared unit gives one visit and 0.
int clone_count(ug_base* u) {
    int n = 0;
    for (it_ug_clones it(u); !it.IsDone(); it.Next()) ++n;
    return n - 1;
}

}  // namespace

// The per-voice chain is cloned for every voice; the module behind a
// voice-neutral input stays shared and takes the sum of the voices through
// exactly one "Float Adder".
TEST(ContainerBuild, PerVoiceChainIsClonedAndTheSharedFilterSitsBehindOneAdder) {
    SynthPatch p;
    ASSERT_EQ(p.root.voice_count(), 6);
    EXPECT_TRUE(p.osc->has_flag(UGF_PER_VOICE));
    EXPECT_FALSE(p.filter->has_flag(UGF_PER_VOICE));
    EXPECT_FALSE(p.sink->has_flag(UGF_PER_VOICE));
    EXPECT_EQ(clone_count(p.osc), 5);
    EXPECT_EQ(clone_count(p.ns), 5);
    EXPECT_EQ(clone_count(p.filter), 0);
    EXPECT_EQ(count_float_adders(p.root), 1);

    // The six oscillators do not reach the filter one by one: it has a single connection, and the
    // unit at the other end must be the adder.
    ASSERT_EQ(p.filter->in()->connections.size(), 1u);
    auto* adder = dynamic_cast<ug_adder*>(p.filter->in()->connections.front()->from->owner);
    ASSERT_TRUE(adder);
    EXPECT_TRUE(adder->has_flag(UGF_VOICE_STOP));
    EXPECT_EQ(adder->inputs().inputs.size(), 6u) << "one entry per voice";
    for (int v = 0; v < 6; ++v) {
        Voice* voice = p.root.voice(v);
        ASSERT_TRUE(voice->monitor) << v;
        EXPECT_EQ(voice->monitor->voice(), voice);
        EXPECT_EQ(voice->monitor->inputs().inputs.size(), 1u) << "each output feeds its monitor once";
        EXPECT_TRUE(voice->note_source);
    }
    // Upstream before downstream: the note source runs first, the sink last.
    EXPECT_GT(p.ns->sort_order(), p.osc->sort_order());
    EXPECT_GT(p.osc->sort_order(), adder->sort_order());
    EXPECT_GT(adder->sort_order(), p.filter->sort_order());
    EXPECT_GT(p.filter->sort_order(), p.sink->sort_order());
    EXPECT_GE(p.ns->sort_order(), 200) << "note sources run 200 orders earlier";

    // Two voices sound: the shared filter hears their sum.
    p.open();
    p.root.allocate_voice(0, 0, 60, 100);
    p.root.allocate_voice(0, 0, 64, 100);
    // After these 64 samples the filter must show 2.0, which is 1.0 from each of the two held
    // voices and nothing from the four idle ones.
    for (int i = 0; i < 4; ++i) p.master.run_sub_blocks(16);
    EXPECT_FLOAT_EQ(p.filter->out_[3], 2.0f);
}

// A voice is released: once its outputs are silent for one sub-block (and
// its note off lies 30 samples back) its monitor has it suspended. A held
// voice whose outputs are silent is never suspended.
TEST(ContainerBuild, VoiceMonitorSuspendsAReleasedVoiceOnlyAfterItsSilence) {
    SynthPatch p;
    p.open();
    p.master.run_sub_blocks(16);
    // The note is stamped 16, the first sample after the block just run. Voice 0 is the first
    // choice while no voice has been used.
    ASSERT_EQ(p.root.allocate_voice(16, 0, 60, 100), 0);
    for (int i = 0; i < 4; ++i) p.master.run_sub_blocks(16);
    Voice* v = p.root.voice(0);
    ASSERT_FALSE(v->suspended);
    ASSERT_EQ(p.root.note_off(p.master.master_clock(), 0, 60, 0), 0);
    // Only 16 samples have passed since the note off, fewer than the 30 required, so the voice
    // must still run.
    p.master.run_sub_blocks(16);
    EXPECT_FALSE(v->suspended) << "the silence countdown has not run out";
    // Another 96 samples go far beyond both limits, the 30 samples since the note off and the one
    // silent sub-block.
    for (int i = 0; i < 6; ++i) p.master.run_sub_blocks(16);
    EXPECT_TRUE(v->suspended);
    // note_off_time tells a voice's state: INT_MAX while a note is held, the time of the note off
    // once released, and 0 after the monitor has had it suspended.
    EXPECT_EQ(v->note_off_time, 0u);
    EXPECT_TRUE(p.osc->has_flag(UGF_SUSPENDED));
    EXPECT_FALSE(p.ns->has_flag(UGF_SUSPENDED)) << "the note source stays with its voice";
    // The monitor stops running with the voice it watched, so it cannot be what wakes that voice
    // again; a new note does that.
    EXPECT_FALSE(in_active_list(p.master, v->monitor));
    // A note given to it resumes it.
    p.root.allocate_voice(p.master.master_clock(), 0, 62, 100, 0);
    EXPECT_FALSE(v->suspended);
    EXPECT_FALSE(p.osc->has_flag(UGF_SUSPENDED));

    SynthPatch quiet(6, true);
    quiet.open();
    quiet.root.allocate_voice(0, 0, 60, 100);
    // 320 samples of silence, more than enough to suspend a released voice.
    for (int i = 0; i < 20; ++i) quiet.master.run_sub_blocks(16);
    EXPECT_FALSE(quiet.root.voice(0)->suspended) << "held";
    // An activity of 0 shows that the monitor did find the outputs silent, so it is the held note
    // alone that keeps the voice running.
    EXPECT_EQ(quiet.root.voice(0)->monitor->activity(), 0);
}

// Voice allocation at polyphony 6.
TEST(ContainerVoices, AllocationStealingAndRelease) {
    SynthPatch p;
    p.open();
    ug_container& c = p.root;
    struct Step {
        uint32_t time;
        int note;
        int expected;
    };
    // Voice 0 first, then from the highest index down (ties: higher index).
    const Step held[] = {{10, 60, 0}, {20, 61, 5}, {30, 62, 4}, {40, 63, 3}, {50, 64, 2}, {60, 65, 1}};
    // All six voices get a note with a different start time, so the next request has to steal, and
    // the choice of the oldest is unambiguous.
    for (const Step& s : held) EXPECT_EQ(c.allocate_voice(s.time, 0, s.note, 100), s.expected) << s.note;
    // The seventh held note steals the oldest note on.
    EXPECT_EQ(c.allocate_voice(70, 0, 66, 100), 0);
    // Voice 0 had the earliest note on, time 10, and now carries the new note.
    EXPECT_EQ(c.voice(0)->note, 66);
    // A released voice is preferred to stealing.
    EXPECT_EQ(c.note_off(80, 0, 62, 0), 4);
    EXPECT_EQ(c.note_off(81, 0, 62, 0), -1) << "no longer held";
    // Voice 4 is the only released voice. By age alone voice 5 would be taken, as its note on at
    // 20 is now the oldest.
    EXPECT_EQ(c.allocate_voice(90, 0, 67, 100), 4);
    // Two released at the same time: the higher index.
    EXPECT_EQ(c.note_off(100, 0, 63, 0), 3);
    EXPECT_EQ(c.note_off(100, 0, 64, 0), 2);
    // Voices 3 and 2 were both released at 100, and the tie goes to 3. Voice 2 stays released for
    // the step below.
    EXPECT_EQ(c.allocate_voice(110, 0, 68, 100), 3);
    // A retriggered released note: its voice gets a fast release (64) first.
    EXPECT_EQ(c.note_off(120, 0, 61, 0), 5);
    EXPECT_EQ(count_events(*c.voice(5)->note_source, UET_FAST_RELEASE), 0);
    // Voice 2 (released at 100) and voice 5 (released at 120) are both available, and 2 is taken.
    // Voice 5 is still sounding the same note 61, so it is the one that gets the fast release.
    EXPECT_EQ(c.allocate_voice(130, 0, 61, 90), 2) << "the voice released earliest";
    ASSERT_EQ(count_events(*c.voice(5)->note_source, UET_FAST_RELEASE), 1);
    // Reads the pending events in place, without taking them off the queue; no audio block has
    // run, so they are all still there.
    for (ug_event* e = c.voice(5)->note_source->first_event(); e; e = e->next)
        if (e->event_type == UET_FAST_RELEASE) {
            EXPECT_EQ(payload_velocity(*e), 64);
            EXPECT_EQ(e->parm2, 61);
        }
    EXPECT_TRUE(c.voice(5)->fast_release_sent);
    // A note off below 0 reaches every voice.
    EXPECT_EQ(c.note_off(140, 0, -1, 0), 0);
    // Voices released earlier are included: voice 5 had its note off at 120 and now shows 140 like
    // the held ones.
    for (int v = 0; v < 6; ++v) EXPECT_EQ(c.voice(v)->note_off_time, 140u) << v;
}

TEST(ContainerVoices, SustainHoldsAndReleaseSustainedLetsGo) {
    SynthPatch p;
    p.open();
    ug_container& c = p.root;
    const int v = c.allocate_voice(10, 2, 50, 100);
    // Time 20, channel 2, note 50: the same channel and note as the voice allocated above, which
    // is how the voice is found.
    c.sustain_note(20, 2, 50);
    EXPECT_TRUE(c.voice(v)->sustained);
    EXPECT_EQ(c.note_off(30, 2, 50, 0), -1) << "a sustained voice is not found";
    // The note off at 30 left no trace: the voice still counts as held, with INT_MAX as its note
    // off time.
    EXPECT_EQ(c.voice(v)->note_off_time, static_cast<uint32_t>(INT_MAX));
    c.release_sustained(40, 3);
    EXPECT_TRUE(c.voice(v)->sustained) << "another channel";
    // Counted just before the release, so the check below sees only the note off that
    // release_sustained itself sends, stamped 40.
    const int before = count_events(*c.voice(v)->note_source, UET_NOTE_OFF);
    c.release_sustained(40, 2);
    EXPECT_FALSE(c.voice(v)->sustained);
    EXPECT_EQ(c.voice(v)->note_off_time, 40u);
    // Exactly one more: the note off that the pedal had held back reaches the note source once.
    EXPECT_EQ(count_events(*c.voice(v)->note_source, UET_NOTE_OFF), before + 1);
}

// Note 0 is a note: a held note 0 on voice 0 is not taken by the next note.
TEST(ContainerVoices, HeldNoteZeroKeepsItsVoice) {
    SynthPatch p;
    p.open();
    EXPECT_EQ(p.root.allocate_voice(10, 0, 0, 100), 0);
    // Voice 0 is passed over because it is held, whatever its note number. A test for a nonzero
    // note would take it for free and return 0 here.
    EXPECT_EQ(p.root.allocate_voice(20, 0, 5, 100), 5);
    EXPECT_TRUE(p.root.voice(0)->is_held());
    EXPECT_EQ(p.root.voice(0)->note, 0);
    // Cleared by its note source, voice 0 is free again.
    p.root.clear_voice_note(p.root.voice(0)->note_source);
    // Voices 1 to 4 have never been used either, but voice 0 comes first among free voices.
    EXPECT_EQ(p.root.allocate_voice(30, 0, 7, 100), 0);
}

TEST(ContainerVoices, AllocationAllocatesNoMemoryOnceVoicesExist) {
    SynthPatch p;
    p.open();
    // One block runs before the count starts, so memory taken when the engine first runs is not
    // charged to the voice calls.
    p.master.run_sub_blocks(16);
    alloc_counter::Scope count;
    uint32_t t = 16;
    for (int round = 0; round < 4; ++round) {
        // Eight notes on six voices, so each round takes the stealing path too: in the first, 46
        // and 47 take the voices of 40 and 41. The note offs for those two then find no held
        // voice, which must not allocate either.
        for (int n = 0; n < 8; ++n) p.root.allocate_voice(t++, 0, 40 + n, 100);
        for (int n = 0; n < 8; ++n) p.root.note_off(t++, 0, 40 + n, 0);
        // Releases whatever is left, so the next round starts from released voices. No block runs
        // inside the loop, so the events of all 68 calls are posted without being consumed.
        p.root.note_off(t++, 0, -1, 0);
    }
    // Reading the count also stops it; the destructor's second stop is then of no consequence.
    EXPECT_EQ(count.allocations(), 0);
}

// Build errors.
TEST(ContainerBuild, SelfWireAndLoopRaiseCodeOne) {
    {
        PolyRig r;
        auto* a = r.add(new TestPass());
        ug_base::connect_plugs(a->out(), a->in());
        try {
            r.build();
            FAIL() << "no error";
        } catch (const KvException& e) {
            EXPECT_EQ(e.code, 1);
            // With a unit wired to itself, both ends named by the error are the same unit.
            EXPECT_EQ(e.ug1, a);
            EXPECT_EQ(e.ug2, a);
        }
    }
    {
        PolyRig r;
        auto* a = r.add(new TestPass());
        auto* b = r.add(new TestPass());
        ug_base::connect_plugs(a->out(), b->in());
        ug_base::connect_plugs(b->out(), a->in());
        try {
            r.build();
            FAIL() << "no error";
        } catch (const KvException& e) {
            EXPECT_EQ(e.code, 1);
            // Either unit may be named first. The test does not depend on where in the loop the
            // sort pass begins.
            EXPECT_TRUE((e.ug1 == a && e.ug2 == b) || (e.ug1 == b && e.ug2 == a));
        }
    }
}

// A unit ordered upstream with two ordered sources below its order: every
// source is examined and the error names the last one. "Sum" feeds "Back 1"
// and "Back 2", which both feed it back; "Back 1" is ordered first (the
// start of the pass), "Back 2" next, "Sum" then finds both below it.
TEST(ContainerBuild, FeedbackNamesTheLastOrderedSourceExamined) {
    // The wiring order is swapped while the units are added in the same order. The unit named must
    // follow the wires: "Back 2" in the first run, "Back 1" in the second.
    for (bool swapped : {false, true}) {
        SCOPED_TRACE(swapped ? "Back 2 wired first" : "Back 1 wired first");
        PolyRig r;
        auto* sum = r.add(new TestAdder());
        auto* back1 = r.add(new TestPass());
        auto* back2 = r.add(new TestPass());
        ug_base::connect_plugs(sum->get_plug(0), back1->in());
        ug_base::connect_plugs(sum->get_plug(0), back2->in());
        TestPass* first = swapped ? back2 : back1;
        TestPass* second = swapped ? back1 : back2;
        // On the adder plug 0 is the output and plug 1 the input. Both back wires end on plug 1,
        // and their order there decides which source is examined last.
        ug_base::connect_plugs(first->out(), sum->get_plug(1));
        ug_base::connect_plugs(second->out(), sum->get_plug(1));
        try {
            r.build();
            FAIL() << "no error";
        } catch (const KvException& e) {
            EXPECT_EQ(e.code, 1);
            EXPECT_EQ(e.ug1, sum);
            EXPECT_EQ(e.ug2, second);
            // An order of 0 or more means the sort pass reached the unit. Both must have one, so
            // the error is not raised before the second source is looked at.
            EXPECT_GE(first->sort_order(), 0) << "both sources were ordered";
            EXPECT_GE(second->sort_order(), 0);
        }
    }
}

TEST(ContainerBuild, SeveralNoteSourcesInOneVoiceFailTheBuild) {
    PolyRig r;
    r.add(new TestNoteSource());
    try {
        // Adding alone raises the error; no wire and no build() is needed.
        r.add(new TestNoteSource());
        FAIL() << "no error";
    } catch (const KvException& e) {
        EXPECT_EQ(e.code, 2);
        // The whole text is compared here, so any change of wording has to be made in this test as
        // well. The document test matches only its last sentence.
        EXPECT_EQ(e.message,
                  "You have several 'MidiToCv', 'Soundfont Player', or 'Drum Trigger' modules together. Put each in "
                  "it's own container.");
    }
    EXPECT_EQ(r.root.voice(0)->ugs.size(), 2u) << "the container still owns both";
    EXPECT_FALSE(r.master.queue_refused()) << "the message ring stays open";
}

// A "Voice Combiner" sums the voices itself and stops the marking: what it
// feeds stays shared although its input is voice-dependent.
TEST(ContainerBuild, VoiceCombinerStopsMarking) {
    PolyRig r;
    r.root.set_polyphony(4);
    auto* ns = r.add(new TestNoteSource());
    auto* osc = r.add(new TestPass(false));
    auto* comb = r.add(new ug_voice_combiner());
    // Its input is not voice-neutral, so it would become per-voice if the marking went past the
    // combiner. That makes it the probe of this test.
    auto* after = r.add(new TestPass(false));
    ug_base::connect_plugs(ns->get_plug(0), osc->in());
    ug_base::connect_plugs(osc->out(), comb->get_plug(1));
    ug_base::connect_plugs(comb->get_plug(0), after->in());
    r.build();
    EXPECT_TRUE(osc->has_flag(UGF_PER_VOICE));
    EXPECT_FALSE(comb->has_flag(UGF_PER_VOICE));
    EXPECT_FALSE(comb->has_flag(UGF_MARK_DOWNSTREAM));
    EXPECT_FALSE(after->has_flag(UGF_PER_VOICE));
    // The combiner already takes one input from each of the 4 voices, so the build has no reason
    // to insert a hidden adder.
    EXPECT_EQ(count_float_adders(r.root), 0);
    EXPECT_EQ(comb->inputs().inputs.size(), 4u);
}

// Joining through container pins: no module between the two sides.
TEST(ContainerBuild, FinishBuildJoinsWiresThroughContainerPins) {
    PolyRig r;
    auto* src = r.add(new TestPass());
    auto* box = r.add(new ug_container());
    auto* io = r.add(new ug_base(), box);
    io->set_flag(UGF_CONTAINER_IO);
    auto* inner = r.add(new TestPass(), box);
    auto* sink = r.add(new TestPass());
    // Outside in -> container pin -> IO pin -> inner -> IO pin -> container pin -> sink.
    auto* box_in = new UPlug(box, DR_IN, DT_FSAMPLE);
    auto* box_out = new UPlug(box, DR_OUT, DT_FSAMPLE);
    auto* io_out = new UPlug(io, DR_OUT, DT_FSAMPLE);
    auto* io_in = new UPlug(io, DR_IN, DT_FSAMPLE);
    for (UPlug* p : {box_in, box_out}) box->append_plug(p);
    for (UPlug* p : {io_out, io_in}) io->append_plug(p);
    // add() counted the audio pins before these four were appended, so both units are counted
    // again.
    box->count_audio_pins();
    io->count_audio_pins();
    // Partners are set on both sides, so the joining can cross the wall from either pin.
    box_in->partner = io_out;
    io_out->partner = box_in;
    box_out->partner = io_in;
    io_in->partner = box_out;
    ug_base::connect_plugs(src->out(), box_in);
    ug_base::connect_plugs(io_out, inner->in());
    ug_base::connect_plugs(inner->out(), io_in);
    ug_base::connect_plugs(box_out, sink->in());
    r.build();
    ASSERT_EQ(inner->in()->connections.size(), 1u);
    EXPECT_EQ(inner->in()->connections.front()->from, src->out());
    ASSERT_EQ(sink->in()->connections.size(), 1u);
    EXPECT_EQ(sink->in()->connections.front()->from, inner->out());
    // The container pin has lost its wire, as the connector now runs straight from src to inner.
    EXPECT_FALSE(box_in->is_connected());
    // The inner unit belongs to the nested container, yet it is ordered against the units outside
    // it, since the joined wires cross the wall.
    EXPECT_GT(src->sort_order(), inner->sort_order());
    EXPECT_GT(inner->sort_order(), sink->sort_order());
}

// ---- summing modules --------------------------------------------------------------------

TEST(Adder, StaticInputsSumToAConstantAndSleep) {
    Rig rig(16);
    auto* a = rig.root->add(new ScriptedSource({{0, 0.1f, ST_ONE_OFF}}), 5);
    auto* b = rig.root->add(new ScriptedSource({{0, 0.2f, ST_ONE_OFF}}), 5);
    auto* c = rig.root->add(new ScriptedSource({{0, 0.3f, ST_ONE_OFF}}), 5);
    auto* sum = rig.root->add(new ug_adder(), 3);
    for (ScriptedSource* s : {a, b, c}) ug_base::connect_plugs(s->out(), sum->get_plug(1));
    rig.open();
    for (int i = 0; i < 4; ++i) rig.master.run_sub_blocks(16);
    // EXPECT_FLOAT_EQ tolerates a few units in the last place, so this does not fix the order of
    // the additions. StreamsSumInOrderForEverySample does that with exact comparisons.
    EXPECT_FLOAT_EQ(sum->get_plug(0)->get_sample_block()->get(5), 0.3f + 0.2f + 0.1f);
    // Three fixed inputs leave nothing to compute once the output block is filled, so the adder
    // sleeps and reports its output as stopped.
    EXPECT_TRUE(sum->is_sleeping());
    EXPECT_EQ(sum->get_plug(0)->state, ST_STOP);
}

TEST(Adder, OneStreamPlusStaticsThatCancelIsTheStream) {
    Rig rig(16);
    auto* s = rig.root->add(new ScriptedSource({{0, 0.25f, ST_RUN, 0.125f}}), 5);
    auto* p = rig.root->add(new ScriptedSource({{0, 0.5f, ST_ONE_OFF}}), 5);
    auto* m = rig.root->add(new ScriptedSource({{0, -0.5f, ST_ONE_OFF}}), 5);
    auto* sum = rig.root->add(new ug_adder(), 3);
    for (ScriptedSource* x : {s, p, m}) ug_base::connect_plugs(x->out(), sum->get_plug(1));
    rig.open();
    rig.master.run_sub_blocks(16);
    rig.master.run_sub_blocks(16);
    // 0.5 and -0.5 cancel exactly in floating point, so the constant is 0 and the routine without
    // a constant is chosen. The output must then equal the stream bit for bit.
    EXPECT_EQ(sum->get_block_routine(), static_cast<ug_base::block_routine>(&ug_adder::sum));
    for (int i = 0; i < 16; ++i) EXPECT_EQ(sum->get_plug(0)->get_sample_block()->get(i), s->out()->get_sample_block()->get(i));
    // Removing one wire removes exactly its entry.
    ASSERT_EQ(sum->inputs().inputs.size(), 3u);
    connector* middle = nullptr;
    for (connector* k : sum->get_plug(1)->connections)
        if (k->from == p->out()) middle = k;
    ASSERT_TRUE(middle);
    // Disconnecting removes the adder's entry for this wire; the connector object itself is left
    // to the caller, who deletes it.
    middle->disconnect();
    delete middle;
    ASSERT_EQ(sum->inputs().inputs.size(), 2u);
    // The two entries that remain keep their order, stream first and the -0.5 source second.
    EXPECT_EQ(sum->inputs().inputs[0].block, s->out()->get_sample_block());
    EXPECT_EQ(sum->inputs().inputs[1].block, m->out()->get_sample_block());
}

TEST(Adder, AStreamThatStopsKeepsItsLastSampleInTheConstant) {
    Rig rig(16);
    // Ramps from 1.0 and turns into a fixed 3.0 at sample 20, which lies inside the second block
    // of 16, at offset 4.
    auto* s = rig.root->add(new ScriptedSource({{0, 1.0f, ST_RUN, 0.5f}, {20, 3.0f, ST_ONE_OFF}}), 5);
    auto* sum = rig.root->add(new ug_adder(), 3);
    ug_base::connect_plugs(s->out(), sum->get_plug(1));
    rig.open();
    // The third block runs entirely after the change, with the former stream counted as part of
    // the constant.
    for (int i = 0; i < 3; ++i) rig.master.run_sub_blocks(16);
    EXPECT_FLOAT_EQ(sum->constant(), 3.0f) << "the source's sample when it stopped";
}

// Every sample is the first streaming input's (after the constant) plus
// the others' in their order, rounded as one sum sample by sample: any
// number of streams, blocks that are no multiple of four.
TEST(Adder, StreamsSumInOrderForEverySample) {
    struct Case {
        int streams;
        bool constant;
        int block;
    };
    // The block lengths leave different remainders after groups of four: 13 leaves 1, 7 leaves 3,
    // 16 leaves none, and 3 never fills a group.
    const Case cases[] = {{1, false, 13}, {1, true, 13}, {2, false, 16}, {2, true, 7},  {3, false, 13},
                          {4, true, 13},  {5, false, 3}, {8, true, 16},  {9, false, 13}, {33, true, 13}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.streams << " streams, constant " << c.constant << ", block " << c.block);
        Rig rig(c.block);
        std::vector<ScriptedSource*> streams;
        for (int j = 0; j < c.streams; ++j) {
            // Each stream has its own start and slope, for example -3.1 and 0.013 for the first,
            // so a stream left out or added twice changes the result.
            const float start = 0.37f * static_cast<float>(j) - 3.1f;
            const float slope = 0.013f * static_cast<float>(j + 1);
            streams.push_back(rig.root->add(new ScriptedSource({{0, start, ST_RUN, slope}}), 5));
        }
        auto* fixed = c.constant ? rig.root->add(new ScriptedSource({{0, 0.3f, ST_ONE_OFF}}), 5) : nullptr;
        auto* sum = rig.root->add(new ug_adder(), 3);
        for (ScriptedSource* s : streams) ug_base::connect_plugs(s->out(), sum->get_plug(1));
        if (fixed) ug_base::connect_plugs(fixed->out(), sum->get_plug(1));
        rig.open();
        for (int round = 0; round < 3; ++round) {
            rig.master.run_sub_blocks(c.block);
            if (round == 0) continue;  // the constant reaches the adder in the first block
            // A nonzero constant selects the other routine, so both are covered by the table.
            const auto routine = c.constant ? static_cast<ug_base::block_routine>(&ug_adder::sum_with_constant)
                                            : static_cast<ug_base::block_routine>(&ug_adder::sum);
            EXPECT_EQ(sum->get_block_routine(), routine);
            for (int i = 0; i < c.block; ++i) {
                const auto at = [&](int j) {
                    return streams[static_cast<size_t>(j)]->out()->get_sample_block()->get(i);
                };
                // The sum begins with the stream connected last. For three streams without a
                // constant that is s2 + s0 + s1, and a constant is added to s2 before the others
                // follow.
                float want = at(c.streams - 1);
                if (c.constant) want = 0.3f + want;
                for (int j = 0; j + 1 < c.streams; ++j) want += at(j);
                // Compared exactly, because float addition depends on its order: the same streams
                // added in another order may differ in the last bit.
                ASSERT_EQ(sum->get_plug(0)->get_sample_block()->get(i), want) << "sample " << i << ", round " << round;
            }
        }
    }
}

TEST(MidiAdder, MergesInTimeOrder) {
    Rig rig(16);
    auto* merge = rig.root->add(new ug_adder_midi(), 3);
    midi_output a, b;
    UPlug pa(rig.root.get(), DR_OUT, DT_MIDI), pb(rig.root.get(), DR_OUT, DT_MIDI);
    // The plugs have no connectors. Each just points to its event buffer, and the merger is given
    // them directly, a as input 0 and b as input 1.
    pa.storage = &a;
    pb.storage = &b;
    merge->inputs().add_source(&pa);
    merge->inputs().add_source(&pb);
    a.push({5, 0, midi_word(0x90, 60, 100)});
    a.push({9, 0, midi_word(0x80, 60, 0)});
    b.push({5, 0, midi_word(0x90, 64, 100)});
    b.push({7, 0, midi_word(0x90, 67, 100)});
    midi_input reader(&merge->output());
    rig.open();
    // One block of 16 samples covers all four stamps, 5 to 9.
    rig.master.run_sub_blocks(16);
    std::vector<std::pair<uint32_t, int>> got;
    while (!reader.is_empty()) {
        MidiEvent e = reader.pop();
        got.emplace_back(e.time_stamp, e.data1());
    }
    // At stamp 5 b's note 64 comes before a's note 60, then b's 67 at 7 and a's note off for 60 at
    // 9.
    EXPECT_EQ(got, (std::vector<std::pair<uint32_t, int>>{{5, 64}, {5, 60}, {7, 67}, {9, 60}}))
        << "equal stamps: the higher input first";
}

namespace {

// A drum-style note source: each of its two gates gives what it feeds a
// fixed voice (1 and 2).
class TestDrum : public TestNoteSource {
public:
    TestDrum() : TestNoteSource(nullptr, false) {}
    ug_base* create() override { return new TestDrum(); }
    void declare_pins(InterfaceObjectArray& list) override {
        // The inherited pins come first, so "Gate" stays plug 0 and the new one becomes plug 1, as
        // assign_voices() expects.
        TestNoteSource::declare_pins(list);
        pin_list_add(list, InterfaceObject(nullptr, "Gate 2", DR_OUT, DT_FSAMPLE, "0", "", 0, ""));
    }
    // Gate 0 sends everything it feeds to voice 1 and gate 1 to voice 2, while voice 0 is left for
    // shared units. The value returned, 2, is the highest voice used, so the container ends up
    // with three voices.
    int32_t assign_voices() override {
        for (int g = 0; g < 2; ++g)
            for (connector* c : get_plug(g)->connections) c->to->owner->propagate_voice_down(g + 1);
        return 2;
    }
};

}  // namespace

TEST(ContainerBuild, DrumStyleNoteSourceGivesEachGroupItsVoice) {
    PolyRig r;
    auto* drum = r.add(new TestDrum());
    auto* kick = r.add(new TestPass(false));
    auto* snare = r.add(new TestPass(false));
    auto* mix = r.add(new TestPass(true));
    ug_base::connect_plugs(drum->get_plug(0), kick->in());
    ug_base::connect_plugs(drum->get_plug(1), snare->in());
    ug_base::connect_plugs(kick->out(), mix->in());
    ug_base::connect_plugs(snare->out(), mix->in());  // a second wire: a hidden adder
    r.build();
    // No polyphony was set: the three voices are voice 0 and the two that the drum source
    // assigned.
    ASSERT_EQ(r.root.voice_count(), 3);
    auto in_voice = [&](int v, ug_base* u) {
        const auto& ugs = r.root.voice(v)->ugs;
        return std::find(ugs.begin(), ugs.end(), u) != ugs.end();
    };
    EXPECT_TRUE(in_voice(1, kick));
    EXPECT_TRUE(in_voice(2, snare));
    // The mixer is fed from voices 1 and 2, but its voice-neutral input keeps it in voice 0.
    EXPECT_TRUE(in_voice(0, mix));
    EXPECT_TRUE(kick->has_flag(UGF_PER_VOICE));
    EXPECT_FALSE(mix->has_flag(UGF_PER_VOICE));
    EXPECT_EQ(r.root.voice(1)->note, 1) << "a drum voice's note is its index";
    EXPECT_EQ(r.root.voice(2)->note_source, drum);
    EXPECT_TRUE(r.root.voice(1)->monitor);
    EXPECT_TRUE(r.root.voice(2)->monitor);
    // Each drum voice has units of its own, so there is no common chain to copy.
    EXPECT_EQ(clone_count(kick), 0) << "nothing is cloned";
}

namespace {
// A control with its controller and NRPN numbers set directly, so that no document or MIDI
// learning is needed.
class TestKnob : public ug_control {
public:
    TestKnob(int16_t controller, int16_t nrpn) {
        controller_id_ = controller;
        nrpn_ = nrpn;
    }
};
}  // namespace

// Controllers reach the listed controls only while MIDI automation is on;
// a control on 99 (NRPN 5) only while the current NRPN number is 5.
TEST(ContainerVoices, MidiControllersFollowAutomationAndNrpn) {
    PolyRig r;
    auto* knob = r.add(new TestKnob(7, 0));
    auto* nrpn = r.add(new TestKnob(99, 5));
    r.root.add_midi_control(knob);
    r.root.add_midi_control(nrpn);
    r.root.dispatch_midi_controller(10, 7, 0, 0, 0.5f);
    EXPECT_EQ(count_events(*knob, UET_MIDI_CONTROLLER), 0) << "automation off";
    r.root.set_midi_automation(true);
    r.root.dispatch_midi_controller(10, 7, 0, 0, 0.5f);
    // One event, not two: the dispatch made while automation was off was dropped, not kept for
    // later.
    EXPECT_EQ(count_events(*knob, UET_MIDI_CONTROLLER), 1);
    // The control listed on 99 is reached through controller 6, MIDI's data entry. The current
    // NRPN number is 4 here, so the control on 5 gets nothing; the next call, with 5, reaches it.
    r.root.dispatch_midi_controller(11, 6, 0xFFFF, 4, 0.5f);
    EXPECT_EQ(count_events(*nrpn, UET_MIDI_CONTROLLER), 0);
    r.root.dispatch_midi_controller(12, 6, 0xFFFF, 5, 0.5f);
    EXPECT_EQ(count_events(*nrpn, UET_MIDI_CONTROLLER), 1);
}

}  // namespace container_test
