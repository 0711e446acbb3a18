// The plug-in shell driven through the test host: the same code runs the
// plug-in object natively (under the sanitizers) and under Wine.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>
#include <thread>

#include "common/fourcc.h"
#include "common/paths.h"
#include "document/container.h"
#include "document/line.h"
#include "document/plug.h"
#include "engine/kv_audio_master.h"
#include "platform/vst2/vst2_opcodes.h"
#include "plugin/kv_vst.h"
#include "plugin/kv_vst_editor.h"
#include "plugin/param_info.h"
#include "document/programs/program_chunk.h"
#include "platform/message_boxes.h"
#include "plugin/patch_plugin_document.h"
#include "plugin/plugin_path.h"
#include "plugin/pending_list.h"
#include "plugin/vst_main.h"
#include "tests/engine/alloc_counter.h"
#include "tests/plugin/plugin_fakes.h"
#include "tests/plugin/plugin_fixture.h"
#include "tests/support/midi_patch.h"
#include "tests/support/midi_patch_check.h"
#include "tests/support/soundfont_patch.h"
#include "tests/support/module_patch.h"
#include "tests/support/module_patch_check.h"
#include "tests/support/oscillator_patch.h"
#include "tests/support/oscillator_patch_check.h"
#include "tools/testhost/smf_reader.h"
#include "tools/testhost/test_host.h"

#if defined(_WIN32)
#include "tools/testhost/win32_host_windows.h"
#endif

