#include "engine/kv_audio_master.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "test_bench.h"

namespace kv_audio_master_test {

using namespace bench;

TEST(SubBlockSize, ChosenFromHostBlockSize) {
    struct Case { int host, g; } cases[] = {
        {64, 64},   {128, 128}, {150, 75},   {191, 191},  {192, 96},   {441, 63},   {512, 128},
        {640, 80},  {960, 96},  {1000, 100}, {1023, 93},  {1024, 128}, {4096, 128}, {95, 95},
        {97, 97},   {1, 1},     {0, 1},      {-5, 1},     {96, 96},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KvAudioMaster::choose_sub_block_size(c.host), c.g) << c.host;
        if (c.host >= 96) {
            EXPECT_EQ(c.host % c.g, 0) << c.host;
        }
    }
}

TEST(SubBlockSize, BlockOfZeroDoesNotHang) {
    Rig rig(0);
    EXPECT_EQ(rig.master.sub_block_size(), 1);
    auto* p = rig.root->add(new RecordingProbe(), 1);
    rig.open();
    rig.master.run_sub_blocks(0);
    rig.master.run_sub_blocks(-3);
    EXPECT_EQ(rig.master.master_clock(), 0u);
    rig.master.run_sub_blocks(3);
    EXPECT_EQ(to_text(p->log), "R0:0+1 R1:0+1 R2:0+1 ");
}

namespace {
// Records the pass lengths and positions of its calls.
class PassRecorder : public ug_base {
public:
    void process_with_events(int n) override {
        passes.push_back({master()->master_clock(), master()->grid_start(), n});
        ug_base::process_with_events(n);
    }
    struct Pass {
        uint32_t clock, grid;
        int n;
        bool operator==(const Pass& o) const { return clock == o.clock && grid == o.grid && n == o.n; }
    };
    std::vector<Pass> passes;
};
}  // namespace

TEST(RunSubBlocks, PassesNeverCrossTheGrid) {
    {
        Rig rig(512);
        ASSERT_EQ(rig.master.sub_block_size(), 128);
        auto* r = rig.root->add(new PassRecorder(), 1);
        rig.open();
        rig.master.run_sub_blocks(512);
        const std::vector<PassRecorder::Pass> expect{{0, 0, 128}, {128, 128, 128}, {256, 256, 128}, {384, 384, 128}};
        EXPECT_EQ(r->passes, expect);
    }
    {
        Rig rig(128);
        auto* r = rig.root->add(new PassRecorder(), 1);
        rig.open();
        rig.master.run_sub_blocks(128);
        rig.master.run_sub_blocks(100);
        rig.master.run_sub_blocks(128);
        const std::vector<PassRecorder::Pass> expect{{0, 0, 128}, {128, 128, 100}, {228, 128, 28}, {256, 256, 100}};
        EXPECT_EQ(r->passes, expect);
        EXPECT_EQ(rig.master.master_clock(), 356u);
        EXPECT_EQ(r->own_clock(), 356u);
    }
}

namespace {
// At its first pass wakes its targets by queueing an event on each.
class Waker : public ug_base {
public:
    void process_with_events(int n) override {
        if (!done) {
            for (ug_base* t : targets) t->queue_event(new ug_event(master()->master_clock(), 100), true);
            done = true;
        }
        ug_base::process_with_events(n);
    }
    std::vector<ug_base*> targets;
    bool done = false;
};
}  // namespace

TEST(RunSubBlocks, WakeOrdering) {
    Rig rig(16);
    auto* ahead = rig.root->add(new PassRecorder(), 5);
    auto* equal = rig.root->add(new PassRecorder(), 3);
    auto* waker = rig.root->add(new Waker(), 3);
    auto* behind = rig.root->add(new PassRecorder(), 1);
    for (ug_base* u : {static_cast<ug_base*>(ahead), static_cast<ug_base*>(equal), static_cast<ug_base*>(behind)})
        u->set_sleeping(true);
    waker->targets = {ahead, equal, behind};
    rig.open();
    rig.master.run_sub_blocks(16);
    rig.master.run_sub_blocks(16);
    // Higher order than the running unit: starts at the next pass, its clock
    // the sub-block end; equal or lower: runs in this pass.
    ASSERT_EQ(ahead->passes.size(), 1u);
    EXPECT_EQ(ahead->passes[0].clock, 16u);
    EXPECT_EQ(ahead->own_clock(), 32u);
    ASSERT_EQ(equal->passes.size(), 2u);
    EXPECT_EQ(equal->passes[0].clock, 0u);
    ASSERT_EQ(behind->passes.size(), 2u);
    EXPECT_EQ(behind->own_clock(), 32u);
    // Order in the list: descending sort order, equal orders in arrival order.
    std::vector<int32_t> orders;
    for (const EventProcessor* u = rig.master.active_head(); u; u = u->next_active()) orders.push_back(u->sort_order());
    EXPECT_EQ(orders, (std::vector<int32_t>{5, 3, 3, 1}));
    EXPECT_EQ(rig.master.active_head()->next_active(), waker);
}

