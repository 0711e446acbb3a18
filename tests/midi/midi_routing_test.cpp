// "MIDI Filter", "MIDI In" and "MIDI Out": words pass by channel, note and
// velocity windows with their time stamps, wait for their sub-block, and
// the port ends consume or emit nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/midi_event.h"
#include "modules/midi/ug_midi_filter.h"
#include "modules/midi/ug_midi_in.h"
#include "modules/midi/ug_midi_out.h"
#include "tests/engine/test_bench.h"

namespace midi_routing_test {

using namespace bench;

namespace {

// Pushes what it is given into "MIDI Out" at its next pass.
class MidiFeed : public ug_base {
public:
    // The feed makes no samples, so its block routine does nothing; its work is done in
    // process_with_events.
    MidiFeed() { set_block_routine(&ug_base::no_op_routine); }
    ug_base* create() override { return new MidiFeed(); }
    void declare_pins(InterfaceObjectArray& list) override {
        pin_list_add(list, InterfaceObject(&ring, "MIDI Out", DR_OUT, DT_MIDI, "", "", 0, ""));
    }
    void process_with_events(int n) override {
        // The words must be in the ring before the receiver is woken, or it could find nothing to
        // read. Clearing the list afterwards sends each word once.
        for (const MidiEvent& e : pending) ring.push(e);
        if (!pending.empty()) get_plug(0)->wake_downstream();
        pending.clear();
        ug_base::process_with_events(n);
    }
    // The stamp is an absolute sample time, not an offset in the block. Words are pushed in the
    // order they were added, whatever their stamps, so a test can queue a late one on purpose.
    void add(uint32_t time, uint32_t word) { pending.push_back({time, 0, word}); }
    midi_output ring;
    std::vector<MidiEvent> pending;
};

// A feed into a filter, read at the filter's output.
struct FilterRig {
    // The windows are set as text, as a user's settings would be, and before open(), so the filter
    // has them from its first block. With no settings the pins keep their defaults.
    explicit FilterRig(const std::vector<std::pair<int, const char*>>& settings = {}) : rig(32) {
        feed = rig.root->add(new MidiFeed(), 5);
        filter = rig.root->add(new ug_midi_filter(), 3);
        ug_base::connect_plugs(feed->get_plug(0), filter->get_plug(ug_midi_filter::PN_MIDI_IN));
        for (const auto& [pin, text] : settings) filter->get_plug(pin)->set_value_from_text(text);
        reader.set_source(static_cast<midi_output*>(filter->get_plug(ug_midi_filter::PN_MIDI_OUT)->storage));
        rig.open();
    }
    // Reading empties the filter's output, so a second call shows what passed since the first.
    std::vector<MidiEvent> read() {
        std::vector<MidiEvent> got;
        while (!reader.is_empty()) got.push_back(reader.pop());
        return got;
    }
    Rig rig;
    MidiFeed* feed;
    ug_midi_filter* filter;
    midi_input reader;
};

using F = ug_midi_filter;

}  // namespace

// A case's words go through a filter with the given settings, and the words marked as passing must
// come out unchanged and in order, with the rest gone.
TEST(MidiFilter, WindowsByMessageKind) {
    struct Word {
        uint32_t word;
        bool passes;
    };
    // Both ends of a window are inside it: with notes 60 to 72, 60 and 72 pass while 59 and 73 do
    // not. Channel pins count from 1 and the status nibble from 0, so 3 to 5 admits 0x92 to 0x94.
    // Note and velocity windows apply to notes alone: key pressure on note 20 (0xA0) passes a
    // window from 60. A note off skips the velocity test, so 0x80 with velocity 0 passes 64 to
    // 100.
    struct Case {
        const char* name;
        std::vector<std::pair<int, const char*>> settings;
        std::vector<Word> words;
    } cases[] = {
        {"defaults pass everything",
         {},
         {{midi_word(0x90, 0, 1), true}, {midi_word(0x9F, 127, 127), true}, {midi_word(0x80, 60, 0), true}}},
        {"channel 2 only (status low nibble 1) and system messages",
         {{F::PN_CHANNEL_LO, "2"}, {F::PN_CHANNEL_HI, "2"}},
         {{midi_word(0x91, 60, 100), true},
          {midi_word(0x90, 60, 100), false},
          {midi_word(0x92, 60, 100), false},
          {midi_word(0xB1, 7, 100), true},
          {midi_word(0xB0, 7, 100), false},
          {0xF8, true},
          {midi_word(0xF2, 2, 1), true}}},
        {"channels 3 to 5",
         {{F::PN_CHANNEL_LO, "3"}, {F::PN_CHANNEL_HI, "5"}},
         {{midi_word(0x91, 60, 100), false},
          {midi_word(0x92, 60, 100), true},
          {midi_word(0x94, 60, 100), true},
          {midi_word(0x95, 60, 100), false}}},
        {"note window 60 to 72: notes on and off",
         {{F::PN_NOTE_LO, "60"}, {F::PN_NOTE_HI, "72"}},
         {{midi_word(0x90, 59, 100), false},
          {midi_word(0x90, 60, 100), true},
          {midi_word(0x90, 72, 100), true},
          {midi_word(0x90, 73, 100), false},
          {midi_word(0x80, 59, 64), false},
          {midi_word(0x80, 60, 64), true}}},
        {"controller, program, pressures and bend by channel alone",
         {{F::PN_NOTE_LO, "60"}, {F::PN_NOTE_HI, "72"}, {F::PN_VELOCITY_LO, "64"}, {F::PN_VELOCITY_HI, "100"}},
         {{midi_word(0xB0, 7, 10), true},
          {midi_word(0xC0, 5, 0), true},
          {midi_word(0xD0, 3, 0), true},
          {midi_word(0xA0, 20, 5), true},
          {midi_word(0xE0, 0, 64), true}}},
        {"velocity window 64 to 100",
         {{F::PN_VELOCITY_LO, "64"}, {F::PN_VELOCITY_HI, "100"}},
         {{midi_word(0x90, 60, 63), false},
          {midi_word(0x90, 60, 64), true},
          {midi_word(0x90, 60, 100), true},
          {midi_word(0x90, 60, 101), false},
          {midi_word(0x80, 60, 0), true}}},
        {"velocity-0 note offs pass a Velocity Lo of 1 on the note test",
         {{F::PN_VELOCITY_LO, "1"}, {F::PN_NOTE_LO, "40"}, {F::PN_NOTE_HI, "80"}},
         {{midi_word(0x90, 60, 0), true}, {midi_word(0x90, 30, 0), false}, {midi_word(0x90, 60, 1), true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh rig for each case puts the clock back to 0 and leaves no word of an earlier case
        // in a ring.
        FilterRig r(c.settings);
        std::vector<std::pair<uint32_t, uint32_t>> want;  // stamp, word
        // The stamps 1, 2, 3 and so on give each word a mark of its own. Two cases hold
        // equal-looking words, and a comparison by word alone would not show which got through.
        // The longest list has seven words, so every stamp lies in the first block of 32.
        uint32_t t = 1;
        for (const Word& w : c.words) {
            r.feed->add(t, w.word);
            if (w.passes) want.emplace_back(t, w.word);
            ++t;
        }
        r.rig.master.run_sub_blocks(32);
        std::vector<std::pair<uint32_t, uint32_t>> got;
        for (const MidiEvent& e : r.read()) got.emplace_back(e.time_stamp, e.word);
        EXPECT_EQ(got, want);
    }
}

// A velocity split: the note offs of the upper half reach only the upper
// half, sent as note ons of velocity 0, and no note is left hanging.
TEST(MidiFilter, AVelocitySplitReleasesEveryNoteItPassed) {
    // Velocity 0 is below the limit of 64, so a plain window test would drop the second word and
    // the note would sound on. A note on with velocity 0 is a note off, and is judged by its note.
    FilterRig upper({{F::PN_VELOCITY_LO, "64"}});
    upper.feed->add(2, midi_word(0x90, 60, 100));
    upper.feed->add(9, midi_word(0x90, 60, 0));
    upper.rig.master.run_sub_blocks(32);
    const std::vector<MidiEvent> got = upper.read();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].word, midi_word(0x90, 60, 0));
    EXPECT_EQ(got[1].time_stamp, 9u);
}

// The filter holds a word until the block that contains its stamp. Stamp 5 lies in the block from
// 0 to 31, stamp 40 in the one from 32 to 63, though both are in the ring from the start.
TEST(MidiFilter, AWordOfALaterSubBlockWaitsAndAStaleOnePassesAtOnce) {
    FilterRig r;
    const int n = r.rig.master.sub_block_size();
    ASSERT_EQ(n, 32);
    r.feed->add(5, midi_word(0x90, 60, 100));
    r.feed->add(40, midi_word(0x90, 62, 100));
    r.rig.master.run_sub_blocks(32);
    std::vector<MidiEvent> got = r.read();
    ASSERT_EQ(got.size(), 1u) << "the second word belongs to the next sub-block";
    EXPECT_EQ(got[0].time_stamp, 5u);
    r.rig.master.run_sub_blocks(32);
    got = r.read();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].time_stamp, 40u);
    EXPECT_EQ(got[0].data1(), 62);