namespace {


// ---- entry point ----------------------------------------------------------------------------

TEST_F(PluginTest, EntryPointAnswersNullForOldHostsAndFailedStartUps) {
    struct Case {
        const char* what;
        int32_t version;
        void (*setup)(FakeConfig&);
        size_t messages;
    };
    const Case cases[] = {
        {"host version 0", 0, [](FakeConfig&) {}, 0},
        {"document not loaded", 2400, [](FakeConfig& c) { c.load_ok = false; }, 0},
        {"archive error while loading", 2400, [](FakeConfig& c) { c.throw_on_load = true; }, 1},
        {"no sub-container", 2400, [](FakeConfig& c) { c.has_sub_container = false; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fake_config() = FakeConfig();
        c.setup(fake_config());
        boxes.texts.clear();
        HostSettings s;
        s.version = c.version;
        TestHost h(s);
        std::string error;
        EXPECT_FALSE(h.load(&kv_vst_main, error));
        ASSERT_EQ(boxes.texts.size(), c.messages);
        if (c.messages) {
            EXPECT_EQ(boxes.texts[0], "archive: unexpected end of the patch data");
        }
    }
    // Version 0 creates nothing at all.
    HostSettings old;
    old.version = 0;
    TestHost h(old);
    std::string error;
    EXPECT_FALSE(h.load(&kv_vst_main, error));
    EXPECT_EQ(h.calls(audioMasterVersion), 1);
    EXPECT_EQ(h.calls(audioMasterNeedIdle), 0);
}

TEST_F(PluginTest, EntryPointInstallsThePlatformMessageBoxesUnlessOthersAreSet) {
    {
        TestHost h;
        ASSERT_TRUE(load(h));
        EXPECT_EQ(message_box_service(), &boxes);
    }
    set_message_box_service(nullptr);
    TestHost h;
    ASSERT_TRUE(load(h));
    EXPECT_EQ(message_box_service(), &platform_message_box_service());
}

TEST_F(PluginTest, PublishesThePatch) {
    TestHost h;
    KvVst* p = load(h);
    ASSERT_TRUE(p);
    const AEffect* e = h.effect();
    EXPECT_EQ(e->numParams, 4);
    EXPECT_EQ(e->numPrograms, 4);
    EXPECT_EQ(e->numInputs, 2);
    EXPECT_EQ(e->numOutputs, 2);
    EXPECT_EQ(e->uniqueID, 0x4b566674);
    EXPECT_TRUE(e->flags & effFlagsIsSynth);
    EXPECT_TRUE(e->flags & effFlagsHasEditor);
    EXPECT_TRUE(e->flags & effFlagsProgramChunks);
    EXPECT_TRUE(e->flags & effFlagsCanReplacing);
    EXPECT_EQ(last_fake_document()->wire_calls, 1);
    EXPECT_GE(h.calls(audioMasterNeedIdle), 1);
    EXPECT_EQ(h.effect_name().text, "Fake Patch");
    EXPECT_EQ(h.vendor_string().text, "Kelvortan Tests");
    EXPECT_EQ(h.product_string().text, "Fake Product");
    EXPECT_EQ(h.vendor_version(), 1);
    EXPECT_EQ(h.parameter_name(0).text, "Cutoff");
    EXPECT_EQ(h.parameter_label(0).text, "dB");
    EXPECT_EQ(h.parameter_display(0).text, std::string("0.250 of a rather long display text").substr(0, 31));
    EXPECT_EQ(h.parameter_name(2).text, std::string("A parameter name far longer than thirty-one characters").substr(0, 31));
    EXPECT_FALSE(h.parameter_name(2).overran);
    // Program names fill at most the host's 24 bytes.
    const HostText long_name = h.program_name_indexed(1);
    EXPECT_EQ(long_name.text, std::string("A program name longer than twenty-four characters").substr(0, 23));
    EXPECT_FALSE(long_name.overran);

    // Without a "Patch Select" the host sees one program.
    fake_config().patch_select = false;
    TestHost h2;
    ASSERT_TRUE(load(h2));
    EXPECT_EQ(h2.effect()->numPrograms, 1);
}

TEST_F(PluginTest, IndexesOutOfRangeAreIgnored) {
    TestHost h;
    ASSERT_TRUE(load(h));
    const int32_t params = h.effect()->numParams;
    const int32_t programs = h.effect()->numPrograms;
    for (int32_t i : {-1, params, params + 100}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(h.get_parameter(i), 0.0f);
        h.set_parameter(i, 0.75f);
        EXPECT_EQ(h.can_be_automated(i), 0);
        EXPECT_EQ(h.parameter_name(i).text, "");
        EXPECT_EQ(h.parameter_label(i).text, "");
        EXPECT_EQ(h.parameter_display(i).text, "");
    }
    for (int i = 0; i < params; ++i) EXPECT_EQ(param(i)->set_calls, 0);
    EXPECT_EQ(h.can_be_automated(0), 1);
    EXPECT_EQ(h.can_be_automated(3), 0);  // a meter

    h.set_program(2);
    for (int32_t p : {-1, programs, programs + 1}) {
        SCOPED_TRACE(p);
        h.set_program(p);
        EXPECT_EQ(h.get_program(), 2);
        EXPECT_EQ(last_fake_document()->patch.current_program, 2);
        EXPECT_EQ(h.program_name_indexed(p).text, "");
        EXPECT_EQ(h.copy_program(p), 0);
    }
    EXPECT_EQ(last_fake_document()->patch.copy_calls.load(), 0);
    EXPECT_EQ(h.copy_program(programs - 1), 1);
    EXPECT_EQ(last_fake_document()->patch.program_names[3], "Program 2");
    EXPECT_EQ(h.program_name().text, "Program 2");
    h.set_program_name("Renamed");
    EXPECT_EQ(h.program_name().text, "Renamed");
}

TEST_F(PluginTest, CanDoIsExact) {
    const struct {
        bool midi_in, midi_out;
        const char* text;
        intptr_t answer;
    } cases[] = {
        {true, true, "receiveVstMidiEvent", 1},     {false, true, "receiveVstMidiEvent", -1},
        {true, true, "sendVstMidiEvent", 1},        {true, false, "sendVstMidiEvent", -1},
        {true, true, "ReceiveVstMidiEvent", 0},     {true, true, "receiveVstMidiEvents", 0},
        {true, true, "receiveVstMidiEven", 0},      {true, true, "receiveVstEvents", 0},
        {true, true, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        fake_config().midi_in = c.midi_in;
        fake_config().midi_out = c.midi_out;
        TestHost h;
        ASSERT_TRUE(load(h));
        EXPECT_EQ(h.can_do(c.text), c.answer);
    }
}

TEST_F(PluginTest, OutputPinProperties) {
    const struct {
        int32_t outputs, flags, stereo;
    } cases[] = {{2, 3, kVstPinIsActive | kVstPinIsStereo}, {3, 3, kVstPinIsActive}, {2, 1, kVstPinIsActive}};
    for (const auto& c : cases) {
        fake_config().outputs = c.outputs;
        fake_config().plugin_flags = c.flags;
        TestHost h;
        ASSERT_TRUE(load(h));
        for (int32_t i = 0; i < c.outputs; ++i) {
            const HostPin pin = h.output_properties(i);
            ASSERT_TRUE(pin.given);
            EXPECT_EQ(pin.properties.flags, c.stereo);
        }
        EXPECT_FALSE(h.output_properties(c.outputs).given);
        EXPECT_FALSE(h.output_properties(-1).given);
        EXPECT_FALSE(h.input_properties(0).given);
    }
    TestHost h;
    fake_config() = FakeConfig();
    ASSERT_TRUE(load(h));
    const HostPin right = h.output_properties(1);
    EXPECT_STREQ(right.properties.label, "Right Output Channel");
    EXPECT_STREQ(right.properties.shortLabel, "Right O");
}

// ---- audio and MIDI -------------------------------------------------------------------------

TEST_F(PluginTest, AudioPassesThroughInBothModes) {
    for (bool accumulate : {false, true}) {
        SCOPED_TRACE(accumulate);
        TestHost h;
        ASSERT_TRUE(load(h));
        h.set_block_size(256);
        h.resume();
        RenderJob job;
        job.frames = 1000;
        job.sine_hz = 441.0;
        job.accumulate = accumulate;
        job.accumulate_base = 0.25f;
        const RenderResult r = h.render(job);
        ASSERT_EQ(r.error, "");
        EXPECT_EQ(r.non_finite, 0);
        const float base = accumulate ? 0.25f : 0.0f;
        for (int64_t i = 0; i < job.frames; i += 37) {
            const float x = 0.5f * static_cast<float>(std::sin(2.0 * 3.14159265358979 * 441.0 * static_cast<double>(i) / 44100.0));
            EXPECT_NEAR(r.outputs[0][static_cast<size_t>(i)], base + x, 1e-4) << i;
            EXPECT_NEAR(r.outputs[1][static_cast<size_t>(i)], base + x, 1e-4) << i;
        }
    }
}

TEST_F(PluginTest, SilenceWithoutARunningEngine) {
    TestHost h;
    ASSERT_TRUE(load(h));
    // Never resumed.
    for (float x : block(h, 64, 0.5f)) EXPECT_EQ(x, 0.0f);
    h.resume();
    EXPECT_EQ(block(h, 64, 0.5f)[10], 0.5f);
    h.suspend();
    for (float x : block(h, 64, 0.5f)) EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(FakeEngine::alive.load(), 0);
}

TEST_F(PluginTest, FeedbackAndNoteSourceErrorsGiveTheMessageAndSilence) {
    const struct {
        int32_t code;
        bool documents;
        const char* text;
    } cases[] = {
        {1, true, "This patch contains a FEEDBACK path, Please remove.\n Main.Osc -> Main.Filter"},
        {2, true,
         "ERROR: You have more than one 'MidiToCv', 'Soundfont Player', or 'Drum Trigger' in same container (or in a "
         "sub-container)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        fake_config().build_error = c.code;
        boxes.texts.clear();
        TestHost h;
        KvVst* p = load(h);
        ASSERT_TRUE(p);
        h.resume();
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_EQ(boxes.texts[0], c.text);
        EXPECT_EQ(p->application().engine_master(), nullptr);
        EXPECT_EQ(FakeEngine::alive.load(), 0);
        for (float x : block(h, 32, 0.5f)) EXPECT_EQ(x, 0.0f);
        h.idle();
        EXPECT_EQ(boxes.texts.size(), 1u);  // shown once
    }
}

TEST_F(PluginTest, FeedbackMessageNamesMissingModules) {
    fake_config().build_error = 1;
    fake_config().feedback_documents = false;
    TestHost h;
    ASSERT_TRUE(load(h));
    h.resume();
    ASSERT_EQ(boxes.texts.size(), 1u);
    const std::string& t = boxes.texts[0];
    EXPECT_EQ(t.rfind("This patch contains a FEEDBACK path, Please remove.\n ?.? -> ?.", 0), 0u) << t;
    EXPECT_NE(t.find("HiddenUnit"), std::string::npos) << t;
}

TEST_F(PluginTest, MidiEdgeCases) {
    const struct {
        const char* what;
        int32_t delta;
        uint8_t status, d1, d2;
        uint32_t echo_delay;
        int32_t first_block_count;  // events back after block 1
        int32_t expect_delta;       // of the one event, in the block it comes back
        uint8_t expect_d2;
    } cases[] = {
        {"negative delta", -5, 0x90, 60, 100, 0, 1, 0, 100},
        {"program change", 0, 0xC3, 5, 0, 0, 1, 0, 0xFF},
        {"channel pressure", 3, 0xD0, 40, 9, 0, 1, 3, 0xFF},
        {"event at sample 10", 10, 0x80, 60, 0, 0, 1, 10, 0},
        {"past the block end", 60, 0x90, 62, 90, 10, 0, 6, 90},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fake_config().midi_delay = c.echo_delay;
        TestHost h;
        KvVst* p = load(h);
        ASSERT_TRUE(p);
        h.set_block_size(64);
        h.resume();
        EXPECT_EQ(h.wanted_events(), 1);
        block(h, 64);  // the engine clock moves on first
        std::vector<VstMidiEvent> events = {midi(c.delta, c.status, c.d1, c.d2)};
        h.clear_records();
        h.send_events(events);
        block(h, 64);
        EXPECT_EQ(events[0].deltaFrames, c.delta < 0 ? 0 : c.delta);  // written back
        std::vector<HostMidiOut> out = h.midi_out();
        ASSERT_EQ(static_cast<int32_t>(out.size()), c.first_block_count);
        if (out.empty()) {
            block(h, 64);
            out = h.midi_out();
            ASSERT_EQ(out.size(), 1u);
        }
        EXPECT_EQ(out[0].delta_frames, c.expect_delta);
        EXPECT_EQ(out[0].bytes[0], c.status);
        EXPECT_EQ(out[0].bytes[1], c.d1);
        EXPECT_EQ(out[0].bytes[2], c.expect_d2);
        EXPECT_EQ(out[0].bytes[3], 0);
        h.suspend();
    }
}

TEST_F(PluginTest, HostMidiBlockLargerThanTheRingIsCut) {
    TestHost h;
    ASSERT_TRUE(load(h));
    h.set_block_size(64);
    h.resume();
    std::vector<VstMidiEvent> events;
    for (int i = 0; i < 1000; ++i) events.push_back(midi(i % 64, 0x90, static_cast<uint8_t>(i % 128), 1));
    events[3].type = kVstSysExType;  // not MIDI: skipped
    h.send_events(events);
    block(h, 64);
    // The ring holds 399 events; the rest of the block is dropped.
    EXPECT_EQ(h.midi_out().size(), 399u);
}

// ---- host parameters ------------------------------------------------------------------------

TEST_F(PluginTest, AutomationWithoutEngine) {
    TestHost h;
    ASSERT_TRUE(load(h));
    h.set_parameter(0, 0.25f);  // the present value: nothing
    EXPECT_EQ(param(0)->set_calls, 0);
    h.set_parameter(0, 0.75f);
    EXPECT_EQ(param(0)->set_calls, 1);
    EXPECT_EQ(param(0)->get_normalised(), 0.75f);
    EXPECT_EQ(h.get_parameter(0), 0.75f);
    EXPECT_TRUE(h.automation().empty());  // not echoed

    // The user's edit is reported; a quiet change and a value already seen
    // are not; a meter reports every change.
    param(0)->edit(0.5f);
    param(0)->edit(0.5f);
    param(1)->change_quietly(0.9f);
    param(3)->change_quietly(0.1f);
    param(3)->edit(0.2f);
    const std::vector<AutomateRecord> a = h.automation();
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[0].index, 0);
    EXPECT_EQ(a[0].value, 0.5f);
    EXPECT_EQ(a[1].index, 3);
    EXPECT_EQ(a[1].value, 0.1f);
    EXPECT_EQ(a[2].value, 0.2f);
    EXPECT_EQ(h.get_parameter(1), 0.9f);
    EXPECT_EQ(h.parameter_display(3).text.substr(0, 5), "0.200");
}

TEST_F(PluginTest, AutomationWithEngine) {
    TestHost h;
    KvVst* p = load(h);
    ASSERT_TRUE(p);
    h.set_block_size(64);
    h.resume();
    FakePatch& patch = last_fake_document()->patch;
    h.set_parameter(0, 0.1f);
    h.set_parameter(0, 0.2f);
    h.set_parameter(0, 0.3f);
    EXPECT_EQ(param(0)->set_calls, 0);  // nothing reaches the document
    block(h, 64);
    ASSERT_EQ(patch.engine_values.size(), 1u);
    EXPECT_EQ(patch.engine_values[0].first, "Cutoff");
    EXPECT_EQ(patch.engine_values[0].second, 0.3f);
    block(h, 64);
    EXPECT_EQ(patch.engine_values.size(), 1u);

    // A parameter that is not a control reaches its document at idle.
    h.set_parameter(1, 0.8f);
    block(h, 64);
    EXPECT_EQ(param(1)->set_calls, 0);
    h.idle();
    EXPECT_EQ(param(1)->set_calls, 1);
    EXPECT_EQ(param(1)->get_normalised(), 0.8f);
    EXPECT_TRUE(h.automation().empty());
}

TEST_F(PluginTest, SetParameterFromAnotherThreadWithoutEngineWaitsForIdle) {
    TestHost h;
    ASSERT_TRUE(load(h));
    std::thread other([&h] { h.set_parameter(0, 0.6f); });
    other.join();
    EXPECT_EQ(param(0)->set_calls, 0);
    EXPECT_EQ(h.get_parameter(0), 0.6f);
    h.idle();
    EXPECT_EQ(param(0)->set_calls, 1);
    EXPECT_EQ(param(0)->get_normalised(), 0.6f);
    EXPECT_TRUE(h.automation().empty());
}

TEST_F(PluginTest, ProgramSelectedInThePatchReachesTheHost) {
    TestHost h;
    ASSERT_TRUE(load(h));
    const int before = h.calls(audioMasterUpdateDisplay);
    last_fake_document()->patch.program_parameter.edit(3.0f);
    EXPECT_EQ(h.get_program(), 3);
    EXPECT_EQ(last_fake_document()->patch.current_program, 3);
    EXPECT_EQ(h.calls(audioMasterUpdateDisplay), before + 1);
    // The host's own change does not come back as an update.
    h.set_program(1);
    EXPECT_EQ(h.calls(audioMasterUpdateDisplay), before + 1);
}

TEST_F(PluginTest, BankChunkRoundTrip) {
    TestHost h;
    ASSERT_TRUE(load(h));
    std::vector<uint8_t> bank = h.get_chunk(false);
    EXPECT_EQ(bank, (std::vector<uint8_t>{'K', 'V', 'c', 'k', 1, 2, 3}));
    bank.push_back(4);
    EXPECT_EQ(h.set_chunk(bank, false), 1);
    EXPECT_EQ(h.get_chunk(false), bank);
    EXPECT_EQ(h.set_chunk({}, true), 0);
}

// ---- engine life ----------------------------------------------------------------------------

TEST_F(PluginTest, SampleRateChangesRebuildOnlyWhileRunning) {
    TestHost h;
    KvVst* p = load(h);
    ASSERT_TRUE(p);
    FakeDocument* doc = last_fake_document();
    h.set_sample_rate(48000.0);  // suspended: stored only
    EXPECT_EQ(doc->builds, 0);
    h.resume();
    EXPECT_EQ(doc->builds, 1);
    EXPECT_EQ(p->application().engine_master()->sample_rate(), 48000.0f);
    h.set_sample_rate(48000.0);
    EXPECT_EQ(doc->builds, 1);
    h.set_sample_rate(96000.0);
    EXPECT_EQ(doc->builds, 2);
    EXPECT_EQ(p->application().engine_master()->sample_rate(), 96000.0f);
    EXPECT_EQ(FakeEngine::alive.load(), 1);
}

TEST_F(PluginTest, StopAndRestartFromThePanelGoThroughSuspendAndResume) {
    TestHost h;
    KvVst* p = load(h);
    ASSERT_TRUE(p);
    h.resume();
    ASSERT_TRUE(p->application().IsEngineRunning());
    p->application().ToggleSound();
    EXPECT_FALSE(p->application().IsEngineRunning());
    EXPECT_EQ(FakeEngine::alive.load(), 0);
    for (float x : block(h, 32, 0.5f)) EXPECT_EQ(x, 0.0f);
    p->application().ToggleSound();
    EXPECT_TRUE(p->application().IsEngineRunning());
    EXPECT_EQ(block(h, 32, 0.5f)[5], 0.5f);
    EXPECT_TRUE(boxes.texts.empty());
    // A built engine that never opened does not survive a suspend.
    h.suspend();
    p->application().CKelvortanAppBase::RestartSound();
    ASSERT_NE(p->application().engine_master(), nullptr);
    EXPECT_FALSE(p->application().IsEngineRunning());
    h.suspend();
    EXPECT_EQ(p->application().engine_master(), nullptr);
    EXPECT_EQ(FakeEngine::alive.load(), 0);
}

TEST_F(PluginTest, TwoInstancesAtDifferentRatesAndBlockSizes) {
    TestHost a(host_at(44100.0, 64)), b(host_at(96000.0, 500));
    KvVst* pa = load_at(a, 44100.0, 64);
    KvVst* pb = load_at(b, 96000.0, 500);
    ASSERT_TRUE(pa && pb);
    a.resume();
    b.resume();
    EXPECT_EQ(pa->application().engine_master()->sample_rate(), 44100.0f);
    EXPECT_EQ(pb->application().engine_master()->sample_rate(), 96000.0f);
    RenderJob job;
    job.frames = 2000;
    job.sine_hz = 300.0;
    for (int round = 0; round < 3; ++round) {
        const RenderResult ra = a.render(job);
        const RenderResult rb = b.render(job);
        EXPECT_EQ(ra.non_finite + rb.non_finite, 0);
        EXPECT_NEAR(ra.peak, 0.5f, 1e-3);
        EXPECT_NEAR(rb.peak, 0.5f, 1e-3);
    }
    EXPECT_EQ(pa->application().engine_master()->master_clock(), 6000u);
    EXPECT_EQ(pb->application().engine_master()->master_clock(), 6000u);
    EXPECT_EQ(FakeEngine::alive.load(), 2);
}

// Each instance keeps its own rate: one resumed at another rate after it
// does not change the rate its next engine is built for (a restart from its
// own panel builds without the host's resume).
TEST_F(PluginTest, AnotherInstancesRateIsNotThisOnes) {
    TestHost a(host_at(44100.0, 64)), b(host_at(96000.0, 64));
    KvVst* pa = load_at(a, 44100.0, 64);
    KvVst* pb = load_at(b, 96000.0, 64);
    ASSERT_TRUE(pa && pb);
    a.resume();
    b.resume();
    a.suspend();
    pa->application().CKelvortanAppBase::RestartSound();
    ASSERT_NE(pa->application().engine_master(), nullptr);
    EXPECT_EQ(pa->application().engine_master()->sample_rate(), 44100.0f);
    EXPECT_EQ(pb->application().engine_master()->sample_rate(), 96000.0f);
    a.suspend();
}

// ---- idle and messages ----------------------------------------------------------------------

class Probe : public CUG {
public:
    bool OnIdleRefresh() override {
        ++idle_refreshes;
        return keep;
    }
    void Refresh() override { ++refreshes; }
    bool keep = true;
    int idle_refreshes = 0;
    int refreshes = 0;
};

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
    std::thread other([&] { app.AddIdleClient(&once); });
    other.join();
    EXPECT_EQ(once.idle_refreshes, 1);  // listed without a call
    h.idle();
    EXPECT_EQ(once.idle_refreshes, 2);
    EXPECT_FALSE(app.IsIdleClient(&once));
    EXPECT_TRUE(app.IsIdleClient(&kept));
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
    std::vector<Probe> probes(2000);
    std::atomic<bool> done{false};
    std::thread audio([&] {
        for (Probe& p : probes) list.Push(&p);
        done = true;
    });
    while (!done) list.Drain();
    audio.join();
    list.Drain();
    for (const Probe& p : probes) EXPECT_EQ(p.refreshes, 1);
    EXPECT_TRUE(list.Empty());
}

// Pushes within the list's room allocate nothing; a drain of more than
// half of it makes room for twice that many on the GUI thread.
TEST_F(PluginTest, PendingListPushesAllocateNothingWithinItsRoom) {
    PendingList list;
    std::vector<Probe> probes(3 * PendingList::kInitialRoom);
    auto push = [&](size_t n) {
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
    AudioThread audio(h.effect(), 64, 0.5f, [&bad](const std::vector<float>& out) {
        for (float x : out)
            if (x != 0.0f && x != 0.5f) ++bad;
    });
    for (int i = 0; i < 200; ++i) {
        p->suspend();
        p->resume();
        p->setSampleRate(i % 2 ? 48000.0f : 44100.0f);
    }
    audio.stop();
    EXPECT_EQ(bad.load(), 0);
    EXPECT_EQ(FakeEngine::alive.load(), 1);
}

// A message box that stays open while another thread queues work.
class BlockingRecorder : public MessageBoxService {
public:
    explicit BlockingRecorder(CKelvortanAppVST& app) : app_(app) {}
    void Show(const std::string& text, MessageIcon) override {
        texts.push_back(text);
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
    set_message_box_service(&boxes);
    h.suspend();
}

// ---- editor ---------------------------------------------------------------------------------

TEST_F(PluginTest, EditorSize) {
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
    windows.destroy_parent(window);
#endif
    (void)parent;
}

}  // namespace

// ---- the real patch document ----------------------------------------------------------------


TEST_F(PluginTest, RealPatchDocumentPlaysTheOscillator) {
    install_patch_document_factory();
    {
        // No resource and no ".dat": no effect.
        TestHost h;
        std::string error;
        EXPECT_FALSE(h.load(&kv_vst_main, error));
    }
    DatFile dat(write_oscillator_patch());
    ASSERT_TRUE(dat.written());
    {
        // The document as read, before the plug-in wires the host's IO in.
        kv_patch_document doc(nullptr);
        ASSERT_TRUE(doc.LoadEmbeddedPatch(plugin_library_path()));
        for (const std::string& m : oscillator_document_mismatches(doc.document())) ADD_FAILURE() << m;
    }
    TestHost h;
    KvVst* plugin = load(h);
    ASSERT_TRUE(plugin);
    EXPECT_EQ(h.effect()->numInputs, 0);
    EXPECT_EQ(h.effect()->numOutputs, 1);
    EXPECT_EQ(h.effect()->uniqueID, text_to_fourcc("KvOs"));
    ASSERT_TRUE(plugin->patch_container());
    EXPECT_EQ(plugin->patch_container()->GetName(), "Synth");
    h.set_block_size(256);
    h.resume();
    RenderJob job;
    job.frames = 22050;
    const RenderResult r = h.render(job);
    ASSERT_EQ(r.error, "");
    ASSERT_EQ(r.outputs.size(), 1u);
    EXPECT_EQ(r.non_finite, 0);
    const std::vector<float> tail(r.outputs[0].begin() + 4410, r.outputs[0].end());
    EXPECT_GT(rms(tail), 0.05) << "not silent";
    EXPECT_NEAR(crossing_rate(tail, 44100.0), kOscillatorPatchHz, kOscillatorPatchHz * 0.01);
    h.suspend();
}

namespace {

// The container the real document exposes.
CContainer& real_patch(KvVst& plugin) {
    return static_cast<kv_container_patch*>(plugin.patch_container())->container();
}

// "from -> to" for every highlighted wire among the container's children.
std::set<std::string> highlighted_wires(CContainer& c) {
    std::set<std::string> out;
    for (CDocOb* child : c.children()) {
        auto* w = dynamic_cast<CLine2*>(child);
        if (w && w->highlighted() && w->from() && w->to())
            out.insert(w->from()->owner()->GetName() + " -> " + w->to()->owner()->GetName());
    }
    return out;
}


}  // namespace

TEST_F(PluginTest, RealOldAndEmptySkinPatchesPublishTheirOutputAndPlay) {
    // Documents before 94962 store no datatype for container IO pins; the
    // pins take the datatype of what they are wired to inside.
    install_patch_document_factory();
    struct Case {
        const char* what;
        int32_t version;
        int32_t has_skin, skin_count;
    };
    const Case cases[] = {
        {"version 94399", 94399, 0, 0},
        {"version 50", 50, 0, 0},
        {"an empty skin block", 94994, 1, 0},
        {"a skin block of a negative count", 94994, 1, -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OscillatorPatchOptions options;
        options.version = c.version;
        options.header.has_skin = c.has_skin;
        options.header.skin_count = c.skin_count;
        DatFile dat(write_oscillator_patch(options));
        ASSERT_TRUE(dat.written());
        TestHost h;
        ASSERT_TRUE(load(h));
        EXPECT_TRUE(boxes.texts.empty());
        EXPECT_EQ(h.effect()->numOutputs, 1);
        ASSERT_TRUE(h.output_properties(0).given);
        h.set_block_size(256);
        h.resume();
        RenderJob job;
        job.frames = 11025;
        const RenderResult r = h.render(job);
        ASSERT_EQ(r.error, "");
        ASSERT_EQ(r.outputs.size(), 1u);
        EXPECT_GT(rms(settled(r.outputs[0])), 0.05);
        EXPECT_NEAR(crossing_rate(settled(r.outputs[0]), 44100.0), kOscillatorPatchHz, kOscillatorPatchHz * 0.01);
        h.suspend();
    }
}

TEST_F(PluginTest, RealFeedbackPatchShowsTheMessageOnceAndPlaysSilence) {
    install_patch_document_factory();
    using Loop = OscillatorPatchOptions::Loop;
    const struct {
        const char* what;
        Loop loop;
        const char* text;
        const char* highlighted;
    } cases[] = {
        {"two modules wired into each other", Loop::pair,
         "This patch contains a FEEDBACK path (highlighed in red), Please remove.\n Synth.Loop B -> Synth.Loop A",
         "Loop A -> Loop B"},
        {"a loop through the oscillator", Loop::through_oscillator,
         "This patch contains a FEEDBACK path (highlighed in red), Please remove.\n Synth.Oscillator -> Synth.Loop A",
         "Loop A -> Oscillator"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OscillatorPatchOptions options;
        options.loop = c.loop;
        DatFile dat(write_oscillator_patch(options));
        ASSERT_TRUE(dat.written());
        boxes.texts.clear();
        TestHost h;
        KvVst* plugin = load(h);
        ASSERT_TRUE(plugin);
        EXPECT_TRUE(boxes.texts.empty());  // loading says nothing
        EXPECT_TRUE(highlighted_wires(real_patch(*plugin)).empty());
        h.set_block_size(64);
        h.resume();
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_EQ(boxes.texts[0], c.text);
        EXPECT_EQ(highlighted_wires(real_patch(*plugin)), std::set<std::string>{c.highlighted});
        EXPECT_EQ(plugin->application().engine_master(), nullptr);
        for (int i = 0; i < 4; ++i)
            for (float x : block(h, 64)) ASSERT_EQ(x, 0.0f);
        h.idle();
        EXPECT_EQ(boxes.texts.size(), 1u);
        // Every resume builds again and says so again.
        h.suspend();
        h.resume();
        ASSERT_EQ(boxes.texts.size(), 2u);
        EXPECT_EQ(boxes.texts[1], c.text);
        for (float x : block(h, 64)) ASSERT_EQ(x, 0.0f);
        h.suspend();
    }
}

TEST_F(PluginTest, RealBankChunkRoundTripsThroughTheHost) {
    install_patch_document_factory();
    OscillatorPatchOptions named;
    for (int i = 1; i <= 128; ++i) named.program_names.push_back("Bank " + std::to_string(i));
    std::optional<DatFile> dat(std::in_place, write_oscillator_patch(named));
    ASSERT_TRUE(dat->written());
    std::vector<uint8_t> bank, preset;
    {
        TestHost a;
        ASSERT_TRUE(load(a));
        EXPECT_EQ(a.program_name().text, "Bank 1");
        a.set_program_name("Lead Tone");
        bank = a.get_chunk(false);
        preset = a.get_chunk(true);
    }
    // No registered module type is a control yet: the chunk holds no
    // parameter, only the names.
    const auto word = [](const std::vector<uint8_t>& b, size_t at) {
        return static_cast<int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24);
    };
    ASSERT_GE(bank.size(), 12u);
    EXPECT_EQ(word(bank, 0), 852170);
    EXPECT_EQ(word(bank, 4), 0);
    EXPECT_EQ(word(bank, 8), 128);
    ASSERT_GE(preset.size(), 12u);
    EXPECT_EQ(word(preset, 8), 1);

    dat.reset();
    dat.emplace(write_oscillator_patch());
    ASSERT_TRUE(dat->written());
    for (bool is_preset : {false, true}) {
        SCOPED_TRACE(is_preset);
        TestHost b;
        ASSERT_TRUE(load(b));
        EXPECT_EQ(b.program_name().text, "Patch 1");
        const std::vector<uint8_t>& chunk = is_preset ? preset : bank;
        EXPECT_NE(b.get_chunk(is_preset), chunk);
        b.set_chunk(chunk, is_preset);
        EXPECT_EQ(b.program_name().text, "Lead Tone");
        EXPECT_EQ(b.program_name_indexed(0).text, "Lead Tone");
        EXPECT_EQ(b.get_chunk(is_preset), chunk);
    }
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(PluginTest, RealDamagedChunkChangesNothing) {
    install_patch_document_factory();
    DatFile dat(write_oscillator_patch());
    ASSERT_TRUE(dat.written());
    TestHost h;
    ASSERT_TRUE(load(h));
    h.set_program_name("Other");
    const std::vector<uint8_t> other = h.get_chunk(false);
    h.set_program_name("Kept");
    const std::vector<uint8_t> kept = h.get_chunk(false);
    ASSERT_NE(other, kept);
    // magic | n = 0 | m = 128 | names, the first one "Other"
    const auto with_word = [&other](size_t at, uint32_t v) {
        std::vector<uint8_t> b = other;
        for (int k = 0; k < 4; ++k) b[at + static_cast<size_t>(k)] = static_cast<uint8_t>(v >> (8 * k));
        return b;
    };
    const auto cut = [&other](size_t n) { return std::vector<uint8_t>(other.begin(), other.begin() + static_cast<std::ptrdiff_t>(n)); };
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"one byte", cut(1)},
        {"up to the program count", cut(12)},
        {"inside the first name", cut(15)},
        {"the last byte missing", cut(other.size() - 1)},
        {"unknown magic", with_word(0, 852171)},
        {"parameter count beyond the bytes", with_word(4, 0x7FFFFFFF)},
        {"negative parameter count", with_word(4, 0xFFFFFFFF)},
        {"no programs", with_word(8, 0)},
        {"program count beyond the bytes", with_word(8, 0x7FFFFFFF)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const bool silent = std::string(c.what) == "unknown magic";
        for (bool is_preset : {false, true}) {
            boxes.texts.clear();
            h.set_chunk(c.bytes, is_preset);
            EXPECT_EQ(h.program_name().text, "Kept");
            EXPECT_EQ(h.get_chunk(false), kept);
            ASSERT_EQ(boxes.texts.size(), silent ? 0u : 1u);
            if (!silent) {
                EXPECT_EQ(boxes.texts[0], kChunkDamagedText);
            }
        }
    }
    // The whole chunk still loads.
    h.set_chunk(other, false);
    EXPECT_EQ(h.program_name().text, "Other");
}

TEST_F(PluginTest, RealPatchPublishesItsCountsAndIgnoresIndexesOutOfRange) {
    const struct {
        const char* what;
        const char* id;
        int32_t plugin_flags, can_mono, program_count, oscillator_outputs, inputs;
        int32_t flags_set, flags_clear, pin_flags;
    } cases[] = {
        {"synth, one output", "KvOs", 1, 0, 1, 1, 0, effFlagsIsSynth, effFlagsCanMono, kVstPinIsActive},
        {"effect in stereo pairs, eight programs", "KvFx", 2, 1, 8, 1, 1, effFlagsCanMono, effFlagsIsSynth,
         kVstPinIsActive | kVstPinIsStereo},
        {"three outputs in pairs", "Kv3o", 3, 0, 16, 2, 1, effFlagsIsSynth, effFlagsCanMono, kVstPinIsActive},
    };
    install_patch_document_factory();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OscillatorPatchOptions options;
        options.header.id = c.id;
        options.header.plugin_flags = c.plugin_flags;
        options.header.can_mono = c.can_mono;
        options.header.program_count = c.program_count;
        options.oscillator_outputs = c.oscillator_outputs;
        options.inputs = c.inputs;
        DatFile dat(write_oscillator_patch(options));
        ASSERT_TRUE(dat.written());
        TestHost h;
        KvVst* plugin = load(h);
        ASSERT_TRUE(plugin);
        const AEffect* e = h.effect();
        const int32_t outputs = c.oscillator_outputs + c.inputs;
        EXPECT_EQ(e->numParams, 0);    // no registered module type is a control yet
        EXPECT_EQ(e->numPrograms, 1);  // no "Patch Select" in the patch
        EXPECT_EQ(e->numInputs, c.inputs);
        EXPECT_EQ(e->numOutputs, outputs);
        EXPECT_EQ(e->uniqueID, text_to_fourcc(c.id));
        const int32_t always = effFlagsHasEditor | effFlagsProgramChunks | effFlagsCanReplacing;
        EXPECT_EQ(e->flags & (always | c.flags_set), always | c.flags_set);
        EXPECT_EQ(e->flags & (c.flags_clear | effFlagsHasVu | effFlagsHasClip), 0);
        for (int32_t i = 0; i < outputs; ++i) {
            const HostPin pin = h.output_properties(i);
            ASSERT_TRUE(pin.given);
            EXPECT_EQ(pin.properties.flags, c.pin_flags);
        }
        EXPECT_FALSE(h.output_properties(outputs).given);
        EXPECT_EQ(h.can_do("receiveVstMidiEvent"), -1);
        EXPECT_EQ(h.can_do("sendVstMidiEvent"), -1);

        for (int32_t i : {-1, 0, 1}) {
            SCOPED_TRACE(i);
            h.set_parameter(i, 0.5f);
            EXPECT_EQ(h.get_parameter(i), 0.0f);
            EXPECT_EQ(h.can_be_automated(i), 0);
            EXPECT_EQ(h.parameter_name(i).text, "");
            EXPECT_EQ(h.parameter_label(i).text, "");
            EXPECT_EQ(h.parameter_display(i).text, "");
        }
        for (int32_t p : {-1, 1, c.program_count}) {
            SCOPED_TRACE(p);
            h.set_program(p);
            EXPECT_EQ(h.get_program(), 0);
            EXPECT_EQ(h.program_name_indexed(p).text, "");
            EXPECT_EQ(h.copy_program(p), 0);
        }
        EXPECT_EQ(h.program_name_indexed(0).text, "Patch 1");
        EXPECT_EQ(real_patch(*plugin).GetProgramName(1), "Patch 2");
        EXPECT_EQ(h.copy_program(0), 1);
        EXPECT_EQ(h.program_name().text, "(Copy 1) Patch 1");

        // The oscillator on its outputs, each input inverted on the one after.
        h.set_block_size(128);
        h.resume();
        EXPECT_EQ(h.wanted_events(), 0);  // no MIDI input pin
        RenderJob job;
        job.frames = 8820;
        job.sine_hz = 300.0;
        const RenderResult r = h.render(job);
        ASSERT_EQ(r.error, "");
        ASSERT_EQ(static_cast<int32_t>(r.outputs.size()), outputs);
        EXPECT_EQ(r.non_finite, 0);
        for (int32_t k = 0; k < c.oscillator_outputs; ++k)
            EXPECT_NEAR(crossing_rate(settled(r.outputs[static_cast<size_t>(k)]), 44100.0), kOscillatorPatchHz,
                        kOscillatorPatchHz * 0.01);
        for (int32_t k = c.oscillator_outputs; k < outputs; ++k)
            for (int64_t i = 0; i < job.frames; i += 41) {
                const double x = 0.5 * std::sin(2.0 * 3.14159265358979 * 300.0 * static_cast<double>(i) / 44100.0);
                EXPECT_NEAR(r.outputs[static_cast<size_t>(k)][static_cast<size_t>(i)], -x, 1e-4) << i;
            }
        h.suspend();
    }
}

TEST_F(PluginTest, RealPatchInTwoInstancesAtDifferentRatesAndBlockSizes) {
    install_patch_document_factory();
    DatFile dat(write_oscillator_patch());
    ASSERT_TRUE(dat.written());
    TestHost a(host_at(44100.0, 64)), b(host_at(96000.0, 333));
    KvVst* pa = load_at(a, 44100.0, 64);
    KvVst* pb = load_at(b, 96000.0, 333);
    ASSERT_TRUE(pa && pb);
    a.resume();
    b.resume();  // after a: the rate b set last must not reach a's engine
    RenderJob job;
    job.frames = 4000;
    // Four rounds, one instance after the other; each output with its rate.
    const auto play = [&](double rate_a, double rate_b) {
        std::vector<float> out_a, out_b;
        for (int round = 0; round < 4; ++round) {
            const RenderResult ra = a.render(job);
            const RenderResult rb = b.render(job);
            ASSERT_EQ(ra.error + rb.error, "");
            EXPECT_EQ(ra.non_finite + rb.non_finite, 0);
            out_a.insert(out_a.end(), ra.outputs[0].begin(), ra.outputs[0].end());
            out_b.insert(out_b.end(), rb.outputs[0].begin(), rb.outputs[0].end());
        }
        EXPECT_GT(rms(settled(out_a)), 0.05);
        EXPECT_GT(rms(settled(out_b)), 0.05);
        EXPECT_NEAR(crossing_rate(settled(out_a), rate_a), kOscillatorPatchHz, kOscillatorPatchHz * 0.01);
        EXPECT_NEAR(crossing_rate(settled(out_b), rate_b), kOscillatorPatchHz, kOscillatorPatchHz * 0.01);
    };
    play(44100.0, 96000.0);
    EXPECT_EQ(pa->application().engine_master()->master_clock(), 16000u);
    EXPECT_EQ(pb->application().engine_master()->master_clock(), 16000u);

    // Stopped and restarted from a's panel: a new engine at a's own rate.
    pa->application().ToggleSound();
    pa->application().ToggleSound();
    play(44100.0, 96000.0);
    EXPECT_EQ(pa->application().engine_master()->master_clock(), 16000u);
    EXPECT_EQ(pb->application().engine_master()->master_clock(), 32000u);

    // A new rate for one rebuilds only that one; the other plays on.
    a.set_sample_rate(48000.0);
    play(48000.0, 96000.0);
    EXPECT_EQ(pa->application().engine_master()->sample_rate(), 48000.0f);
    EXPECT_EQ(pb->application().engine_master()->sample_rate(), 96000.0f);
    EXPECT_EQ(pa->application().engine_master()->master_clock(), 16000u);
    EXPECT_EQ(pb->application().engine_master()->master_clock(), 48000u);
    EXPECT_TRUE(boxes.texts.empty());
    a.suspend();
    b.suspend();
}

TEST_F(PluginTest, RealTruncatedPatchGivesOneMessageAndNoEffect) {
    install_patch_document_factory();
    const std::vector<uint8_t> bytes = write_oscillator_patch();
    for (size_t n : {size_t{1}, size_t{40}, bytes.size() / 2, bytes.size() - 1}) {
        SCOPED_TRACE(n);
        DatFile dat(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n)));
        ASSERT_TRUE(dat.written());
        boxes.texts.clear();
        TestHost h;
        std::string error;
        EXPECT_FALSE(h.load(&kv_vst_main, error));
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_EQ(boxes.texts[0], "unexpected end of archive");
    }
}

// ---- the signal modules in the real patch document --------------------------------------------

TEST_F(PluginTest, RealModulePatchPlaysEveryLogicDelayEnvelopeAndOscillatorModule) {
    install_patch_document_factory();
    DatFile dat(write_module_patch());
    ASSERT_TRUE(dat.written());
    TestHost h;
    KvVst* plugin = load(h);
    ASSERT_TRUE(plugin);
    ASSERT_EQ(h.effect()->numOutputs, kModulePatchOutputs);
    h.set_block_size(512);
    h.resume();
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
    RenderJob job;
    job.frames = 44100 * 5 / 2;
    const RenderResult r = h.render(job);
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.non_finite, 0);
    for (const std::string& m : module_patch_mismatches(r.outputs, 44100.0)) ADD_FAILURE() << m;
    h.suspend();
}

// ---- the MIDI modules in the real patch document ----------------------------------------------

namespace {

// Renders a patch with its song at a host block size; every output.
RenderResult render_with_song(TestHost& h, const std::vector<uint8_t>& song_bytes, int32_t block,
                              std::vector<TimedMidi>& timed) {
    SmfSong song;
    std::string error;
    EXPECT_TRUE(smf_parse(song_bytes.data(), song_bytes.size(), song, error)) << error;
    timed = smf_to_timed(song, 44100.0);
    h.set_block_size(block);
    h.resume();
    RenderJob job;
    job.frames = static_cast<int64_t>(44100.0 * kMidiPatchSeconds);
    job.midi = timed;
    RenderResult r = h.render(job);
    h.suspend();
    return r;
}

}  // namespace

// Drums from MIDI: each wired drum in its own voice, pulses at their
// samples, channel 1 filtered out, the clap from a gate through "Trigger
// to MIDI"; at host blocks of 512 and 97.
TEST_F(PluginTest, RealDrumPatchPlaysTheSongsNotesAtTheirSamples) {
    install_patch_document_factory();
    DatFile dat(write_drum_patch());
    ASSERT_TRUE(dat.written());
    for (int32_t block : {512, 97}) {
        SCOPED_TRACE(block);
        TestHost h;
        ASSERT_TRUE(load(h));
        ASSERT_EQ(h.effect()->numOutputs, kDrumPatchOutputs);
        std::vector<TimedMidi> song;
        const RenderResult r = render_with_song(h, write_drum_song(), block, song);
        ASSERT_EQ(r.error, "");
        EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
        for (const std::string& m : drum_patch_mismatches(r.outputs, 44100.0, song)) ADD_FAILURE() << m;
    }
}

// "Controllers" follows a sweep of the wheel, the bend and the pressure.
TEST_F(PluginTest, RealControllersPatchFollowsTheSweep) {
    install_patch_document_factory();
    DatFile dat(write_controllers_patch());
    ASSERT_TRUE(dat.written());
    TestHost h;
    ASSERT_TRUE(load(h));
    std::vector<TimedMidi> song;
    const RenderResult r = render_with_song(h, write_controllers_song(), 256, song);
    ASSERT_EQ(r.error, "");
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
    for (const std::string& m : controllers_patch_mismatches(r.outputs, 44100.0, song)) ADD_FAILURE() << m;
}

namespace {

// Plays `frames` of the input x(t) through the loaded plug-in in host
// blocks of `block`; returns every output channel.
std::vector<std::vector<float>> play_input(TestHost& h, int32_t block, int32_t frames, float (*x)(int32_t)) {
    const int32_t outs = h.effect()->numOutputs;
    std::vector<std::vector<float>> result(static_cast<size_t>(outs));
    std::vector<float> in(static_cast<size_t>(block));
    std::vector<std::vector<float>> out(static_cast<size_t>(outs), std::vector<float>(static_cast<size_t>(block)));
    for (int32_t start = 0; start < frames; start += block) {
        for (int32_t i = 0; i < block; ++i) in[static_cast<size_t>(i)] = x(start + i);
        float* ins[1] = {in.data()};
        std::vector<float*> out_ptrs;
        for (auto& o : out) out_ptrs.push_back(o.data());
        h.process_block(ins, out_ptrs.data(), block);
        for (int32_t c = 0; c < outs; ++c)
            result[static_cast<size_t>(c)].insert(result[static_cast<size_t>(c)].end(), out[static_cast<size_t>(c)].begin(),
                                                  out[static_cast<size_t>(c)].end());
    }
    return result;
}

float test_input(int32_t t) { return 0.4f * std::sin(0.0123f * static_cast<float>(t)) + (t % 97 == 0 ? 0.3f : 0.0f); }

}  // namespace

// The host input through a "Feedback Delay": the output is the input
// exactly one sub-block later (128 samples at host blocks of 512, 63 at
// 441), and "Delay Time Out" reports that latency in milliseconds.
TEST_F(PluginTest, RealFeedbackDelayAddsExactlyOneSubBlock) {
    install_patch_document_factory();
    DatFile dat(write_feedback_delay_patch(FeedbackRoute::through));
    ASSERT_TRUE(dat.written());
    const struct {
        int32_t block;
        int32_t sub_block;
    } cases[] = {{512, 128}, {441, 63}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.block);
        TestHost h;
        KvVst* plugin = load_at(h, 44100.0, c.block);
        ASSERT_TRUE(plugin);
        ASSERT_EQ(h.effect()->numInputs, 1);
        ASSERT_EQ(h.effect()->numOutputs, 2);
        h.resume();
        ASSERT_EQ(plugin->application().engine_master()->sub_block_size(), c.sub_block);
        const auto out = play_input(h, c.block, c.block * 20, &test_input);
        for (int32_t t = 0; t < static_cast<int32_t>(out[0].size()); ++t) {
            const float want = t < c.sub_block ? 0.0f : test_input(t - c.sub_block);
            ASSERT_EQ(out[0][static_cast<size_t>(t)], want) << "sample " << t;
        }
        EXPECT_FLOAT_EQ(out[1].back(), static_cast<float>(c.sub_block) / 44100.0f * 100.0f);
        EXPECT_TRUE(boxes.texts.empty());
        h.suspend();
    }
}

