// The pattern sequencer documents: their fields, the bars they render, the
// note names, and their stored forms (hostile values load limited).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/archive/archive.h"
#include "document/archive/archive_exception.h"
#include "document/archive/byte_source.h"
#include "document/load_version.h"
#include "document/module_registry.h"
#include "modules/midi/midi_bar.h"
#include "panels/drum_seq.h"
#include "panels/note_names.h"
#include "panels/step_seq2.h"
#include "tools/writers/patch_writer.h"

namespace sequencer_documents_test {

namespace {
// (absolute tick, word) of a bar's events.
std::vector<std::pair<int32_t, uint32_t>> ticks_of(const MidiBar& bar) {
    // Event time stamps are deltas from the event before, so a running sum turns them into ticks
    // from the start of the bar. Deltas of 0, 0 and 5 come out as ticks 0, 0 and 5.
    std::vector<std::pair<int32_t, uint32_t>> out;
    int32_t t = 0;
    for (const MidiEvent& e : bar.events()) {
        t += static_cast<int32_t>(e.time_stamp);
        out.push_back({t, e.word});
    }
    return out;
}

// The status is the low byte of the word, then the note, then the velocity. The default of 100
// matches the velocity a new step_record carries, and note-offs are expected to repeat the
// velocity of their step.
uint32_t on(int n, int v = 100) { return midi_word(0x90, static_cast<uint8_t>(n), static_cast<uint8_t>(v)); }
uint32_t off(int n, int v = 100) { return midi_word(0x80, static_cast<uint8_t>(n), static_cast<uint8_t>(v)); }
uint32_t mod(int v) { return midi_word(0xB0, 1, static_cast<uint8_t>(v)); }

// Velocity is not a parameter: it keeps the step_record default, which on() and off() expect to be
// 100. A note of -1 makes a rest.
step_record st(int32_t note, bool slide = false, int32_t modulation = 0) {
    step_record r;
    r.note = note;
    r.slide = slide;
    r.modulation = modulation;
    return r;
}

// The pattern is passed by number and need not be the selected one: a new document has pattern 1
// selected, yet render(doc, 0) gives the bar of pattern 0.
MidiBar render(CPattSeq& doc, int32_t pattern) {
    MidiBar bar;
    doc.BuildPatternEvents(pattern, bar);
    return bar;
}

// SetStepCount takes no pattern number and acts on the selected one, so SetPattern has to come
// first. The document is left with this pattern selected.
void fill(CStepSeq2& doc, int32_t pattern, const std::vector<step_record>& steps) {
    doc.SetPattern(pattern);
    doc.SetStepCount(static_cast<int32_t>(steps.size()));
    for (size_t i = 0; i < steps.size(); ++i) doc.set_step(pattern, static_cast<int32_t>(i), steps[i]);
}

// Callers use the result at once without a null check, so the name must be one of those listed in
// NewDocumentDefaults.
generic_parameter* param(CUG& doc, const std::string& name) { return doc.FindParameter(name, false); }

// Writes one module into memory and reads it back as a document. The builder and the
// LoadVersionScope get the same version, so that writing and reading agree on the layout. Gives
// null when the object read is not a T.
template <class T>
std::unique_ptr<T> load(PatchWriter& w, PatchWriter::Module& m, int32_t version = 94994) {
    ArchiveBuilder b;
    b.set_file_version(version);
    w.write(b, m);
    LoadVersionScope scope(version);
    MemorySource src(b.bytes().data(), b.size());
    CArchive ar(src);
    std::unique_ptr<CUG> u(ar.ReadObjectOf<CUG>());
    auto* t = dynamic_cast<T*>(u.get());
    // Ownership moves to the returned pointer only if the cast worked; otherwise u still owns the
    // object and deletes it.
    if (t) u.release();
    return std::unique_ptr<T>(t);
}
}  // namespace

// The song starts with pattern 1 in bar 0 and -1, no pattern, in the next. "Bar" can't be edited
// because a new document is in pattern mode. The list of names is compared in order, so moving a
// parameter fails the test too.
TEST(StepSequencerDocument, NewDocumentDefaults) {
    CStepSeq2 doc;
    EXPECT_EQ(doc.current_pattern(), 1);
    EXPECT_EQ(doc.current_bar(), 0);
    EXPECT_FALSE(doc.song_mode());
    EXPECT_EQ(param(doc, "BPM")->GetValueText(), "120.0");
    EXPECT_EQ(doc.song_entry(0), 1);
    EXPECT_EQ(doc.song_entry(1), -1);
    EXPECT_EQ(param(doc, "Note")->GetValueText(), "C4");
    EXPECT_FALSE(param(doc, "Bar")->IsValueEditable());
    std::vector<std::string> names;
    for (const auto& p : doc.extra_parameters()) names.push_back(p->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"Title", "Hint", "BPM", "StepCount", "Bar", "Pattern", "Mode", "Beat", "StepNum",
                                               "Note", "Velocity", "Modulation", "Slide"}));
}

