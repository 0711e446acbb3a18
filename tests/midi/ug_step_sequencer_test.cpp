/*
 * Plays step and drum documents through ug_step_sequencer and checks the MIDI words it sends, by
 * sample time and by the balance of note ons and offs. SeqRig wires a MidiSource, which feeds in
 * clock and transposing notes, through the sequencer to a MidiRecorder. A unit either reads its
 * document directly, and then has to be told of edits with mark_bar_stale, or was made by the
 * document and plays the images handed over to it. At 48 kHz and 120 BPM a tick is 1000 samples
 * and a step six ticks, and many expected times build on that.
 */
#include "modules/midi/ug_step_sequencer.h"

#include <gtest/gtest.h>

#include <map>

#include "document/module_registry.h"
#include "engine/midi_event.h"
#include "panels/drum_seq.h"
#include "panels/step_seq2.h"
#include "../engine/test_bench.h"

namespace ug_step_sequencer_test {

using namespace bench;

namespace {
// Sends the words it is given at their time stamps (MIDI clock, transposing notes).
class MidiSource : public ug_base {
public:
    ug_base* create() override { return new MidiSource(); }
    void declare_pins(InterfaceObjectArray& list) override {
        pin_list_add(list, InterfaceObject(&ring, "MIDI Out", DR_OUT, DT_MIDI, "", "", 0, ""));
    }
    // Sends the pending words stamped before the end of this block: in a block from 0 to 63 a word
    // stamped 64 waits for the next call. The loop stops at the first word not yet due, so pending
    // has to be in time order. Downstream is woken once, after the last push.
    void process_with_events(int n) override {
        const uint32_t end = own_clock() + static_cast<uint32_t>(n);
        bool sent = false;
        while (at < pending.size() && pending[at].time_stamp < end) {
            ring.push(pending[at++]);
            sent = true;
        }
        if (sent) get_plug(0)->wake_downstream();
        ug_base::process_with_events(n);
    }
    midi_output ring;
    std::vector<MidiEvent> pending;
    size_t at = 0;
};

// Records every word that reaches it, and checks the note balance as it
// goes: a note off only for a sounding note.
class MidiRecorder : public ug_base {
public:
    ug_base* create() override { return new MidiRecorder(); }
    void declare_pins(InterfaceObjectArray& list) override {
        pin_list_add(list, InterfaceObject(&in, "MIDI In", DR_IN, DT_MIDI, "0", "", 0, ""));
    }
    // Drains the whole input before the base runs. The channel is masked off, so the balance
    // counts by note number across channels. A note on with velocity 0 counts as a note off, and
    // an off for a note at zero raises stray_offs instead of taking the count below zero, which
    // would hide a later hanging note.
    void process_with_events(int n) override {
        while (!in.is_empty()) {
            const MidiEvent e = in.pop();
            events.push_back(e);
            const uint32_t s = e.status() & 0xF0;
            if (s == 0x90 && e.data2() > 0) {
                ++sounding[e.data1()];
            } else if (s == 0x80 || s == 0x90) {
                if (sounding[e.data1()] == 0) ++stray_offs;
                else --sounding[e.data1()];
            }
        }
        ug_base::process_with_events(n);
    }
    // Matches the whole word, channel and velocity included, so a note off with velocity 0 is not
    // found by a search for velocity 100.
    std::vector<uint32_t> times_of(uint32_t word) const {
        std::vector<uint32_t> t;
        for (const MidiEvent& e : events)
            if (e.word == word) t.push_back(e.time_stamp);
        return t;
    }
    std::vector<MidiEvent> notes() const {
        std::vector<MidiEvent> n;
        for (const MidiEvent& e : events)
            if ((e.status() & 0xE0) == 0x80) n.push_back(e);
        return n;
    }
    int still_sounding() const {
        int n = 0;
        for (const auto& [note, count] : sounding) n += count;
        return n;
    }
    midi_input in;
    std::vector<MidiEvent> events;
    std::map<int, int> sounding;
    int stray_offs = 0;
};

// A sequencer playing a document, its output recorded.
struct SeqRig {
    // The sequencer is given the address of doc, so tests declare doc first and it outlives the
    // rig. Sync 0 is the internal clock and 1 is MIDI In, in the order of the Sync pin's list.
    // With a channel of -1 the tests expect output on the first channel, status 0x90.
    explicit SeqRig(CPattSeq& doc, float rate = 48000.0f, int16_t sync = 0, int16_t channel = -1)
        : rig(64, rate) {
        src = rig.root->add(new MidiSource(), 3);
        seq = rig.root->add(new ug_step_sequencer(), 2);
        rec = rig.root->add(new MidiRecorder(), 1);
        seq->set_document(&doc);
        seq->set_sync(sync);
        seq->set_channel(channel);
        // The plug numbers follow the pin order checked in the Pins test: 1 is MIDI In and 3 is
        // MIDI Out.
        ug_base::connect_plugs(src->get_plug(0), seq->get_plug(1));
        ug_base::connect_plugs(seq->get_plug(3), rec->get_plug(0));
        seq->step_seq_set_tempo(doc.bpm());
    }
    // A unit its document made, which plays what the document hands it.
    SeqRig(CPattSeq& doc, ug_step_sequencer* unit, float rate = 48000.0f) : rig(64, rate) {
        // Sync, channel, document and tempo are left alone here, since setting them would cover up
        // what the document gave its unit.
        src = rig.root->add(new MidiSource(), 3);
        seq = rig.root->add(unit, 2);
        rec = rig.root->add(new MidiRecorder(), 1);
        ug_base::connect_plugs(src->get_plug(0), seq->get_plug(1));
        ug_base::connect_plugs(seq->get_plug(3), rec->get_plug(0));
    }
    void open() { rig.open(); }
    // Cuts the time into pieces of at most the rig's block size of 64, so a test can stop on any
    // sample: run(1000) makes 15 blocks of 64 and one of 40.
    void run(int samples) {
        while (samples > 0) {
            const int n = samples < 64 ? samples : 64;
            rig.master.run_sub_blocks(n);
            samples -= n;
        }
    }
    // Words are appended in call order and MidiSource needs them by time, so calls have to go
    // forward in time. Words of the same time keep their call order, which puts a start before the
    // transposing note sent after it.
    void send(uint32_t time, uint32_t word) {
        MidiEvent e;
        e.time_stamp = time;
        e.word = word;
        src->pending.push_back(e);
    }
    // Every test ends with the note balance: no note off without its note on.
    ~SeqRig() { EXPECT_EQ(rec->stray_offs, 0); }
    Rig rig;
    MidiSource* src;
    ug_step_sequencer* seq;
    MidiRecorder* rec;
};

std::vector<uint32_t> gaps(const std::vector<uint32_t>& t) {
    std::vector<uint32_t> g;
    for (size_t i = 1; i < t.size(); ++i) g.push_back(t[i] - t[i - 1]);
    return g;
}

// SetStepCount takes no pattern number, so SetPattern has to select the pattern first, and it
// stays selected afterwards. In song mode SetPattern assigns a pattern to the selected bar, so
// tests fill their patterns before SetSongMode(true).
void set_pattern(CStepSeq2& doc, int32_t pattern, const std::vector<step_record>& steps) {
    doc.SetPattern(pattern);
    doc.SetStepCount(static_cast<int32_t>(steps.size()));
    for (size_t i = 0; i < steps.size(); ++i) doc.set_step(pattern, static_cast<int32_t>(i), steps[i]);
}

// The engine unit a document makes for itself.
ug_step_sequencer* unit_of(CPattSeq& doc) { return dynamic_cast<ug_step_sequencer*>(doc.CreateEngineObject()); }

Module_Info* type_of(const char* name) { return GetModuleRegistry().FindModule(name); }

step_record note(int32_t n, bool slide = false) {
    step_record r;
    r.note = n;
    r.slide = slide;
    return r;
}
}  // namespace

TEST(StepSequencer, Pins) {
    ug_step_sequencer u;
    InterfaceObjectArray defs;
    u.declare_pins(defs);
    ASSERT_EQ(defs.size(), 5u);
    const char* names[] = {"Channel", "MIDI In", "Ignore Program Change", "MIDI Out", "Sync"};
    const int32_t directions[] = {DR_IN, DR_IN, DR_PARAMETER, DR_OUT, DR_PARAMETER};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(defs[i].get_name(), names[i]);
        EXPECT_EQ(defs[i].get_direction(), directions[i]);
    }
    EXPECT_EQ(defs[4].get_list(), "Internal,MIDI In");
}