// A loop through "Feedback Delay" builds and echoes every sub-block; the
// same loop without it is a feedback path: one message and silence.
TEST_F(PluginTest, RealLoopThroughFeedbackDelayBuildsWhereTheDirectLoopIsRefused) {
    install_patch_document_factory();
    {
        DatFile dat(write_feedback_delay_patch(FeedbackRoute::echo_loop));
        ASSERT_TRUE(dat.written());
        TestHost h;
        KvVst* plugin = load_at(h, 44100.0, 256);
        ASSERT_TRUE(plugin);
        h.resume();
        EXPECT_TRUE(boxes.texts.empty());
        ASSERT_TRUE(plugin->application().engine_master());
        const int32_t g = plugin->application().engine_master()->sub_block_size();
        const auto out = play_input(h, 256, 256 * 16, &test_input);
        std::vector<float> want(out[0].size());
        for (size_t t = 0; t < want.size(); ++t) {
            const float fed = t >= static_cast<size_t>(g) ? want[t - static_cast<size_t>(g)] : 0.0f;
            want[t] = (test_input(static_cast<int32_t>(t)) + fed) * 0.5f;
        }
        for (size_t t = 0; t < want.size(); ++t) ASSERT_NEAR(out[0][t], want[t], 1e-6f) << "sample " << t;
        h.suspend();
    }
    {
        DatFile dat(write_feedback_delay_patch(FeedbackRoute::loop_without_delay));
        ASSERT_TRUE(dat.written());
        boxes.texts.clear();
        TestHost h;
        KvVst* plugin = load_at(h, 44100.0, 256);
        ASSERT_TRUE(plugin);
        h.resume();
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_NE(boxes.texts[0].find("FEEDBACK"), std::string::npos) << boxes.texts[0];
        EXPECT_EQ(plugin->application().engine_master(), nullptr);
        const auto silent = play_input(h, 256, 256 * 2, &test_input);
        for (float x : silent[0]) ASSERT_EQ(x, 0.0f);
        h.suspend();
    }
}