// A step lasts 6 ticks and its note normally ends on the fifth, so the next note starts after a
// gap of one tick. A slide moves that note-off later, and modulation is sent at the start and then
// only when it changes.
TEST(StepSequencerDocument, RendersStepsAsTimedBars) {
    struct Case {
        const char* what;
        std::vector<step_record> steps;
        std::vector<std::pair<int32_t, uint32_t>> events;
        int32_t length;
    };
    // All three values are out of range: note 200 and modulation 300 are cut to 127. Velocity 0
    // becomes 1 in the note-on, because MIDI reads a note-on with velocity 0 as a note-off, but
    // the note-off keeps the 0.
    step_record loud = st(200);
    loud.velocity = 0;
    loud.modulation = 300;
    // In the first case the note-on of 52 comes before the note-off of 48 at the same tick 6, so
    // the notes overlap. In the tie the second 48 is not struck again: the first is held to 11,
    // and the third step, having no slide before it, strikes at 12. A slide on the last step holds
    // its note to tick 13, one past the 12 ticks of two steps, and the bar grows to 13.
    const Case cases[] = {
        {"slide into another note", {st(48, true), st(52)}, {{0, mod(0)}, {0, on(48)}, {6, on(52)}, {6, off(48)}, {11, off(52)}}, 12},
        {"tie", {st(48, true), st(48), st(48)},
         {{0, mod(0)}, {0, on(48)}, {11, off(48)}, {12, on(48)}, {17, off(48)}}, 18},
        {"last step slides", {st(48), st(50, true)}, {{0, mod(0)}, {0, on(48)}, {5, off(48)}, {6, on(50)}, {13, off(50)}}, 13},
        {"rest after a slide", {st(48, true), st(-1, true)}, {{0, mod(0)}, {0, on(48)}, {6, off(48)}}, 12},
        {"modulation changes", {st(48, false, 0), st(48, false, 0), st(48, false, 5), st(48, false, 5)},
         {{0, mod(0)}, {0, on(48)}, {5, off(48)}, {6, on(48)}, {11, off(48)}, {12, mod(5)}, {12, on(48)}, {17, off(48)},
          {18, on(48)}, {23, off(48)}},
         24},
        {"values beyond a data byte", {loud}, {{0, mod(127)}, {0, on(127, 1)}, {5, off(127, 0)}}, 6},
    };
    for (const Case& c : cases) {
        CStepSeq2 doc;
        fill(doc, 4, c.steps);
        const MidiBar bar = render(doc, 4);
        EXPECT_EQ(ticks_of(bar), c.events) << c.what;
        EXPECT_EQ(bar.length, c.length) << c.what;
    }
}

// A cleared pattern is not silent: its 16 steps all play note 48, giving 16 x 6 = 96 ticks and 1
// modulation event plus 16 on/off pairs, 33 events. A pattern number outside 0 to 31 gives no
// events but still a length of one step, 6 ticks.
TEST(StepSequencerDocument, ClearedPatternAndPatternsOutOfRange) {
    CStepSeq2 doc;
    const MidiBar bar = render(doc, 0);
    EXPECT_EQ(bar.length, 96);
    const auto events = ticks_of(bar);
    ASSERT_EQ(events.size(), 33u);
    EXPECT_EQ(events[1], (std::pair<int32_t, uint32_t>{0, on(48)}));
    EXPECT_EQ(events[2], (std::pair<int32_t, uint32_t>{5, off(48)}));
    EXPECT_EQ(events[3], (std::pair<int32_t, uint32_t>{6, on(48)}));
    for (int32_t p : {-1, 32, 1000, -99}) {
        const MidiBar empty = render(doc, p);
        EXPECT_TRUE(empty.empty()) << p;
        EXPECT_EQ(empty.length, 6) << p;
    }
}