namespace {
// Removes itself and then a neighbour from the list during its pass, and
// wakes another unit afterwards.
class Remover : public ug_base {
public:
    void process_with_events(int n) override {
        ug_base::process_with_events(n);
        if (victim) {
            master()->remove_active(this);
            master()->remove_active(victim);
            victim = nullptr;
            late->queue_event(new ug_event(master()->master_clock(), 100), true);
        }
    }
    ug_base* victim = nullptr;
    ug_base* late = nullptr;
};
}  // namespace

TEST(RunSubBlocks, ListChangesDuringAPassKeepTheWalkOnTheList) {
    Rig rig(16);
    auto* r = rig.root->add(new Remover(), 5);
    auto* victim = rig.root->add(new PassRecorder(), 4);
    auto* late = rig.root->add(new PassRecorder(), 3);
    late->set_sleeping(true);
    r->victim = victim;
    r->late = late;
    rig.open();
    rig.master.run_sub_blocks(16);
    EXPECT_TRUE(victim->passes.empty());  // removed before its turn
    ASSERT_EQ(late->passes.size(), 1u);   // woken behind the running unit: runs now
    EXPECT_EQ(late->own_clock(), 16u);
}

namespace {
// Takes its codes 100 and up as events: every one counts.
class EventProbe : public RecordingProbe {
public:
    ug_base* create() override { return new EventProbe(); }
    bool gui_message_is_event(int32_t code) const override { return code >= 100; }
};
}  // namespace

TEST(EngineMail, WhileNoBlockRunsEachKindKeepsItsLatestValueAndNoWriterWaits) {
    Rig rig(16);
    auto* p = rig.root->add(new RecordingProbe(), 1);
    rig.open();
    rig.master.run_sub_blocks(16);
    // Far more than any bounded queue would take, three kinds interleaved.
    for (int i = 1; i <= 5000; ++i)
        for (int code = 1; code <= 3; ++code) ASSERT_TRUE(rig.master.post_to_engine(p, code, code * 100000 + i));
    ASSERT_TRUE(rig.master.post_to_engine(p, 1, 7));  // kind 1's latest post is now the last
    p->log.clear();
    rig.master.run_sub_blocks(16);
    const std::vector<std::pair<int32_t, int32_t>> expected = {{2, 205000}, {3, 305000}, {1, 7}};
    EXPECT_EQ(p->gui_messages, expected);
    for (const Entry& e : p->log)
        if (e.kind == 'E') {
            EXPECT_EQ(e.time, 16u);  // at the first sample of the block
        }
    EXPECT_EQ(rig.master.mail().lane_nodes(), 0u);
    p->gui_messages.clear();
    rig.master.run_sub_blocks(16);
    EXPECT_TRUE(p->gui_messages.empty());
}

TEST(EngineMail, EventsAndKindsBeyondTheSlotsArriveEveryOneInOrder) {
    Rig rig(16);
    auto* p = rig.root->add(new EventProbe(), 1);
    rig.open();
    rig.master.run_sub_blocks(16);
    for (int i = 0; i < 300; ++i) ASSERT_TRUE(rig.master.post_to_engine(p, 100 + i % 2, i));
    // Kinds 1 to 4 fill the unit's slots; kinds 5 and 6 go behind the events.
    for (int code = 1; code <= 6; ++code) ASSERT_TRUE(rig.master.post_to_engine(p, code, -code));
    rig.master.run_sub_blocks(16);
    ASSERT_EQ(p->gui_messages.size(), 306u);
    for (int code = 1; code <= 4; ++code)
        EXPECT_EQ(p->gui_messages[static_cast<size_t>(code - 1)], std::make_pair(code, -code));
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(p->gui_messages[static_cast<size_t>(4 + i)], std::make_pair(100 + i % 2, i));
    EXPECT_EQ(p->gui_messages[304], std::make_pair(5, -5));
    EXPECT_EQ(p->gui_messages[305], std::make_pair(6, -6));
    // The lane's nodes are reused: as many again make no more.
    const size_t made = rig.master.mail().lane_nodes();
    for (int i = 0; i < 300; ++i) ASSERT_TRUE(rig.master.post_to_engine(p, 100, i));
    rig.master.run_sub_blocks(16);
    EXPECT_EQ(rig.master.mail().lane_nodes(), made);
}