TEST_F(PluginTest, GeneralMidiSongThroughASoundFontEmbeddedInThePatch) {
    // The real bank TimGM6mb (package timgm6mb-soundfont, installed by
    // tools/setup.sh), embedded in the patch.
#ifdef _WIN32
    const char* bank_path = "Z:\\usr\\share\\sounds\\sf2\\TimGM6mb.sf2";  // the machine's root under Wine
#else
    const char* bank_path = "/usr/share/sounds/sf2/TimGM6mb.sf2";
#endif
    std::FILE* f = std::fopen(bank_path, "rb");
    if (!f) GTEST_SKIP() << bank_path << " is not installed (package timgm6mb-soundfont)";
    std::printf("reading the real bank %s (package timgm6mb-soundfont)\n", bank_path);
    std::vector<uint8_t> bank;
    for (int c; (c = std::fgetc(f)) != EOF;) bank.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
    install_patch_document_factory();
    DatFile dat(write_soundfont_player_patch(bank, "TimGM6mb.sf2"));
    ASSERT_TRUE(dat.written());
    TestHost h;
    KvVst* plugin = load(h);
    ASSERT_TRUE(plugin);
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
    EXPECT_EQ(h.effect()->numOutputs, 2);
    h.set_block_size(256);
    h.resume();
    RenderJob job;
    job.frames = 44100 * 3;
    job.midi = general_midi_song(3.0);
    const RenderResult r = h.render(job);
    ASSERT_EQ(r.error, "");
    ASSERT_EQ(r.outputs.size(), 2u);
    EXPECT_EQ(r.non_finite, 0);
    EXPECT_LT(r.peak, 4.0f);
    for (const std::vector<float>& out : r.outputs) {
        EXPECT_GT(rms(std::vector<float>(out.begin() + 4410, out.begin() + 44100)), 0.01) << "not silent";
    }
    h.suspend();
}