TEST(StepSequencerDocument, FieldsTypedAsText) {
    struct Case {
        const char* field;
        const char* typed;
        const char* shown_field;
        const char* shown;
    };
    // Each row types into one field and may read another: pattern -1 is checked through
    // "StepCount", which then shows 0. Lower numbers also end as -1. Mode rounds to the nearest of
    // 0 and 1, and 1e300, far beyond an int32_t, still ends at the top pattern, 31.
    const Case cases[] = {
        {"Pattern", "40", "Pattern", "31"},   {"Pattern", "-1", "StepCount", "0"},  {"Pattern", "-7", "Pattern", "-1"},
        {"StepCount", "0", "StepCount", "1"}, {"StepCount", "99", "StepCount", "32"}, {"Velocity", "300", "Velocity", "127"},
        {"Modulation", "-4", "Modulation", "0"}, {"Note", "c#4", "Note", "C#4"},     {"BPM", "95.34", "BPM", "95.3"},
        {"Mode", "0.3", "Mode", "0"},         {"Mode", "0.6", "Mode", "1"},          {"Pattern", "1e300", "Pattern", "31"},
    };
    for (const Case& c : cases) {
        // A new document per row keeps one typed value from affecting the next.
        CStepSeq2 doc;
        param(doc, c.field)->SetValueText(c.typed);
        EXPECT_EQ(param(doc, c.shown_field)->GetValueText(), c.shown) << c.field << " " << c.typed;
    }
    // With no pattern selected there are no steps to edit, so the fields that describe a step or
    // the step count are locked.
    CStepSeq2 none;
    param(none, "Pattern")->SetValueText("-1");
    for (const char* f : {"StepNum", "Note", "Velocity", "Modulation", "Slide", "StepCount"})
        EXPECT_FALSE(param(none, f)->IsValueEditable()) << f;
}

// In song mode "Pattern" writes the entry of the current bar, after the same limit to 31 as
// elsewhere. Moving to another bar selects that bar's pattern: 150 is cut to bar 99, whose entry
// was never set, so the current pattern becomes -1.
TEST(StepSequencerDocument, SongModeWritesTheSongAndBarsAreLimited) {
    CStepSeq2 doc;
    param(doc, "Pattern")->SetValueText("7");
    EXPECT_EQ(doc.song_entry(0), 1);  // pattern mode leaves the song alone
    param(doc, "Mode")->SetValueText("1");
    EXPECT_TRUE(param(doc, "Bar")->IsValueEditable());
    param(doc, "Bar")->SetValueText("5");
    param(doc, "Pattern")->SetValueText("7");
    EXPECT_EQ(doc.song_entry(5), 7);
    param(doc, "Pattern")->SetValueText("40");
    EXPECT_EQ(doc.song_entry(5), 31);
    param(doc, "Bar")->SetValueText("150");
    EXPECT_EQ(doc.current_bar(), 99);
    EXPECT_EQ(doc.current_pattern(), -1);
}

// Steps count from 0, so with 4 steps the last is 3. The limit holds both when the count shrinks
// below the selection and when a larger step number is typed.
TEST(StepSequencerDocument, StepCountKeepsTheSelectedStepInside) {
    CStepSeq2 doc;
    param(doc, "StepNum")->SetValueText("9");
    EXPECT_EQ(doc.selected_step(), 9);
    doc.SetStepCount(4);
    EXPECT_EQ(doc.selected_step(), 3);
    param(doc, "StepNum")->SetValueText("50");
    EXPECT_EQ(doc.selected_step(), 3);
}

// The arguments are the source, then the first and last target, both included. Pattern 8, just
// past the range, must keep its 16 steps.
TEST(StepSequencerDocument, CopyPatternCopiesStepsAndCountsOverARange) {
    CStepSeq2 doc;
    fill(doc, 2, {st(60), st(62), st(64)});
    doc.CopyPattern(2, 5, 7);
    for (int32_t p : {5, 6, 7}) {
        EXPECT_EQ(doc.step_count(p), 3) << p;
        EXPECT_EQ(doc.step(p, 2).note, 64) << p;
    }
    EXPECT_EQ(doc.step_count(8), 16);
    doc.CopyPattern(2, 10, 9);  // reversed: nothing
    EXPECT_EQ(doc.step_count(9), 16);
    EXPECT_EQ(doc.step(9, 0).note, 48);
    doc.CopyPattern(2, 30, 40);  // kept inside the 32 patterns
    EXPECT_EQ(doc.step_count(31), 3);
}

