// The engine's event pools: taking and giving back allocates nothing, the
// GUI thread adds events that the audio thread takes over, a dry pool
// borrows from its backup and only the last one makes an event with new.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "alloc_counter.h"
#include "engine/ug_event_pool.h"

namespace ug_event_pool_test {

TEST(UgEventPool, TakesAndGivesBackWithoutAllocating) {
    ug_event_pool pool(8);
    EXPECT_EQ(pool.capacity(), 8u);
    EXPECT_EQ(pool.free_count(), 8u);
    std::vector<ug_event*> taken;
    taken.reserve(8);
    {
        alloc_counter::Scope count;
        for (int round = 0; round < 100; ++round) {
            for (int i = 0; i < 6; ++i) taken.push_back(pool.take(static_cast<uint32_t>(i), UET_MIDI, i, 2));
            for (ug_event* e : taken) ug_event::dispose(e);
            taken.clear();
        }
        EXPECT_EQ(count.allocations(), 0);
    }
    ug_event* e = pool.take(5, UET_PROG_CHANGE, 3, 4);
    EXPECT_EQ(e->time_stamp, 5u);
    EXPECT_EQ(e->event_type, UET_PROG_CHANGE);
    EXPECT_EQ(e->parm1, 3);
    EXPECT_EQ(e->parm2, 4);
    EXPECT_EQ(e->pool, &pool);
    EXPECT_EQ(pool.free_count(), 7u);
    ug_event::dispose(e);
    EXPECT_EQ(pool.allocated_count(), 0u);
}

// Below a quarter left the pool asks for more; the events the GUI thread
// adds are taken over at the next take, and a pool with nothing left
// borrows from its backup before it makes one with new.
TEST(UgEventPool, GrowsOnRequestAndBorrowsWhenDry) {
    ug_event_pool backup(2);
    ug_event_pool pool(4, &backup);
    std::vector<ug_event*> taken;
    for (int i = 0; i < 3; ++i) taken.push_back(pool.take(0, UET_MIDI));
    EXPECT_FALSE(pool.wants_growth());
    taken.push_back(pool.take(0, UET_MIDI));
    EXPECT_TRUE(pool.wants_growth()) << "no event left";
    taken.push_back(pool.take(0, UET_MIDI));
    EXPECT_EQ(taken.back()->pool, &backup);
    taken.push_back(pool.take(0, UET_MIDI));
    taken.push_back(pool.take(0, UET_MIDI));
    EXPECT_EQ(taken.back()->pool, nullptr) << "the last resort";
    EXPECT_EQ(backup.allocated_count(), 1u);
    pool.grow_if_wanted();
    EXPECT_EQ(pool.capacity(), 8u);
    EXPECT_FALSE(pool.wants_growth());
    taken.push_back(pool.take(0, UET_MIDI));
    EXPECT_EQ(taken.back()->pool, &pool) << "the added events";
    for (ug_event* e : taken) ug_event::dispose(e);
}

// One thread adds events while another takes and gives them back; every
// event is accounted for at the end.
TEST(UgEventPool, EventsAddedFromAnotherThreadWhileTaking) {
    ug_event_pool pool(16);
    std::atomic<bool> done{false};
    std::thread gui([&] {
        for (int i = 0; i < 200; ++i) pool.grow(4);
        done.store(true);
    });
    ug_event* held[8];
    while (!done.load()) {
        for (ug_event*& e : held) e = pool.take(0, UET_MIDI);
        for (ug_event* e : held) ug_event::dispose(e);
    }
    gui.join();
    // The added events are taken over once the first ones are out.
    std::vector<ug_event*> all;
    for (int i = 0; i < 17; ++i) all.push_back(pool.take(0, UET_MIDI));
    for (ug_event* e : all) ug_event::dispose(e);
    EXPECT_EQ(pool.capacity(), 16u + 800u);
    EXPECT_EQ(pool.free_count(), pool.capacity());
    EXPECT_EQ(pool.allocated_count(), 0u);
}

}  // namespace ug_event_pool_test
