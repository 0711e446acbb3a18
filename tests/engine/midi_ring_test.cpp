/*
 * Exercises a ring of MIDI events with one writer and several readers. The ring holds the events
 * and the write index, while each reader keeps its own read index, so one reader's pops take
 * nothing from another. The slowest connected reader decides when the ring is full. A reader may
 * also be a bare index held by the caller, through peek_at() and pop_at().
 */
#include "engine/midi_ring.h"

#include <gtest/gtest.h>

namespace midi_ring_test {

namespace {
MidiEvent ev(uint32_t t, uint32_t word) {
    MidiEvent e;
    e.time_stamp = t;
    e.word = word;
    return e;
}
}  // namespace

TEST(MidiRing, EmptyAndUnconnectedReaders) {
    midi_input none;
    EXPECT_TRUE(none.is_empty());
    midi_output ring;
    EXPECT_EQ(ring.size(), 400);
    midi_input r(&ring);
    EXPECT_TRUE(r.is_empty());
    const MidiEvent z = r.pop();
    EXPECT_EQ(z.time_stamp, 0u);
    EXPECT_EQ(z.word, 0u);
    EXPECT_EQ(z.reserved, 0u);
    EXPECT_EQ(r.read_index(), 0);  // an empty reader stays where it is
    EXPECT_TRUE(r.is_empty());
    EXPECT_EQ(r.peek().word, 0u);
}

TEST(MidiRing, TwoReadersEachReadEverything) {
    midi_output ring;
    midi_input a(&ring), b(&ring);
    // Shifts bind tighter than the ors, so the status is in the low byte, then the note, then the
    // velocity: the first word is 0x643C90.
    for (uint32_t i = 0; i < 5; ++i) ring.push(ev(i, 0x90 | (60 + i) << 8 | 100 << 16));
    EXPECT_EQ(a.peek().time_stamp, 0u);
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(a.pop().time_stamp, i);
    for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(b.pop().time_stamp, i);
    EXPECT_TRUE(b.is_empty());
    EXPECT_FALSE(a.is_empty());
    // b has read all five while a still stands at 3.
    EXPECT_EQ(ring.last_read_index(), 5);
    for (uint32_t i = 3; i < 5; ++i) EXPECT_EQ(a.pop().time_stamp, i);
    EXPECT_TRUE(a.is_empty());
    EXPECT_EQ(ring.dropped_count(), 0u);
}

TEST(MidiRing, AFullRingDropsNewEventsForTheSlowestReader) {
    midi_output ring;
    midi_input fast(&ring), slow(&ring);
    // 399 events fill the ring for a reader that has read nothing.
    for (uint32_t i = 0; i < 399; ++i) {
        EXPECT_TRUE(ring.push(ev(i, 0x90)));
        fast.pop();
    }
    EXPECT_FALSE(ring.push(ev(999, 0x90)));
    EXPECT_FALSE(ring.push(ev(1000, 0x90)));
    EXPECT_EQ(ring.dropped_count(), 2u);
    // Nothing the slow reader waits for was overwritten.
    for (uint32_t i = 0; i < 399; ++i) ASSERT_EQ(slow.pop().time_stamp, i);
    EXPECT_TRUE(slow.is_empty());
    EXPECT_TRUE(fast.is_empty());
    // Room again, also across the wrap.
    for (uint32_t i = 0; i < 600; ++i) {
        ASSERT_TRUE(ring.push(ev(2000 + i, 0x80)));
        ASSERT_EQ(fast.pop().time_stamp, 2000 + i);
        ASSERT_EQ(slow.pop().time_stamp, 2000 + i);
    }
}

TEST(MidiRing, ReadersAndRingMayGoInEitherOrder) {
    auto* ring = new midi_output();
    auto* r = new midi_input(ring);
    EXPECT_EQ(ring->reader_count(), 1);
    delete r;
    EXPECT_EQ(ring->reader_count(), 0);
    // Deleting the ring first clears the reader's source, which then reads as empty.
    midi_input kept(ring);
    delete ring;
    EXPECT_EQ(kept.source(), nullptr);
    EXPECT_TRUE(kept.is_empty());
}

TEST(MidiRing, IndexHeldElsewhere) {
    midi_output ring;
    ring.push(ev(7, 0xB0));
    int32_t at = 0;
    EXPECT_EQ(ring.peek_at(at).time_stamp, 7u);
    EXPECT_EQ(ring.pop_at(at).time_stamp, 7u);
    EXPECT_EQ(at, 1);
    EXPECT_TRUE(ring.is_empty_at(at));
    EXPECT_EQ(ring.pop_at(at).word, 0u);
    // Popping at an empty position returns zeros and leaves the caller's index alone.
    EXPECT_EQ(at, 1);
    ring.resize(4);
    EXPECT_EQ(ring.size(), 4);
    EXPECT_EQ(ring.write_index(), 0);
}

}  // namespace midi_ring_test