TEST(NoteNames, TextAndParsing) {
    // The octave is the note divided by 12, starting at 0, so 48 is C4 and 127 = 10 x 12 + 7 is
    // G10.
    const std::pair<int32_t, const char*> shown[] = {{48, "C4"}, {60, "C5"}, {-1, "***"}, {61, "C#5"}, {127, "G10"}};
    for (const auto& [n, text] : shown) EXPECT_EQ(note_name_text(n), text) << n;
    // Case and surrounding spaces don't matter, and a missing octave counts as 0, so "D#" is 3.
    // "B10" would be 11 + 120 = 131 and is cut to 127; a huge octave ends there too. Unreadable
    // text and negative octaves give -1, the value of a rest.
    const std::pair<const char*, int32_t> parsed[] = {
        {"c#4", 49}, {"C", 0}, {"X5", -1}, {"B10", 127}, {"  e2 ", 28}, {"", -1}, {"G99999999999", 127}, {"C-3", -1}, {"D#", 3}};
    for (const auto& [text, n] : parsed) EXPECT_EQ(parse_note_name(text), n) << text;
}

// Drum notes last one tick and steps 6, so ticks 12 and 24 are steps 2 and 4. Where two drums
// share a step, both note-ons come before the note-offs.
TEST(DrumSequencerDocument, DefaultPatternAndAccent) {
    CDrumSeq doc;
    const MidiBar bar = render(doc, 1);
    EXPECT_EQ(bar.length, 96);
    const auto events = ticks_of(bar);
    // Must stop the test here if there are fewer events, as the copy below takes begin() + 8.
    ASSERT_GE(events.size(), 8u);
    const std::vector<std::pair<int32_t, uint32_t>> head(events.begin(), events.begin() + 8);
    EXPECT_EQ(head, (std::vector<std::pair<int32_t, uint32_t>>{{0, on(35, 90)}, {1, off(35, 90)}, {12, on(46, 90)},
                                                                {13, off(46, 90)}, {24, on(35, 90)}, {24, on(38, 90)},
                                                                {25, off(35, 90)}, {25, off(38, 90)}}));
    // Bit 0 is the accent and bit 1 the kick, note 35. Step 0 has both, so the kick plays at
    // velocity 110 instead of 90; step 1 has the accent alone and makes no event.
    doc.set_word(3, 0, 0x3);
    doc.set_word(3, 1, 0x1);
    doc.SetPattern(3);
    doc.SetStepCount(2);
    EXPECT_EQ(ticks_of(render(doc, 3)), (std::vector<std::pair<int32_t, uint32_t>>{{0, on(35, 110)}, {1, off(35, 110)}}));
}

TEST(DrumSequencerDocument, RowButtonsSelectWhatTheStepButtonsEdit) {
    CDrumSeq doc;
    // The buttons share the names "DB" and "BB", so they are collected in document order and told
    // apart by index: the step for db, the row for bb.
    std::vector<generic_parameter*> db, bb;
    for (const auto& p : doc.extra_parameters()) {
        if (p->GetName() == "DB") db.push_back(p.get());
        if (p->GetName() == "BB") bb.push_back(p.get());
    }
    ASSERT_EQ(db.size(), 16u);
    ASSERT_EQ(bb.size(), 17u);
    EXPECT_EQ(bb[1]->get_normalised(), 1.0f);  // Kick
    EXPECT_EQ(db[0]->get_normalised(), 1.0f);
    bb[2]->set_normalised(0.0f);  // any press selects the row: "SD"
    EXPECT_EQ(doc.current_row(), 2);
    EXPECT_EQ(bb[2]->get_normalised(), 1.0f);
    EXPECT_EQ(bb[1]->get_normalised(), 0.0f);
    EXPECT_EQ(db[4]->get_normalised(), 1.0f);  // the snare of step 4
    EXPECT_EQ(db[3]->get_normalised(), 0.0f);
    db[3]->set_normalised(1.0f);
    // Row 2 is bit 2 of the step's word, hence 0x4. The exact comparison also shows that no other
    // row of step 3 was set.
    EXPECT_EQ(doc.word(1, 3), 0x4u);
    EXPECT_EQ(drum_row_name(2), "SD");
    // Without a pattern the press has nothing to change, and the step buttons all read 0, the
    // pressed one included.
    doc.SetPattern(-1);
    db[5]->set_normalised(1.0f);
    for (generic_parameter* p : db) EXPECT_EQ(p->get_normalised(), 0.0f);
}