TEST(StepSequencer, TicksFallOnTheirSamplesAt120Bpm) {
    struct Case {
        float rate;
        std::vector<uint32_t> first_gaps;
        uint32_t four_ticks;
    };
    // A tick is 1/24 of a beat, at 120 BPM 1/48 second: 1000 samples at 48 kHz and 918.75 at 44.1
    // kHz. There the ticks fall at 918, 1837, 2756 and 3675 with the fraction cut off, so one gap
    // is 918 and three are 919. Four ticks make exactly 3675, so the fraction is carried on and no
    // drift builds up.
    for (const Case& c : {Case{48000.0f, {1000, 1000, 1000, 1000}, 4000}, Case{44100.0f, {918, 919, 919, 919}, 3675}}) {
        CStepSeq2 doc;
        SeqRig r(doc, c.rate);
        r.open();
        r.run(20000);
        const std::vector<uint32_t> clocks = r.rec->times_of(0xF8);
        ASSERT_GE(clocks.size(), 9u) << c.rate;
        EXPECT_EQ(clocks[0], 0u);
        const std::vector<uint32_t> g = gaps(clocks);
        EXPECT_EQ(std::vector<uint32_t>(g.begin(), g.begin() + 4), c.first_gaps) << c.rate;
        EXPECT_EQ(clocks[8] - clocks[4], c.four_ticks) << c.rate;
        EXPECT_EQ(r.rec->times_of(0xFA), std::vector<uint32_t>{0});
        // The default pattern: a note on at every step (6 ticks), its note off 5 ticks later.
        const std::vector<uint32_t> ons = r.rec->times_of(midi_word(0x90, 48, 100));
        ASSERT_GE(ons.size(), 2u);
        EXPECT_EQ(ons[0], clocks[0]);
        EXPECT_EQ(ons[1], clocks[6]);
        EXPECT_EQ(r.rec->times_of(midi_word(0x80, 48, 100))[0], clocks[5]);
    }
}