TEST(EngineMail, DeliveryBeforeTheFirstBlockAndAfterStop) {
    Rig rig(16);
    auto* p = rig.root->add(new RecordingProbe(), 1);
    rig.master.open(rig.root.get());
    // Built, not running, clock 0: carried out at once on this thread.
    EXPECT_TRUE(rig.master.post_to_engine(p, 4, 2));
    ASSERT_EQ(p->gui_messages.size(), 1u);
    EXPECT_EQ(p->gui_messages[0], std::make_pair(4, 2));
    rig.master.set_running(true);
    rig.master.run_sub_blocks(16);
    rig.master.set_running(false);
    EXPECT_FALSE(rig.master.post_to_engine(p, 5, 0));  // stopped after running: refused
    rig.master.set_running(true);
    rig.master.close_gui_queue();
    EXPECT_FALSE(rig.master.post_to_engine(p, 6, 0));
    rig.master.run_sub_blocks(16);
    EXPECT_EQ(p->gui_messages.size(), 1u);
}

TEST(EngineMail, WritersOnSeveralThreadsBesideTheAudioThread) {
    Rig rig(16);
    constexpr int kWriters = 4, kEach = 3000;
    std::vector<EventProbe*> probes;
    for (int w = 0; w < kWriters; ++w) probes.push_back(rig.root->add(new EventProbe(), 1));
    rig.open();
    std::atomic<int> finished{0};
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&, w] {
            for (int i = 0; i < kEach; ++i) {
                EXPECT_TRUE(rig.master.post_to_engine(probes[static_cast<size_t>(w)], 1, i));
                EXPECT_TRUE(rig.master.post_to_engine(probes[static_cast<size_t>(w)], 100, i));
            }
            ++finished;
        });
    }
    while (finished.load() < kWriters) rig.master.run_sub_blocks(16);
    for (auto& t : writers) t.join();
    rig.master.run_sub_blocks(16);
    for (EventProbe* p : probes) {
        // Every event in its order; the kind's values only rise, ending with the last.
        int next_event = 0, last_kind = -1;
        for (const auto& [code, value] : p->gui_messages) {
            if (code == 100) {
                EXPECT_EQ(value, next_event++);
            } else {
                EXPECT_GT(value, last_kind);
                last_kind = value;
            }
        }
        EXPECT_EQ(next_event, kEach);
        EXPECT_EQ(last_kind, kEach - 1);
    }
}

TEST(EngineMail, HostParametersAreAppliedAtTheNextBlock) {
    Rig rig(16);
    rig.open();
    rig.master.mark_host_parameters_dirty();
    EXPECT_EQ(rig.app.apply_calls, 0);
    rig.master.run_sub_blocks(16);
    EXPECT_EQ(rig.app.apply_calls, 1);
    rig.master.run_sub_blocks(16);
    EXPECT_EQ(rig.app.apply_calls, 1);
}

namespace {
// Asks for the time information at the start of each of its passes.
class TimeReader : public ug_base {
public:
    void process_with_events(int n) override {
        const VstTimeInfo* t = master()->get_time_info(filter);
        seen.push_back(t ? *t : VstTimeInfo{});
        got.push_back(t != nullptr);
        ug_base::process_with_events(n);
    }
    int32_t filter = kVstPpqPosValid | kVstBarsValid;
    std::vector<VstTimeInfo> seen;
    std::vector<bool> got;
};
}  // namespace

