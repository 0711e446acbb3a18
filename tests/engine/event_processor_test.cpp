/*
 * Checks how a unit's event queue sorts, wakes its owner, merges outdated state changes, catches
 * up with the master clock and releases what is still pending. Events are queued by hand with
 * chosen time stamps, and the linked list is then read back from its first event. Some probes only
 * get a master, while the wake and state change tests need one in an opened rig.
 */
#include "engine/event_processor.h"

#include <gtest/gtest.h>

#include "test_bench.h"

namespace event_processor_test {

using namespace bench;

namespace {
// Lists time stamp and parm1 in queue order; the tests use parm1 as an arrival number, so events
// of equal time can be told apart.
std::vector<std::pair<uint32_t, int>> queue_of(const EventProcessor& p) {
    std::vector<std::pair<uint32_t, int>> out;
    for (const ug_event* e = p.first_event(); e; e = e->next) out.emplace_back(e->time_stamp, e->parm1);
    return out;
}
}  // namespace

TEST(EventQueue, OrderIsByTimeThenArrival) {
    Rig rig;
    RecordingProbe p;
    p.set_master(&rig.master);
    p.queue_event(new ug_event(20, 100, 1), false);
    p.queue_event(new ug_event(10, 100, 2), false);
    p.queue_event(new ug_event(20, 100, 3), false);
    p.queue_event(new ug_event(5, 100, 4), false);
    p.queue_event(new ug_event(30, 100, 5), false);
    // Both events at 20 keep their arrival order, 1 before 3.
    const std::vector<std::pair<uint32_t, int>> expect{{5, 4}, {10, 2}, {20, 1}, {20, 3}, {30, 5}};
    EXPECT_EQ(queue_of(p), expect);
}

TEST(EventQueue, WakeOnQueueUnlessSuspended) {
    Rig rig;
    auto* p = rig.root->add(new RecordingProbe(), 5);
    rig.open();
    ASSERT_TRUE(in_active_list(rig.master, p));
    p->sleep();
    ASSERT_TRUE(p->is_sleeping());
    ASSERT_FALSE(in_active_list(rig.master, p));

    // Even with the wake argument true, a suspended unit stays asleep and off the active list.
    p->set_flag(UGF_SUSPENDED);
    p->queue_event(new ug_event(3, 100), true);
    EXPECT_TRUE(p->is_sleeping());
    EXPECT_FALSE(in_active_list(rig.master, p));

    p->clear_flag(UGF_SUSPENDED);
    p->queue_event(new ug_event(4, 100), true);
    EXPECT_FALSE(p->is_sleeping());
    EXPECT_TRUE(in_active_list(rig.master, p));
}

TEST(EventQueue, StaleStateChangesOfOneConnectionKeepTheLatest) {
    Rig rig(64);
    auto* src = rig.root->add(new ScriptedSource(), 2);
    auto* p = rig.root->add(new RecordingProbe(), 1);
    connector* c = ug_base::connect_plugs(src->out(), p->in());
    rig.open();
    rig.master.run_sub_blocks(64);
    rig.master.run_sub_blocks(1);  // grid start is now 64
    ASSERT_EQ(rig.master.grid_start(), 64u);
    p->clear_queue();
    p->set_flag(UGF_SUSPENDED);
    // 10, 20 and 30 lie before the grid start of 64, so only the latest, 30, survives; 70 is still
    // ahead and stays.
    for (uint32_t t : {10u, 20u, 30u, 70u}) p->queue_state_change(t, c, ST_ONE_OFF);
    int left = 0;
    std::vector<uint32_t> times;
    for (const ug_event* e = p->first_event(); e; e = e->next, ++left) times.push_back(e->time_stamp);
    EXPECT_EQ(times, (std::vector<uint32_t>{30, 70}));
}

TEST(EventQueue, AlignToMasterClock) {
    Rig rig(100);
    rig.open();
    for (int i = 0; i < 10; ++i) rig.master.run_sub_blocks(100);
    ASSERT_EQ(rig.master.master_clock(), 1000u);
    RecordingProbe p;
    p.set_master(&rig.master);
    p.queue_event(new ug_event(900, 100, 1), false);
    p.queue_event(new ug_event(950, 100, 2), false);
    p.queue_event(new ug_event(1200, 100, 3), false);
    p.align_to_master_clock();
    // With the clock at 1000, the late events at 900 and 950 move up to it in their old order, and
    // 1200 keeps its time.
    const std::vector<std::pair<uint32_t, int>> expect{{1000, 1}, {1000, 2}, {1200, 3}};
    EXPECT_EQ(queue_of(p), expect);
    EXPECT_EQ(p.own_clock(), 1000u);
}

TEST(EventQueue, PendingCallbackIsFreedOnceWithItsUnit) {
    // ASan reports a leak or a double free if the payload is mishandled.
    Rig rig;
    // Not added to the rig's root, so the test itself must delete it.
    auto* p = new RecordingProbe();
    p->set_master(&rig.master);
    p->schedule_callback(50, &RecordingProbe::open);
    p->queue_event(new ug_event(60, UET_IO_FUNC, 0, 0, new io_func_record{p, nullptr}), false);
    EXPECT_EQ(count_events(*p, UET_RUN_FUNCTION), 1);
    // Both events are still queued here, so the deletion has to release their payloads.
    delete p;
}

}  // namespace event_processor_test
