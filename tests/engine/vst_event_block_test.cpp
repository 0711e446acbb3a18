#include "engine/vst_event_block.h"

#include <gtest/gtest.h>

#include <cstddef>

#include "alloc_counter.h"

namespace vst_event_block_test {

namespace {
VstMidiEvent* midi(int32_t delta) {
    auto* e = new VstMidiEvent{};
    e->type = kVstMidiType;
    e->byteSize = sizeof(VstMidiEvent);
    e->deltaFrames = delta;
    e->midiData[0] = static_cast<char>(0x90);
    return e;
}
}  // namespace

TEST(VstRecords, LayoutOfTheBinaryInterface) {
    EXPECT_EQ(offsetof(VstMidiEvent, deltaFrames), 8u);
    EXPECT_EQ(offsetof(VstMidiEvent, midiData), 24u);
    EXPECT_EQ(offsetof(VstTimeInfo, ppqPos), 24u);
    EXPECT_EQ(offsetof(VstTimeInfo, barStartPos), 40u);
    EXPECT_EQ(offsetof(VstTimeInfo, samplesToNextClock), 80u);
    EXPECT_EQ(offsetof(VstTimeInfo, flags), 84u);
    EXPECT_EQ(offsetof(VstEvents, events), 2 * sizeof(void*));
}

TEST(VstEventBlock, GrowsByTenAndOwnsItsRecords) {
    VstEventBlock b;
    EXPECT_EQ(b.capacity(), 10);
    EXPECT_EQ(b.count(), 0);
    ASSERT_NE(b.events(), nullptr);
    for (int i = 0; i < 25; ++i) b.append(midi(i));
    EXPECT_EQ(b.count(), 25);
    EXPECT_EQ(b.capacity(), 30);
    EXPECT_EQ(b.events()->numEvents, 25);
    for (int i = 0; i < 25; ++i) EXPECT_EQ(b.at(i)->deltaFrames, i);
    b.clear();
    EXPECT_EQ(b.count(), 0);
    EXPECT_EQ(b.capacity(), 30);
    b.append(midi(7));
    EXPECT_EQ(b.at(0)->deltaFrames, 7);
    b.release();
    EXPECT_EQ(b.events(), nullptr);
    EXPECT_EQ(b.count(), 0);
    b.append(midi(3));  // a released block starts again
    EXPECT_EQ(b.count(), 1);
}

// Records from the block's own store are reused after each clear, so
// filling the block allocates nothing while the store has room; records
// beyond it are made with new and freed by the clear.
TEST(VstEventBlock, RecordsFromItsStoreAreReused) {
    VstEventBlock b;
    b.reserve_records(16);
    EXPECT_EQ(b.record_room(), 16);
    EXPECT_GE(b.capacity(), 16);
    VstMidiEvent* first = nullptr;
    {
        alloc_counter::Scope count;
        for (int round = 0; round < 10; ++round) {
            for (int i = 0; i < 16; ++i) {
                VstMidiEvent* r = b.append_record();
                EXPECT_EQ(r->deltaFrames, 0) << "zeroed";
                r->deltaFrames = i;
                if (round == 0 && i == 0) first = r;
            }
            EXPECT_EQ(b.at(15)->deltaFrames, 15);
            b.clear();
        }
        EXPECT_EQ(count.allocations(), 0);
    }
    EXPECT_EQ(b.append_record(), first);
    for (int i = 1; i < 20; ++i) b.append_record()->deltaFrames = i;
    EXPECT_EQ(b.count(), 20);
    EXPECT_EQ(b.at(19)->deltaFrames, 19);
    b.append(midi(7));
    EXPECT_EQ(b.at(20)->deltaFrames, 7);
    b.clear();  // frees the four made with new and the appended one
    EXPECT_EQ(b.count(), 0);
}

}  // namespace vst_event_block_test
