// The engine between the host's threads: the audio thread reaches it only
// through its hand-over, host threads never touch it, and what a host gave
// for an engine that went is not lost.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "plugin/kv_vst.h"
#include "tests/plugin/plugin_fixture.h"

namespace engine_handover_test {

namespace {

// Events given before a resume belong to the engine before it: the next
// audio call does not play them.
TEST_F(PluginTest, EventsGivenBeforeAResumeAreNotPlayed) {
    TestHost h;
    ASSERT_TRUE(load(h));
    h.set_block_size(64);
    h.resume();
    block(h, 64);
    std::vector<VstMidiEvent> stale = {midi(0, 0x90, 60, 100)};
    h.send_events(stale);
    h.suspend();
    h.resume();
    h.clear_records();
    block(h, 64);
    block(h, 64);
    EXPECT_TRUE(h.midi_out().empty());
    std::vector<VstMidiEvent> fresh = {midi(0, 0x90, 62, 100)};
    h.send_events(fresh);
    block(h, 64);
    ASSERT_EQ(h.midi_out().size(), 1u);
    EXPECT_EQ(h.midi_out()[0].bytes[1], 62);
}

// A value set for a running engine that is suspended before its next block
// reaches the document at idle, and the next engine takes it too.
TEST_F(PluginTest, AHostValueForAnEngineThatWentReachesTheDocument) {
    TestHost h;
    ASSERT_TRUE(load(h));
    h.set_block_size(64);
    h.resume();
    FakePatch& patch = last_fake_document()->patch;
    h.set_parameter(0, 0.3f);
    EXPECT_EQ(param(0)->set_calls, 0);
    h.suspend();
    h.idle();
    EXPECT_EQ(param(0)->set_calls, 1);
    EXPECT_EQ(param(0)->get_normalised(), 0.3f);
    EXPECT_TRUE(h.automation().empty()) << "not reported back";
    h.resume();
    block(h, 64);
    ASSERT_EQ(patch.engine_values.size(), 1u);
    EXPECT_EQ(patch.engine_values[0].second, 0.3f);
}

// Host parameter changes from another thread while the GUI thread suspends
// and resumes: each block's engine takes the changes (none is applied to an
// engine after it went, which the sanitizers would report).
TEST_F(PluginTest, ParameterChangesFromAnotherThreadAcrossResumes) {
    TestHost h;
    KvVst* p = load(h);
    ASSERT_TRUE(p);
    h.set_block_size(64);
    h.resume();
    AEffect* e = h.effect();
    std::atomic<bool> stop{false};
    std::thread host([&] {
        for (int k = 0; !stop; ++k) e->setParameter(e, 0, static_cast<float>(k % 10) / 10.0f);
    });
    AudioThread audio(e, 64, 0.0f);
    for (int i = 0; i < 200; ++i) {
        p->suspend();
        p->resume();
    }
    stop = true;
    host.join();
    audio.stop();
    EXPECT_EQ(FakeEngine::alive.load(), 1);
}

}  // namespace

}  // namespace engine_handover_test
