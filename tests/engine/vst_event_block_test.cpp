#include "engine/vst_event_block.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {
vst::MidiEvent* midi(int32_t delta) {
    auto* e = new vst::MidiEvent{};
    e->type = vst::kMidiEventType;
    e->byte_size = sizeof(vst::MidiEvent);
    e->delta_frames = delta;
    e->midi_data[0] = static_cast<char>(0x90);
    return e;
}
}  // namespace

TEST(VstRecords, LayoutOfTheBinaryInterface) {
    EXPECT_EQ(offsetof(vst::MidiEvent, delta_frames), 8u);
    EXPECT_EQ(offsetof(vst::MidiEvent, midi_data), 24u);
    EXPECT_EQ(offsetof(vst::TimeInfo, ppq_pos), 24u);
    EXPECT_EQ(offsetof(vst::TimeInfo, bar_start_pos), 40u);
    EXPECT_EQ(offsetof(vst::TimeInfo, samples_to_next_clock), 80u);
    EXPECT_EQ(offsetof(vst::TimeInfo, flags), 84u);
    EXPECT_EQ(offsetof(vst::Events, events), 2 * sizeof(void*));
}

TEST(VstEventBlock, GrowsByTenAndOwnsItsRecords) {
    VstEventBlock b;
    EXPECT_EQ(b.capacity(), 10);
    EXPECT_EQ(b.count(), 0);
    ASSERT_NE(b.events(), nullptr);
    for (int i = 0; i < 25; ++i) b.append(midi(i));
    EXPECT_EQ(b.count(), 25);
    EXPECT_EQ(b.capacity(), 30);
    EXPECT_EQ(b.events()->num_events, 25);
    for (int i = 0; i < 25; ++i) EXPECT_EQ(b.at(i)->delta_frames, i);
    b.clear();
    EXPECT_EQ(b.count(), 0);
    EXPECT_EQ(b.capacity(), 30);
    b.append(midi(7));
    EXPECT_EQ(b.at(0)->delta_frames, 7);
    b.release();
    EXPECT_EQ(b.events(), nullptr);
    EXPECT_EQ(b.count(), 0);
    b.append(midi(3));  // a released block starts again
    EXPECT_EQ(b.count(), 1);
}