TEST(StepSequencer, TempoIsLimitedTo1To300Bpm) {
    struct Case {
        float bpm;
        float samples;
    };
    // Samples per tick at 48 kHz are 120000 / bpm. Zero and negative values are taken as 1 BPM,
    // giving 120000, and 500 is taken as 300, giving 400; 60 is in range and gives 2000.
    for (const Case& c : {Case{0.0f, 120000.0f}, Case{-5.0f, 120000.0f}, Case{500.0f, 400.0f}, Case{60.0f, 2000.0f}}) {
        CStepSeq2 doc;
        SeqRig r(doc);
        r.seq->step_seq_set_tempo(c.bpm);
        EXPECT_FLOAT_EQ(r.seq->samples_per_tick(), c.samples) << c.bpm;
    }
}

TEST(StepSequencer, SixteenStepBarSendsNinetySixClocksAndTheBeat) {
    CStepSeq2 doc;
    SeqRig r(doc);
    std::vector<int32_t> beats;
    r.open();
    // Each run of 1000 samples is one tick, so the indicator is read once per tick. It shows 100
    // for the first 12 ticks of every 48, two steps out of eight.
    for (int tick = 0; tick < 96; ++tick) {
        r.run(1000);
        beats.push_back(r.seq->beat_indicator());
    }
    EXPECT_EQ(r.rec->times_of(0xF8).size(), 96u);
    for (int tick = 0; tick < 96; ++tick) EXPECT_EQ(beats[tick], (tick % 48) < 12 ? 100 : 0) << tick;
    EXPECT_EQ(r.seq->tick(), 0);  // the next bar has started
}