    // Stamped before the clock (64 now): due at once, and it does not keep
    // back what follows it.
    r.feed->add(10, midi_word(0x90, 64, 100));
    // 70 lies in the block from 64 to 95, so one run brings out both. The late word keeps its
    // stamp of 10 on the way through; the filter does not move it to the clock.
    r.feed->add(70, midi_word(0x90, 65, 100));
    r.rig.master.run_sub_blocks(32);
    got = r.read();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].time_stamp, 10u);
    EXPECT_EQ(got[1].time_stamp, 70u);
}

TEST(MidiFilter, SleepsWhenNothingWaits) {
    FilterRig r;
    // Three blocks bring the clock to 96, so the word stamped 100 below is due in the very block
    // that wakes the filter.
    for (int i = 0; i < 3; ++i) r.rig.master.run_sub_blocks(32);
    EXPECT_FALSE(in_active_list(r.rig.master, r.filter));
    r.feed->add(100, midi_word(0x90, 60, 100));
    r.rig.master.run_sub_blocks(32);
    EXPECT_EQ(r.read().size(), 1u) << "a word wakes it";
}

TEST(MidiPorts, MidiOutConsumesEverythingAndMidiInEmitsOnlyItsQueue) {
    Rig rig(32);
    auto* feed = rig.root->add(new MidiFeed(), 5);
    auto* out = rig.root->add(new ug_midi_out(), 3);
    auto* in = rig.root->add(new ug_midi_in(), 4);
    ug_base::connect_plugs(feed->get_plug(0), out->get_plug(0));
    midi_input reader(static_cast<midi_output*>(in->get_plug(0)->storage));
    rig.open();
    // Each pass adds 20 words stamped within its own block. If "MIDI Out" stopped taking them, the
    // ring would be full after 20 of the 40 passes and the dropped count would rise.
    for (int b = 0; b < 40; ++b) {
        for (int i = 0; i < 20; ++i) feed->add(static_cast<uint32_t>(b * 32 + i), midi_word(0x90, 60, 100));
        rig.master.run_sub_blocks(32);
    }
    EXPECT_EQ(feed->ring.dropped_count(), 0u) << "800 words through a 400-entry ring: all taken";
    EXPECT_TRUE(reader.is_empty()) << "no device fills \"MIDI In\"";

    // What a device would queue passes at its sample: active sensing left
    // out, a late event stamped with the clock.
    const uint32_t clock = rig.master.master_clock();
    // The four events cover the cases in turn: five samples late, active sensing (0xFE), due
    // within this block, and due in the next one. The feed's 800 words have no path to this
    // module, so its output holds nothing else.
    in->device_queue().push({clock - 5, 0, midi_word(0x90, 61, 90)});
    in->device_queue().push({clock + 3, 0, 0xFE});
    in->device_queue().push({clock + 7, 0, midi_word(0x80, 61, 0)});
    in->device_queue().push({clock + 40, 0, midi_word(0x90, 62, 90)});
    rig.master.run_sub_blocks(32);
    std::vector<std::pair<uint32_t, uint32_t>> got;
    while (!reader.is_empty()) {
        const MidiEvent e = reader.pop();
        // Stamps are compared as offsets from the clock. A late event that kept its own stamp
        // would give -5, which wraps to a huge unsigned number and fails the comparison with 0.
        got.emplace_back(e.time_stamp - clock, e.word);
    }
    EXPECT_EQ(got, (std::vector<std::pair<uint32_t, uint32_t>>{{0, midi_word(0x90, 61, 90)},
                                                               {7, midi_word(0x80, 61, 0)}}));
    // Offset 40 lies beyond the 32 samples of the first run, so the event must still be waiting
    // and come out now with its stamp untouched.
    rig.master.run_sub_blocks(32);
    ASSERT_FALSE(reader.is_empty());
    EXPECT_EQ(reader.pop().time_stamp, clock + 40);
}

}  // namespace midi_routing_test
