/*
 * Checks how a MIDI-driven module receives its words: which channels get through, and how a block
 * is cut so that a word arrives at its exact sample. A source pushes stamped words into its ring
 * during a block, and a listening device downstream writes both words and rendered stretches into
 * one log, which the tests then compare. The rig runs one block and clears that log before a test
 * begins, so stamps start at 32. The later tests need no rig: they check the 14-bit value helpers
 * and the table of controller names.
 */
#include "engine/ug_midi_device.h"

#include <gtest/gtest.h>

#include <thread>

#include "common/enum_list.h"
#include "engine/midi_event.h"
#include "engine/controller_names.h"
#include "modules/midi/midi14.h"
#include "../engine/test_bench.h"

namespace ug_midi_device_test {

using namespace bench;

namespace {
// Pushes a list of words into its "MIDI Out" ring at its first pass.
class MidiSource : public ug_base {
public:
    ug_base* create() override { return new MidiSource(); }
    void declare_pins(InterfaceObjectArray& list) override {
        pin_list_add(list, InterfaceObject(&ring, "MIDI Out", DR_OUT, DT_MIDI, "", "", 0, ""));
    }
    void process_with_events(int n) override {
        for (const MidiEvent& e : pending) ring.push(e);
        if (!pending.empty()) get_plug(0)->wake_downstream();
        pending.clear();
        ug_base::process_with_events(n);
    }
    midi_output ring;
    std::vector<MidiEvent> pending;
};

// Words and renders share one log, so their order in it proves what was rendered before a word
// arrived and what after.
class Listener : public ug_midi_device {
public:
    Listener() { set_block_routine(&Listener::render); }
    ug_base* create() override { return new Listener(); }
    // The word goes into the entry's offset field, since a word entry has no offset of its own;
    // words() casts it back to unsigned.
    void on_midi_data(uint32_t time, uint32_t word) override { log.push_back({'M', time, static_cast<int>(word), 0}); }
    void render(int offset, int count) { log.push_back({'R', own_clock(), offset, count}); }
    // This sets the device's channel directly and leaves the pin alone, so a test can change it
    // after the rig has opened.
    void set_channel(int16_t c) { channel_ = c; }
    std::vector<Entry> log;
};

struct MidiRig {
    // Plug 1 of the device is its MIDI input; plug 0 is the channel. The first block also logs a
    // render, which is why the log is cleared after it.
    MidiRig() : rig(32) {
        src = rig.root->add(new MidiSource(), 2);
        dev = rig.root->add(new Listener(), 1);
        ug_base::connect_plugs(src->get_plug(0), dev->get_plug(1));
        rig.open();
        rig.master.run_sub_blocks(32);
        dev->log.clear();
    }
    std::vector<uint32_t> words() const {
        std::vector<uint32_t> w;
        for (const Entry& e : dev->log)
            if (e.kind == 'M') w.push_back(static_cast<uint32_t>(e.offset));
        return w;
    }
    Rig rig;
    MidiSource* src;
    Listener* dev;
};

MidiEvent at(uint32_t t, uint32_t word) {
    MidiEvent e;
    e.time_stamp = t;
    e.word = word;
    return e;
}
}  // namespace

TEST(MidiDevice, Pins) {
    Listener l;
    InterfaceObjectArray defs;
    l.declare_pins(defs);
    ASSERT_EQ(defs.size(), 2u);
    EXPECT_EQ(defs[0].get_name(), "Channel");
    EXPECT_EQ(defs[0].get_help(), "MIDI Channel");
    EXPECT_EQ(defs[0].get_direction(), DR_IN);
    EXPECT_EQ(defs[0].get_datatype(), DT_ENUM);
    EXPECT_EQ(defs[0].get_default(), "-1");
    EXPECT_EQ(defs[0].get_list(), "All=-1,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16");
    EXPECT_EQ(defs[0].get_flags(), 0x3u);
    EXPECT_EQ(defs[1].get_name(), "MIDI In");
    EXPECT_EQ(defs[1].get_datatype(), DT_MIDI);
    EXPECT_EQ(defs[1].get_default(), "0");
    EXPECT_EQ(defs[1].get_flags(), 0u);
    // Declaring the pins does not apply their defaults: the pin's default is -1, yet a device
    // outside any rig still answers 0.
    EXPECT_EQ(l.channel(), 0);
    // The list's values are the status byte's channel numbers.
    EXPECT_EQ(enum_list_item_text(defs[0].get_list(), -1), "All");
    // The list gives -1 to "All" and the entries after it count on from there, so "1" is 0 and
    // "10" is 9.
    EXPECT_EQ(enum_list_item_text(defs[0].get_list(), 9), "10");
    std::unique_ptr<ug_base> made(l.create());
    EXPECT_NE(dynamic_cast<Listener*>(made.get()), nullptr);
}

// With -1 every channel passes. Otherwise the low nibble of the status must equal the channel:
// 0x403C99 passes on 9 and 0x403C90 does not. Statuses from 0xF0 up have no channel and pass on
// any setting, though the low nibble of 0xF8 is 8.
TEST(MidiDevice, ChannelRule) {
    struct Case {
        int16_t channel;
        std::vector<uint32_t> sent;
        std::vector<uint32_t> passed;
    } cases[] = {
        {-1, {0x407F90, 0x407F9F, 0x0000B5, 0xF8, 0xFE}, {0x407F90, 0x407F9F, 0x0000B5, 0xF8, 0xFE}},
        {9, {0x403C99, 0x403C90, 0xF8, 0x0040E9}, {0x403C99, 0xF8, 0x0040E9}},
        {0, {0x403C99, 0x403C90, 0xFF}, {0x403C90, 0xFF}},
    };
    for (const Case& c : cases) {
        MidiRig m;
        m.dev->set_channel(c.channel);
        // The rig has already run samples 0 to 31, so stamps from 32 on fall in the block about to
        // run.
        uint32_t t = 32;
        for (uint32_t w : c.sent) m.src->pending.push_back(at(t++, w));
        m.rig.master.run_sub_blocks(32);
        EXPECT_EQ(m.words(), c.passed) << c.channel;
        EXPECT_TRUE(m.dev->get_plug(1)->storage != nullptr);
    }
    // All sixteen channels with -1.
    MidiRig all;
    all.dev->set_channel(-1);
    // Sixteen words share one stamp, and each must be delivered; none replaces another.
    for (uint32_t ch = 0; ch < 16; ++ch) all.src->pending.push_back(at(40, 0x90u | ch));
    all.rig.master.run_sub_blocks(32);
    EXPECT_EQ(all.words().size(), 16u);
}

TEST(MidiDevice, WordsArriveAtTheirSampleAfterTheSamplesBefore) {
    MidiRig m;
    m.dev->set_channel(-1);
    // The block from 32 to 63 is cut at each new stamp: 8 samples up to 40, both words of 40 with
    // no render between them, 10 samples up to 50, and the last 14. The pieces add up to 32, so no
    // sample is skipped or rendered twice.
    m.src->pending = {at(40, 0x90), at(40, 0x80), at(50, 0xB0)};
    m.rig.master.run_sub_blocks(32);
    EXPECT_EQ(to_text(m.dev->log), "R32:0+8 M40 M40 R40:8+10 M50 R50:18+14 ");
}

TEST(MidiDevice, NothingHappensWithoutASource) {
    Rig rig(32);
    auto* dev = rig.root->add(new Listener(), 1);
    rig.open();
    rig.master.run_sub_blocks(32);
    // With no words to stop at, the block is rendered in one piece.
    EXPECT_EQ(to_text(dev->log), "R0:0+32 ");
}

// The value is the high part times 128 plus the low part, and setting one part leaves the other:
// 0x40 gives 64 x 128 = 8192, and changing the high part to 1 with 127 below gives 255.
TEST(Midi14, Helpers) {
    int16_t v = 0;
    midi14_set_msb(v, 0x40);
    midi14_set_lsb(v, 0x00);
    EXPECT_EQ(v, 8192);
    midi14_set_lsb(v, 0x7F);
    EXPECT_EQ(v, 8192 + 127);
    midi14_set_msb(v, 0x01);
    EXPECT_EQ(v, 128 + 127);  // keeps the low 7 bits
    // Full scale is 127 x 128 = 16256, so a high byte of 127 alone already gives exactly 1. With
    // the low bits set as well the result goes slightly over: 16383 / 16256 is about 1.0078, and
    // it is not clipped.
    EXPECT_EQ(midi14_to_unit(16256), 1.0f);
    EXPECT_NEAR(midi14_to_unit(127 * 128 + 127), 1.0078f, 1e-4);
    EXPECT_EQ(midi14_to_unit(0), 0.0f);
}

// 98 and 100 have no entry of their own in the list, as their pairs are listed at 99 and 101.
// Their name is the bare number filled to three places, hence the space in " 98".
TEST(ControllerNames, TableFromTheList) {
    build_controller_names();
    struct Case { int n; const char* name; } cases[] = {
        {0, "0 - Bank Select"}, {3, "3"}, {7, "7 - Volume"},
        {33, "33 - Mod Wheel LSB"}, {64, "64 - Hold Pedal"}, {66, "66 - Sustenuto"},
        {92, "92 - Tremelo Level"}, {97, "97 - data button decrement"}, {98, " 98"},
        {99, "98/99 - NRPN"}, {100, "100"}, {101, "100/101 - RPN"}, {102, "102"},
        {122, "122 - local keybord on/off"}, {127, "127 - Polyphonic"},
    };
    for (const Case& c : cases) EXPECT_EQ(controller_name(c.n), c.name) << c.n;
    // Numbers outside 0 to 127 give an empty name, on both sides of the range.
    EXPECT_EQ(controller_name(128), "");
    EXPECT_EQ(controller_name(-1), "");
    const std::string before = controller_name(50);
    // Building again must leave the names as they are.
    build_controller_names();
    EXPECT_EQ(controller_name(50), before);
}

TEST(ControllerNames, BuiltOnceFromManyThreads) {
    std::vector<std::thread> threads;
    std::vector<std::string> seen(8);
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&seen, i] {
            build_controller_names();
            // Each thread reads straight after its own call, so the call may not return before the
            // table is complete, even when another thread is building it. Each writes its own
            // element, so the vector needs no lock.
            seen[static_cast<size_t>(i)] = controller_name(127);
        });
    for (auto& t : threads) t.join();
    for (const std::string& s : seen) EXPECT_EQ(s, "127 - Polyphonic");
}

TEST(ControllerNames, EnumListValues) {
    const std::string list = kControllerEnumList;
    // The exact length guards the whole text, while the two ends below show where a difference
    // would start.
    EXPECT_EQ(list.size(), 1559u);
    EXPECT_EQ(list.substr(0, 30), "<none>=-1,0 - Bank Select,1 - ");
    EXPECT_EQ(list.substr(list.size() - 29), "- Monophonic,127 - Polyphonic");
    std::vector<int32_t> values;
    EnumListWalker w(list);
    for (w.first(); !w.done(); w.next()) values.push_back(w.current().value);
    // The list must give -1 and then 0 to 127 in rising order without 98 and 100, which makes 127
    // values.
    std::vector<int32_t> expect{-1};
    for (int v = 0; v <= 127; ++v)
        if (v != 98 && v != 100) expect.push_back(v);
    EXPECT_EQ(values, expect);
    EXPECT_EQ(enum_list_item_text(list, 99), "98/99 - NRPN");
    EXPECT_EQ(enum_list_item_text(list, -1), "<none>");
}

}  // namespace ug_midi_device_test
