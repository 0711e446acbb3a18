// The plug-in's idle work through the test host: idle clients, pending
// refreshes and messages, and the editor's share of them.
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/kv_audio_master.h"
#include "platform/message_boxes.h"
#include "platform/vst2/vst2_opcodes.h"
#include "plugin/kv_vst.h"
#include "plugin/kv_vst_editor.h"
#include "plugin/pending_list.h"
#include "tests/engine/alloc_counter.h"
#include "tests/plugin/plugin_fakes.h"
#include "tests/plugin/plugin_fixture.h"
#include "tools/testhost/test_host.h"

#if defined(_WIN32)
#include "tools/testhost/win32_host_windows.h"
#endif

namespace plugin_idle_test {

namespace {

// ---- idle and messages ----------------------------------------------------------------------

class Probe : public CUG {
public:
    // The return value decides whether the client stays listed. With keep set to false, the probe
    // is dropped after the call that returned it.
    bool OnIdleRefresh() override {
        ++idle_refreshes;
        return keep;
    }
    void Refresh() override { ++refreshes; }
    bool keep = true;
    int idle_refreshes = 0;
    int refreshes = 0;
};

// On the test's own thread AddIdleClient calls the client at once and lists it only if that call
// returns true. Adding a client twice calls it twice, so kept stands at 2 before the first idle
// pass.
TEST_F(PluginTest, IdleClientsAndPendingRefreshes) {
    TestHost h;
    KvVst* p = load(h);
    ASSERT_TRUE(p);
    CKelvortanAppVST& app = p->application();
    Probe once, kept;
    once.keep = false;
    app.AddIdleClient(&once);
    EXPECT_EQ(once.idle_refreshes, 1);
    EXPECT_FALSE(app.IsIdleClient(&once));
    app.AddIdleClient(&kept);
    app.AddIdleClient(&kept);
    EXPECT_EQ(kept.idle_refreshes, 2);
    // Adding from a second thread must not run the client's code there. The count therefore stays
    // at 1 until the idle pass makes the call, gets false and drops the client.
    std::thread other([&] { app.AddIdleClient(&once); });
    other.join();
    EXPECT_EQ(once.idle_refreshes, 1);  // listed without a call
    h.idle();
    EXPECT_EQ(once.idle_refreshes, 2);
    EXPECT_FALSE(app.IsIdleClient(&once));
    EXPECT_TRUE(app.IsIdleClient(&kept));
    // The callback of kept returns true, so an idle pass would not drop it. It has to be taken out
    // by hand, and as a local declared after h it is destroyed before the host.
    app.RemoveIdleClient(&kept);

    // A document queued twice is refreshed once; a cleared list lets it
    // queue again.
    app.request_gui_update(&kept);
    app.request_gui_update(&kept);
    EXPECT_TRUE(kept.IsPending());
    h.idle();
    EXPECT_EQ(kept.refreshes, 1);
    EXPECT_FALSE(kept.IsPending());
    app.request_gui_update(&kept);
    app.pending_list().Clear();
    EXPECT_FALSE(kept.IsPending());
    app.request_gui_update(&kept);
    h.idle();
    EXPECT_EQ(kept.refreshes, 2);
}

// Suspend empties the pending list and also resets the probe's pending mark. If the mark stayed
// set, the request after the second resume would count as a duplicate and the refresh would not
// come.
TEST_F(PluginTest, RefreshDroppedAtSuspendComesBackWithTheNextEngine) {
    TestHost h;
    KvVst* p = load(h);
    ASSERT_TRUE(p);
    Probe meter;
    h.resume();
    p->application().request_gui_update(&meter);
    h.suspend();
    EXPECT_FALSE(meter.IsPending());
    h.idle();
    EXPECT_EQ(meter.refreshes, 0);
    h.resume();
    p->application().request_gui_update(&meter);
    h.idle();
    EXPECT_EQ(meter.refreshes, 1);
}

TEST_F(PluginTest, PendingListTakesPushesFromAnotherThreadDuringDrains) {
    PendingList list;
    // The list stores pointers to the probes, so the vector gets its full size here and does not
    // grow while they are queued.
    std::vector<Probe> probes(2000);
    std::atomic<bool> done{false};
    std::thread audio([&] {
        for (Probe& p : probes) list.Push(&p);
        done = true;
    });
    while (!done) list.Drain();
    audio.join();
    // The loop can see done after a drain that missed the last pushes. This drain, after the join,
    // takes whatever is left, so each probe ends at exactly one refresh.
    list.Drain();
    for (const Probe& p : probes) EXPECT_EQ(p.refreshes, 1);
    EXPECT_TRUE(list.Empty());
}

// Pushes within the list's room allocate nothing; a drain of more than
// half of it makes room for twice that many on the GUI thread.
TEST_F(PluginTest, PendingListPushesAllocateNothingWithinItsRoom) {
    PendingList list;
    // Three times the initial room K is enough to overflow even after the first drain. Draining K
    // entries makes room for 2K, the next 3K pushes go past that, and draining those leaves room
    // for at least 6K.
    std::vector<Probe> probes(3 * PendingList::kInitialRoom);
    auto push = [&](size_t n) {
        // The counter covers just this loop. Each round needs a drain before it, because a probe
        // that is still pending would not be queued again.
        alloc_counter::Scope count;
        for (size_t i = 0; i < n; ++i) list.Push(&probes[i]);
        return count.allocations();
    };
    EXPECT_EQ(push(PendingList::kInitialRoom), 0);
    list.Drain();
    EXPECT_GT(push(probes.size()), 0) << "past the room";
    list.Drain();
    EXPECT_GE(list.Room(), 2 * probes.size());
    EXPECT_EQ(push(probes.size()), 0);
    list.Drain();
    // The first kInitialRoom probes were pushed in all three rounds, the others only in the two
    // full ones, hence 3 and 2 refreshes.
    for (size_t i = 0; i < probes.size(); ++i)
        EXPECT_EQ(probes[i].refreshes, i < PendingList::kInitialRoom ? 3 : 2) << i;
}

TEST_F(PluginTest, SuspendAndResumeWhileTheAudioThreadPlays) {
    TestHost h;
    KvVst* p = load(h);
    ASSERT_TRUE(p);
    h.set_block_size(64);
    h.resume();
    std::atomic<int> bad{0};
    // The input is a constant 0.5, so a sample may be the input or silence and nothing else. The
    // lambda counts into an atomic because the test body runs alongside the audio thread.
    AudioThread audio(h.effect(), 64, 0.5f, [&bad](const std::vector<float>& out) {
        for (float x : out)
            if (x != 0.0f && x != 0.5f) ++bad;
    });
    for (int i = 0; i < 200; ++i) {
        p->suspend();
        p->resume();
        // From the second round on, the rate differs from the one before, so each call while
        // running asks for a new engine under the playing thread.
        p->setSampleRate(i % 2 ? 48000.0f : 44100.0f);
    }
    audio.stop();
    EXPECT_EQ(bad.load(), 0);
    // Every replaced engine must be gone by now, or the count would be above one after 200 rounds.
    EXPECT_EQ(FakeEngine::alive.load(), 1);
}

// A message box that stays open while another thread queues work.
class BlockingRecorder : public MessageBoxService {
public:
    explicit BlockingRecorder(CKelvortanAppVST& app) : app_(app) {}
    void Show(const std::string& text, MessageIcon) override {
        texts.push_back(text);
        // Only the first box starts the thread. Messages queued during a box are shown in the same
        // pass, so without this return each box would queue the next and the pass would not end.
        if (texts.size() > 1) return;
        std::thread audio([this] {
            app_.queue_message("from the audio thread");
            app_.request_gui_update(&probe);
        });
        audio.join();  // would hang if the push waited for this box
    }
    CKelvortanAppVST& app_;
    Probe probe;
    std::vector<std::string> texts;
};

TEST_F(PluginTest, MessagesAreShownAtIdleWithoutHoldingTheLock) {
    TestHost h;
    KvVst* p = load(h);
    ASSERT_TRUE(p);
    CKelvortanAppVST& app = p->application();
    BlockingRecorder rec(app);
    set_message_box_service(&rec);
    h.resume();
    app.queue_message("Osc : file not found");
    EXPECT_TRUE(rec.texts.empty());
    h.idle();
    // The message queued while the first box was open is shown in the same
    // pass; the refresh it asked for waits for the next one.
    ASSERT_EQ(rec.texts.size(), 2u);
    EXPECT_EQ(rec.texts[0], "Osc : file not found");
    EXPECT_EQ(rec.texts[1], "from the audio thread");
    h.idle();
    EXPECT_GE(rec.probe.refreshes, 1);
    EXPECT_TRUE(app.IsEngineRunning());
    // The service is a shared pointer to a local recorder, so the fixture's recorder goes back in
    // before rec is destroyed.
    set_message_box_service(&boxes);
    h.suspend();
}

// ---- editor ---------------------------------------------------------------------------------

TEST_F(PluginTest, EditorSize) {
    // Width and height are corrected separately. Zero or less gives the default of 400 or 300, and
    // anything above 4096 is cut to 4096, so {-5, 250} becomes 400 by 250.
    const struct {
        int32_t width, height, expect_width, expect_height;
    } cases[] = {{320, 200, 320, 200}, {0, 0, 400, 300}, {-5, 250, 400, 250}, {100000, 70000, 4096, 4096}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        fake_config().editor_width = c.width;
        fake_config().editor_height = c.height;
        TestHost h;
        ASSERT_TRUE(load(h));
        const std::optional<ERect> r = h.edit_rect();
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->top, 0);
        EXPECT_EQ(r->left, 0);
        EXPECT_EQ(r->right, c.expect_width);
        EXPECT_EQ(r->bottom, c.expect_height);
    }
}

TEST_F(PluginTest, IdleWorkComesFromTheEditorWhileItIsOpen) {
    TestHost h;
    KvVst* p = load(h);
    ASSERT_TRUE(p);
    Probe probe;
    p->application().request_gui_update(&probe);
    int parent = 0;  // off Windows the view opens without a window
#if defined(_WIN32)
    Win32HostWindows windows;
    std::string error;
    void* window = windows.create_parent(320, 200, error);
    ASSERT_TRUE(window) << error;
#else
    void* window = &parent;
#endif
    EXPECT_EQ(h.edit_open(window), 1);
    EXPECT_TRUE(p->vst_editor()->is_view_open());
#if defined(_WIN32)
    windows.pump_messages();
    int w = 0, hgt = 0;
    ASSERT_TRUE(windows.child_size(window, w, hgt));
    EXPECT_EQ(w, 320);
    EXPECT_EQ(hgt, 200);
#endif
    // While the view is open, effIdle leaves the pending refresh alone and effEditIdle does it.
    // After edit_close the work goes back to effIdle, as the second request shows.
    h.dispatch(effIdle);
    EXPECT_EQ(probe.refreshes, 0);
    h.dispatch(effEditIdle);
    EXPECT_EQ(probe.refreshes, 1);
    h.edit_close();
    EXPECT_FALSE(p->vst_editor()->is_view_open());
    p->application().request_gui_update(&probe);
    h.dispatch(effIdle);
    EXPECT_EQ(probe.refreshes, 2);
    // A second open fills the view again.
    EXPECT_EQ(h.edit_open(window), 1);
    EXPECT_EQ(p->vst_editor()->patch(), &last_fake_document()->patch);
    h.edit_close();
#if defined(_WIN32)
    // The parent goes only after edit_close, since the view's window is its child.
    windows.destroy_parent(window);
#endif
    (void)parent;
}

}  // namespace

}  // namespace plugin_idle_test