TEST(StepSequencer, FollowsAnExternalClockOnlyWhileRunning) {
    CStepSeq2 doc;
    SeqRig r(doc, 48000.0f, 1);
    r.send(10, 0xF8);  // before any start: nothing
    r.send(100, 0xFA);
    // Seven clocks from 200 to 500: tick 6 at 500 begins the second step, so the stop at 600 finds
    // a note sounding.
    for (uint32_t i = 0; i < 7; ++i) r.send(200 + 50 * i, 0xF8);
    r.send(600, 0xFC);
    r.send(700, 0xF8);
    r.open();
    r.run(1000);
    EXPECT_TRUE(r.rec->times_of(0xFA) == std::vector<uint32_t>{100});
    const std::vector<uint32_t> clocks = r.rec->times_of(0xF8);
    ASSERT_EQ(clocks.size(), 7u);
    EXPECT_EQ(clocks[0], 200u);
    EXPECT_EQ(clocks[6], 500u);
    // Tick 0 started the note, tick 5 ended it, tick 6 started the next; stop silences it.
    EXPECT_EQ(r.rec->times_of(midi_word(0x90, 48, 100)), (std::vector<uint32_t>{200, 500}));
    EXPECT_EQ(r.rec->times_of(0xFC), std::vector<uint32_t>{600});
    // The note off sent at the stop has velocity 0, which tells it from the pattern's own note off
    // at tick 5, whose velocity is 100.
    EXPECT_EQ(r.rec->times_of(midi_word(0x80, 48, 0)), std::vector<uint32_t>{600});
    EXPECT_EQ(r.rec->still_sounding(), 0);
}

TEST(StepSequencer, NoteOnsTransposeLaterNotesAndTheirNoteOffsFollow) {
    CStepSeq2 doc;
    // Note 62 is 2 above the neutral 60 and would take 126 to 128, so the result is limited to
    // 127. The slide into an equal note ties the two steps, so one note on and one note off are
    // expected, and the off has to carry the limited number too.
    set_pattern(doc, 1, {note(126, true), note(126)});
    SeqRig r(doc, 48000.0f, 1);
    r.send(0, 0xFA);
    r.send(0, midi_word(0x92, 62, 100));  // any channel: +2
    // Twelve clocks are exactly the two steps; one more would start the bar again with a new note
    // on.
    for (uint32_t i = 0; i < 12; ++i) r.send(100 + 10 * i, 0xF8);
    r.send(500, 0xFC);
    r.open();
    r.run(600);
    const std::vector<MidiEvent> notes = r.rec->notes();
    ASSERT_GE(notes.size(), 2u);
    EXPECT_EQ(notes[0].word, midi_word(0x90, 127, 100));
    EXPECT_EQ(notes[1].word, midi_word(0x80, 127, 100));  // the tie ended at step 2's note off
    EXPECT_EQ(r.rec->still_sounding(), 0);
}

TEST(StepSequencer, ChannelSetsTheOutputAndFiltersTransposes) {
    CStepSeq2 doc;
    SeqRig r(doc, 48000.0f, 1, 4);
    r.send(0, 0xFA);
    r.send(0, midi_word(0x90, 72, 100));  // channel 1: ignored
    // This note moves the default note 48 to 49, while the ignored 72 would have meant 12
    // semitones. The output status 0x94 carries the same channel index, 4, that filters the input.
    r.send(0, midi_word(0x94, 61, 100));  // channel 5: +1
    r.send(10, 0xF8);
    r.open();
    r.run(100);
    const std::vector<MidiEvent> notes = r.rec->notes();
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes[0].word, midi_word(0x94, 49, 100));
}