TEST(TimeInfo, AdjustedToTheGridCell) {
    Rig rig(128, 48000.0f);
    auto* r = rig.root->add(new TimeReader(), 1);
    rig.open();
    rig.app.has_time = true;
    VstTimeInfo& host = rig.app.time;
    host.samplePos = 1000;
    host.sampleRate = 48000;
    host.ppqPos = 2.0;
    host.tempo = 120;
    host.barStartPos = 2.0;  // bars of two quarter notes
    host.timeSigNumerator = 2;
    host.timeSigDenominator = 4;
    host.samplesToNextClock = 77;
    host.flags = kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstTimeSigValid | kVstTransportPlaying;

    rig.master.run_sub_blocks(100);  // grid start 0, host block start 0
    rig.master.run_sub_blocks(128);  // passes at 100 (grid 0) and 128 (grid 128)
    ASSERT_EQ(r->seen.size(), 3u);
    EXPECT_EQ(rig.app.last_filter & 0x2A00, 0x2A00);

    // First block: delta 0.
    EXPECT_DOUBLE_EQ(r->seen[0].samplePos, 1000.0);
    EXPECT_DOUBLE_EQ(r->seen[0].ppqPos, 2.0);
    EXPECT_EQ(r->seen[0].samplesToNextClock, 0);
    // Second block, first pass: the cell began 100 samples before the host
    // block: h = 0.001 clocks per sample, f = 48 - 0.1.
    EXPECT_DOUBLE_EQ(r->seen[1].samplePos, 900.0);
    EXPECT_NEAR(r->seen[1].ppqPos, 47.9 / 24.0, 1e-12);
    EXPECT_NEAR(r->seen[1].samplesToNextClock, -900, 1);
    // Second pass: delta 28.
    EXPECT_DOUBLE_EQ(r->seen[2].samplePos, 1028.0);
    EXPECT_NEAR(r->seen[2].ppqPos, (48.0 + 0.028) / 24.0, 1e-12);
    EXPECT_NEAR(r->seen[2].samplesToNextClock, -28, 1);
    for (const VstTimeInfo& t : r->seen) EXPECT_EQ(t.flags, host.flags);  // OR-ed in: unchanged when already set
    // Bars asked for: the start of the bar that holds the cell's position
    // (2.0, then 1.9958 in the cell that began in the earlier block, in the
    // bar before, then 2.0012).
    EXPECT_DOUBLE_EQ(r->seen[0].barStartPos, 2.0);
    EXPECT_DOUBLE_EQ(r->seen[1].barStartPos, 0.0);
    EXPECT_DOUBLE_EQ(r->seen[2].barStartPos, 2.0);
}

// Without a time signature the bar's length is not known: the host's bar
// start stays as it gave it, in every cell.
TEST(TimeInfo, BarStartWithoutATimeSignatureIsTheHosts) {
    Rig rig(128, 48000.0f);
    auto* r = rig.root->add(new TimeReader(), 1);
    rig.open();
    rig.app.has_time = true;
    VstTimeInfo& host = rig.app.time;
    host.sampleRate = 48000;
    host.ppqPos = 2.0;
    host.tempo = 120;
    host.barStartPos = 2.0;
    host.flags = kVstPpqPosValid | kVstTempoValid | kVstBarsValid;
    rig.master.run_sub_blocks(100);
    rig.master.run_sub_blocks(128);
    ASSERT_EQ(r->seen.size(), 3u);
    for (const VstTimeInfo& t : r->seen) EXPECT_DOUBLE_EQ(t.barStartPos, 2.0);
}

TEST(TimeInfo, FlagAddedOnceTempoZeroAndNoHostRecord) {
    Rig rig(16, 44100.0f);
    auto* r = rig.root->add(new TimeReader(), 1);
    r->filter = kVstPpqPosValid;
    rig.open();
    rig.app.has_time = true;
    rig.app.time.ppqPos = 3.5;
    rig.app.time.tempo = 0.0;
    rig.app.time.samplesToNextClock = 12;
    rig.app.time.barStartPos = 1.25;
    rig.app.time.flags = kVstTransportPlaying;
    rig.master.run_sub_blocks(16);
    ASSERT_EQ(r->seen.size(), 1u);
    EXPECT_EQ(r->seen[0].flags, kVstTransportPlaying | kVstPpqPosValid);
    EXPECT_DOUBLE_EQ(r->seen[0].ppqPos, 3.5);
    EXPECT_EQ(r->seen[0].samplesToNextClock, 12);  // no tempo: left as the host gave it
    EXPECT_DOUBLE_EQ(r->seen[0].barStartPos, 1.25) << "bars not asked for: the host's bar start";
    EXPECT_EQ(rig.app.last_filter & 0x2A00, 0x2A00) << "the host is asked for bars all the same";

    rig.app.has_time = false;
    rig.master.run_sub_blocks(16);
    ASSERT_EQ(r->got.size(), 2u);
    EXPECT_FALSE(r->got[1]);
}

TEST(Master, IoFunctionsRunWithTheMasterClock) {
    Rig rig(16);
    auto* p = rig.root->add(new RecordingProbe(), 1);
    rig.open();
    rig.master.run_sub_blocks(16);
    static ug_base* called = nullptr;
    ug_event e(0, UET_IO_FUNC, 0, 0, new io_func_record{p, [](ug_base* u) { called = u; }});
    rig.master.handle_event(&e);
    EXPECT_EQ(called, p);
    EXPECT_EQ(p->own_clock(), 16u);
    EXPECT_EQ(e.payload, nullptr);
}

}  // namespace kv_audio_master_test