namespace {
// Frames at which the plug-in sent that word to the host.
std::vector<int64_t> frames_of(const std::vector<HostMidiOut>& out, uint8_t status, int d1 = -1) {
    std::vector<int64_t> f;
    for (const HostMidiOut& m : out)
        if (m.bytes[0] == status && (d1 < 0 || m.bytes[1] == d1)) f.push_back(m.frame);
    return f;
}
}  // namespace

// A "Step Sequencer" patch plays its pattern to the host at the host's
// tempo: on its own clock at the patch's 120 BPM (ticks 918.75 samples
// apart at 44.1 kHz, a step every 6 ticks), and following the host's
// transport and clock (start, then 24 clock messages a beat at 90 BPM).
TEST_F(PluginTest, RealStepSequencerPlaysAtTheHostsTempo) {
    install_patch_document_factory();
    {
        DatFile dat(write_step_sequencer_patch(false, 120.0f));
        ASSERT_TRUE(dat.written());
        TestHost h;
        KvVst* plugin = load_at(h, 44100.0, 441);
        ASSERT_TRUE(plugin);
        h.resume();
        RenderJob job;
        job.frames = 44100;
        ASSERT_EQ(h.render(job).error, "");
        const std::vector<HostMidiOut> out = h.midi_out();
        const std::vector<int64_t> clocks = frames_of(out, 0xF8);
        ASSERT_GE(clocks.size(), 48u);
        EXPECT_EQ(clocks[4] - clocks[0], 3675);
        EXPECT_EQ(clocks[24] - clocks[0], 22050);  // one beat at 120 BPM
        const std::vector<int64_t> ons = frames_of(out, 0x90, 48);
        ASSERT_GE(ons.size(), 8u);
        for (size_t i = 0; i < 8; ++i) EXPECT_EQ(ons[i], clocks[6 * i]) << i;
        EXPECT_TRUE(boxes.texts.empty());
        h.suspend();
    }
    {
        DatFile dat(write_step_sequencer_patch(true, 120.0f));
        ASSERT_TRUE(dat.written());
        TestHost h;
        KvVst* plugin = load_at(h, 44100.0, 441);
        ASSERT_TRUE(plugin);
        h.resume();
        RenderJob job;
        job.frames = 44100;
        const double per_clock = 44100.0 * 60.0 / 90.0 / 24.0;  // 1225 samples
        job.midi.push_back({100, {0xFA, 0, 0}});
        for (int i = 0; i < 30; ++i) job.midi.push_back({200 + static_cast<int64_t>(i * per_clock), {0xF8, 0, 0}});
        ASSERT_EQ(h.render(job).error, "");
        const std::vector<HostMidiOut> out = h.midi_out();
        EXPECT_EQ(frames_of(out, 0xFA), std::vector<int64_t>{100});
        const std::vector<int64_t> clocks = frames_of(out, 0xF8);
        ASSERT_EQ(clocks.size(), 30u);
        const std::vector<int64_t> ons = frames_of(out, 0x90, 48);
        ASSERT_EQ(ons.size(), 5u);
        for (size_t i = 0; i < 5; ++i) EXPECT_EQ(ons[i], 200 + 6 * 1225 * static_cast<int64_t>(i)) << i;
        EXPECT_TRUE(boxes.texts.empty());
        h.suspend();
    }
}