TEST(StepSequencer, SongChainsThreePatternsThenFollowsTheDocument) {
    CStepSeq2 doc;
    set_pattern(doc, 3, {note(60)});
    set_pattern(doc, 7, {note(62), note(64)});
    set_pattern(doc, 5, {note(67)});
    doc.SetSongMode(true);
    doc.SelectBar(0);
    doc.SetPattern(3);
    doc.SelectBar(1);
    doc.SetPattern(7);
    doc.SelectBar(2);
    doc.SetPattern(5);
    doc.SelectBar(3);
    doc.SetPattern(-1);  // the end of the song
    doc.SelectBar(0);
    SeqRig r(doc);
    r.open();
    r.run(6000 * 8);
    std::vector<std::pair<uint32_t, int>> ons;
    for (const MidiEvent& e : r.rec->notes())
        if (e.status() == 0x90) ons.push_back({e.time_stamp, e.data1()});
    // Bars of 6, 12 and 6 ticks, an empty bar of 6, then the current pattern (3 after SelectBar(0)).
    const std::vector<std::pair<uint32_t, int>> expected = {{0, 60}, {6000, 62}, {12000, 64}, {18000, 67}, {30000, 60}, {36000, 60}, {42000, 60}};
    EXPECT_EQ(ons, expected);
}

TEST(StepSequencer, SlidLastStepIntoTheSameNoteLeavesNothingSounding) {
    CStepSeq2 doc;
    set_pattern(doc, 1, {note(60), note(64), note(60, true)});
    SeqRig r(doc, 48000.0f, 1);
    r.send(0, 0xFA);
    // 56 clocks are three bars of 18 ticks and two ticks more, so the bar end, where the slid 60
    // runs into the 60 of the first step, is crossed three times before the stop.
    for (uint32_t i = 0; i < 18 * 3 + 2; ++i) r.send(10 + 10 * i, 0xF8);
    r.send(2000, 0xFC);
    r.open();
    r.run(2100);
    EXPECT_EQ(r.rec->still_sounding(), 0);
    EXPECT_EQ(r.seq->sounding_count(), 0);
    for (const MidiEvent& e : r.rec->notes()) EXPECT_NE(e.data1(), 127);
}

TEST(StepSequencer, BarOfNoLengthCountsAsSixTicks) {
    // A document whose bars render nothing at all.
    class EmptyDoc : public CPattSeq {
    public:
        // Taken literally, a bar of length 0 would be over as soon as it began and time would not
        // move on, so the sequencer has to give it the length of one step.
        void BuildPatternEvents(int32_t, MidiBar& bar) override { bar.length = 0; }
    } doc;
    SeqRig r(doc, 48000.0f, 1);
    r.send(0, 0xFA);
    for (uint32_t i = 0; i < 13; ++i) r.send(10 + i, 0xF8);
    r.open();
    r.run(100);
    EXPECT_EQ(r.seq->tick(), 1);  // 13 ticks: two bars of 6 and one tick
}

TEST(StepSequencer, DrumRowsPlayTheirNotesOnTheirSteps) {
    CDrumSeq doc;
    SeqRig r(doc);
    r.open();
    r.run(6000 * 16);
    // Only the first five steps are compared, those below 30000. At 24000 two rows fall on the
    // same step, and note 35 is expected before 38.
    std::vector<std::pair<uint32_t, uint32_t>> ons;
    for (const MidiEvent& e : r.rec->notes())
        if (e.status() == 0x90 && e.time_stamp < 30000) ons.push_back({e.time_stamp, e.word});
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {
        {0, midi_word(0x90, 35, 90)},     {12000, midi_word(0x90, 46, 90)}, {24000, midi_word(0x90, 35, 90)},
        {24000, midi_word(0x90, 38, 90)}};
    EXPECT_EQ(ons, expected);
    // A drum note lasts one tick, 1000 samples, against five ticks in the default step pattern.
    EXPECT_EQ(r.rec->times_of(midi_word(0x80, 35, 90))[0], 1000u);
}

