// A refresh that clears the pending list (the engine deleted from inside a
// drain) ends the drain: the entries after it, whose objects may have gone
// with the engine, are dropped and never refreshed.
#include <gtest/gtest.h>

#include <vector>

#include "document/cug.h"
#include "engine/kv_audio_master.h"
#include "plugin/pending_list.h"
#include "tests/plugin/plugin_fixture.h"

namespace pending_list_test {

namespace {

struct Counted : Refreshable {
    void Refresh() override { ++refreshes; }
    int refreshes = 0;
};

// Deletes `victim` and clears the list, as a refresh that deletes the
// engine does.
struct EngineDeleter : Refreshable {
    EngineDeleter(PendingList& l, Counted* v) : list(l), victim(v) {}
    void Refresh() override {
        ++refreshes;
        delete victim;
        victim = nullptr;
        list.Clear();
    }
    PendingList& list;
    Counted* victim;
    int refreshes = 0;
};

class Document : public CUG {
public:
    void Refresh() override { ++refreshes; }
    int refreshes = 0;
};

}  // namespace

TEST(PendingListDrain, ARefreshThatClearsTheListDropsTheRestOfTheDrain) {
    PendingList list;
    auto* gone = new Counted();
    EngineDeleter deleter(list, gone);
    Document meter;
    Counted before;
    list.Push(&before);
    list.Push(&deleter);
    list.Push(gone);
    meter.SetPending(true);
    list.Push(&meter, &meter);
    list.Drain();  // a refresh of `gone` would read freed memory
    EXPECT_EQ(before.refreshes, 1);
    EXPECT_EQ(deleter.refreshes, 1);
    EXPECT_EQ(meter.refreshes, 0);
    EXPECT_FALSE(meter.IsPending()) << "dropped: it may be queued again";
    EXPECT_TRUE(list.Empty());

    // The next drain refreshes what was queued after.
    meter.SetPending(true);
    list.Push(&meter, &meter);
    list.Drain();
    EXPECT_EQ(meter.refreshes, 1);
    EXPECT_EQ(deleter.refreshes, 1);
}

// The application's refresh shows a queued message and deletes an engine
// that no longer runs; the master's own request to grow its event pool,
// queued after the message, goes with it.
TEST_F(PluginTest, EngineDeletedByAQueuedMessageTakesItsLaterRefreshesAlong) {
    TestHost h;
    KvVst* p = load(h);
    ASSERT_TRUE(p);
    h.resume();
    CKelvortanAppVST& app = p->application();
    KvAudioMaster* master = app.engine_master();
    ASSERT_TRUE(master);
    Document meter;
    app.request_gui_update(&meter);
    master->queue_message("Stopped");
    // Down to a quarter of the pool: the next pass asks the GUI thread for
    // more events.
    std::vector<ug_event*> taken;
    while (!master->event_pool().wants_growth() && taken.size() < 100000)
        taken.push_back(master->event_pool().take(0, UET_UI_NOTIFY));
    for (ug_event* e : taken) master->event_pool().give_back(e);
    ASSERT_TRUE(master->event_pool().wants_growth());
    block(h, 16);
    app.request_gui_update(&meter);  // already pending: not queued twice
    master->set_running(false);
    h.idle();
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "Stopped");
    EXPECT_EQ(app.engine_master(), nullptr);
    EXPECT_EQ(meter.refreshes, 1) << "queued before the message";
    EXPECT_TRUE(app.pending_list().Empty());
    h.idle();
    EXPECT_EQ(boxes.texts.size(), 1u);
}

}  // namespace pending_list_test