// A round trip through the writer with ordinary values, which must come back unchanged, including
// the rest in step 1 and one step count for each document.
TEST(SequencerDocuments, StoredFormsLoad) {
    PatchWriter w(GetModuleRegistry());
    PatchWriter::Module& m = w.module("Step Sequencer");
    ASSERT_EQ(m.class_name, "CStepSeq2");
    m.sequencer->bpm = 98.5f;
    m.sequencer->song = {2, 4, -1};
    m.sequencer->current_pattern = 2;
    m.sequencer->steps[2] = {{60, 90, 7, 1, true}, {-1, 100, 0, 1, false}};
    auto doc = load<CStepSeq2>(w, m);
    ASSERT_TRUE(doc);
    EXPECT_FLOAT_EQ(doc->bpm(), 98.5f);
    EXPECT_EQ(doc->song_entry(1), 4);
    EXPECT_EQ(doc->current_pattern(), 2);
    EXPECT_EQ(doc->step_count(2), 2);
    EXPECT_EQ(doc->step(2, 0).modulation, 7);
    EXPECT_TRUE(doc->step(2, 0).slide);
    EXPECT_EQ(doc->step(2, 1).note, -1);

    PatchWriter::Module& d = w.module("Drum Sequencer");
    ASSERT_EQ(d.class_name, "CDrumSeq");
    d.sequencer->words[1] = {0x8, 0x10};
    auto drum = load<CDrumSeq>(w, d);
    ASSERT_TRUE(drum);
    EXPECT_EQ(drum->step_count(1), 2);
    EXPECT_EQ(drum->word(1, 1), 0x10u);
}

TEST(SequencerDocuments, HostileStoredValuesLoadLimited) {
    PatchWriter w(GetModuleRegistry());
    PatchWriter::Module& m = w.module("Step Sequencer");
    // The song holds bars 0 to 99, so 50 of these entries are surplus, and each 40 is cut to
    // pattern 31.
    m.sequencer->song = std::vector<int32_t>(150, 40);  // 150 entries, each beyond the patterns
    m.sequencer->current_pattern = 77;
    m.sequencer->steps[0] = {};
    m.sequencer->stored_counts = {-5};  // read as no steps
    m.sequencer->steps[1] = std::vector<PatchWriter::SequencerStep>(99, {200, 0, 500, 1, false});
    m.sequencer->steps[2] = {{48, 100, 0, 1, false}};
    auto doc = load<CStepSeq2>(w, m);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->song_entry(0), 31);
    EXPECT_EQ(doc->song_entry(99), 31);
    EXPECT_EQ(doc->current_pattern(), 31);
    // A document pattern has at least one step, so a stored count that gives none still loads as
    // 1.
    EXPECT_EQ(doc->step_count(0), 1);
    EXPECT_EQ(doc->step_count(1), 32);
    EXPECT_EQ(doc->step_count(2), 1);  // the stream stayed aligned after the 99 steps
    EXPECT_EQ(doc->step(1, 5).note, 127);
    // Rendering the loaded pattern checks that its limits reach the MIDI output: data bytes must
    // stay within 7 bits, and a note-on needs a velocity of at least 1 or it would mean a
    // note-off.
    for (const auto& event : ticks_of(render(*doc, 1))) {
        const uint32_t word = event.second;
        const uint32_t status = word & 0xF0;
        EXPECT_LE((word >> 8) & 0xFF, 127u);
        EXPECT_LE((word >> 16) & 0xFF, 127u);
        if (status == 0x90) {
            EXPECT_GE((word >> 16) & 0xFF, 1u);
        }
    }
}

// Counts far beyond the data in the stream have to end as a CArchiveException; another exception
// type, such as a failed allocation, would fail the test. The second case puts the huge count
// after an ordinary one of 16.
TEST(SequencerDocuments, TruncatedOrOversizedCountsAreArchiveErrors) {
    PatchWriter w(GetModuleRegistry());
    PatchWriter::Module& m = w.module("Drum Sequencer");
    m.sequencer->stored_counts = {2000000000};
    EXPECT_THROW(load<CDrumSeq>(w, m), CArchiveException);
    PatchWriter w2(GetModuleRegistry());
    PatchWriter::Module& s = w2.module("Step Sequencer");
    s.sequencer->stored_counts = {16, 0x7FFFFFFF};
    EXPECT_THROW(load<CStepSeq2>(w2, s), CArchiveException);
}

}  // namespace sequencer_documents_test