TEST(StepSequencer, ChangesReachTheBarOnlyAtItsNextStart) {
    CStepSeq2 doc;
    SeqRig r(doc);
    r.open();
    r.run(10000);  // inside the first bar
    doc.set_step(1, 2, note(72));
    r.seq->mark_bar_stale();
    // Ends 500 samples after the changed step of the second bar, at 108000. The first bar reaches
    // the same step at 12000, after the edit at 10000, so a 72 there would mean that the running
    // bar had been altered.
    r.run(96000 - 10000 + 12000 + 500);
    const std::vector<uint32_t> first = r.rec->times_of(midi_word(0x90, 72, 100));
    EXPECT_EQ(first, std::vector<uint32_t>{96000 + 12000});
}

// The document hands its unit every pattern rendered, with the song and
// the tempo; the unit plays them with its document link cut.
TEST(StepSequencer, SongHandedOverPlaysAsTheDocumentItself) {
    CStepSeq2 doc(type_of("Step Sequencer"));
    set_pattern(doc, 3, {note(60)});
    set_pattern(doc, 7, {note(62), note(64)});
    set_pattern(doc, 5, {note(67)});
    doc.SetSongMode(true);
    doc.SelectBar(0);
    doc.SetPattern(3);
    doc.SelectBar(1);
    doc.SetPattern(7);
    doc.SelectBar(2);
    doc.SetPattern(5);
    doc.SelectBar(3);
    doc.SetPattern(-1);
    doc.SelectBar(0);
    ug_step_sequencer* unit = unit_of(doc);
    ASSERT_TRUE(unit);
    SeqRig r(doc, unit);
    unit->set_document(nullptr);
    r.open();
    r.run(6000 * 8);
    std::vector<std::pair<uint32_t, int>> ons;
    for (const MidiEvent& e : r.rec->notes())
        if (e.status() == 0x90) ons.push_back({e.time_stamp, e.data1()});
    const std::vector<std::pair<uint32_t, int>> expected = {{0, 60}, {6000, 62}, {12000, 64}, {18000, 67}, {30000, 60}, {36000, 60}, {42000, 60}};
    EXPECT_EQ(ons, expected);
    doc.ForgetEngineObject();
}

// Edits while the unit plays: a step reaches the bar at its next start, a
// tempo the tick after the next; each hand-over replaces the last (none is
// being read), and the image holds what the document renders.
TEST(StepSequencer, EditsReachTheUnitThroughItsHandOver) {
    CStepSeq2 doc(type_of("Step Sequencer"));
    ug_step_sequencer* unit = unit_of(doc);
    ASSERT_TRUE(unit);
    SeqRig r(doc, unit);
    r.open();
    r.run(10000);  // ten ticks into the first bar
    doc.set_step(1, 2, note(72));
    doc.SetBPM(240.0f);
    EXPECT_EQ(unit->handed_sequence().kept_count(), 1u);
    // The run ends at 106000, past the third step of the second bar at 59000 and short of the one
    // in the third bar at 107000, so just one 72 is expected.
    r.run(96000);
    const std::vector<uint32_t> clocks = r.rec->times_of(0xF8);
    ASSERT_GE(clocks.size(), 14u);
    EXPECT_EQ(clocks[10], 10000u);
    EXPECT_EQ(clocks[11], 10500u) << "240 BPM from the tick after the edit";
    EXPECT_EQ(clocks[12], 11000u);
    // The first bar (96 ticks) ends at 10000 + 86 x 500; the third step is
    // two steps (12 ticks) into the second.
    EXPECT_EQ(r.rec->times_of(midi_word(0x90, 72, 100)), std::vector<uint32_t>{10000 + 86 * 500 + 12 * 500});
    unit->handed_sequence().read([&](const step_seq_image& image) {
        EXPECT_EQ(image.bpm, 240.0f);
        EXPECT_EQ(image.current_pattern, 1);
        for (int32_t p : {-1, 1, 2}) {
            MidiBar want, got;
            doc.BuildPatternEvents(p, want);
            image.BuildPatternEvents(p, got);
            EXPECT_EQ(got.length, want.length) << p;
            // A failed ASSERT leaves just the lambda, so ForgetEngineObject below still runs. The
            // check also keeps the loop from reading past the end of a shorter bar.
            ASSERT_EQ(got.size(), want.size()) << p;
            for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got.at(i).word, want.at(i).word) << p << " " << i;
        }
    });
    doc.ForgetEngineObject();
}

// A song whose bars alternate patterns 1 and 2 (or play pattern 1 once and
// end), with a step of pattern 1 edited while one of its bars plays: the
// bar already started plays on unchanged, and every later bar of pattern 1
// plays the edit, in the unit its document made and in one that plays its
// document directly.
TEST(StepSequencer, SongBarsPlayTheirPatternsLatestEdit) {
    struct Case {
        const char* name;
        std::vector<step_record> pattern1;
        std::vector<int32_t> song;
        int32_t edited_step;
        int edit_at;
        std::vector<std::pair<uint32_t, int>> ons;
    };
    // Ten bars outlast the 48000 samples played even at one step of 6000 a bar, so these rows do
    // not reach the end of the song.
    const std::vector<int32_t> alternating = {1, 2, 1, 2, 1, 2, 1, 2, 1, 2};
    // In the second row the edit at 19000 falls into the bar begun at 18000, so its second step at
    // 24000 is still 64, and the bar begun at 36000 is the first to play 72, at 42000. In the last
    // row the song ends after one bar, an empty bar runs from 6000 to 12000, and the current
    // pattern follows with the edit.
    const Case cases[] = {
        {"one-step bars, edit in bar 2", {note(60)}, alternating, 0, 13000,
         {{0, 60}, {6000, 62}, {12000, 60}, {18000, 62}, {24000, 72}, {30000, 62}, {36000, 72}, {42000, 62}}},
        {"two-step bars, edit before the second step", {note(60), note(64)}, alternating, 1, 19000,
         {{0, 60}, {6000, 64}, {12000, 62}, {18000, 60}, {24000, 64}, {30000, 62}, {36000, 60}, {42000, 72}}},
        {"song of one bar, then the current pattern", {note(60)}, {1}, 0, 1000,
         {{0, 60}, {12000, 72}, {18000, 72}, {24000, 72}, {30000, 72}, {36000, 72}, {42000, 72}}},
    };
    for (const Case& c : cases) {
        for (const bool handed : {true, false}) {
            CStepSeq2 doc(type_of("Step Sequencer"));
            set_pattern(doc, 1, c.pattern1);
            set_pattern(doc, 2, {note(62)});
            doc.SetPattern(1);
            doc.SetSongMode(true);
            // Goes one past the last bar of the song: the extra bar gets -1, which ends it.
            for (size_t b = 0; b <= c.song.size(); ++b) {
                doc.SelectBar(static_cast<int32_t>(b));
                doc.SetPattern(b < c.song.size() ? c.song[b] : -1);
            }
            doc.SelectBar(0);
            ug_step_sequencer* unit = handed ? unit_of(doc) : new ug_step_sequencer();
            ASSERT_TRUE(unit);
            SeqRig r(doc, unit);
            unit->set_document(handed ? nullptr : &doc);
            r.open();
            r.run(c.edit_at);
            step_record edited = c.pattern1[static_cast<size_t>(c.edited_step)];
            edited.note = 72;
            doc.set_step(1, c.edited_step, edited);
            // A unit that reads the document directly has to be told that its bar is out of date;
            // a unit made by the document gets the edit through set_step.
            if (!handed) unit->mark_bar_stale();
            r.run(48000 - c.edit_at);
            std::vector<std::pair<uint32_t, int>> ons;
            for (const MidiEvent& e : r.rec->notes())
                if (e.status() == 0x90) ons.push_back({e.time_stamp, e.data1()});
            EXPECT_EQ(ons, c.ons) << c.name << (handed ? ", handed over" : ", from the document");
            if (handed) doc.ForgetEngineObject();
        }
    }
}

}  // namespace ug_step_sequencer_test
