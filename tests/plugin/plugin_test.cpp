// The plug-in shell driven through the test host: the same code runs the
// plug-in object natively (under the sanitizers) and under Wine.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "engine/kv_audio_master.h"
#include "document/programs/program_chunk.h"
#include "platform/message_boxes.h"
#include "platform/vst2/vst2_opcodes.h"
#include "plugin/kv_vst.h"
#include "plugin/vst_main.h"
#include "tests/plugin/plugin_fakes.h"
#include "tests/plugin/plugin_fixture.h"
#include "tools/testhost/test_host.h"

namespace plugin_test {

namespace {

// ---- entry point ----------------------------------------------------------------------------

TEST_F(PluginTest, EntryPointAnswersNullForOldHostsAndFailedStartUps) {
    // One failed start: setup changes the fake configuration before loading, and messages is the
    // number of boxes the failure must show. Only the archive error tells the user anything; the
    // others just answer null.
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
        // The configuration is shared by the whole test, so each case starts from the defaults.
        // Otherwise load_ok = false from the second case would still be set in the third and hide
        // the archive error.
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
    // A fresh host gives fresh call counts. The entry point asks for the version once and leaves
    // before it requests idle time.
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
    // With no service set, loading installs the platform's boxes. In the block above, the
    // fixture's recorder was already set and had to stay.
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
    // Parameter texts are cut to 31 characters. The overran check below makes sure that the
    // plug-in also wrote nothing past the space it was given.
    EXPECT_EQ(h.parameter_display(0).text, std::string("0.250 of a rather long display text").substr(0, 31));
    EXPECT_EQ(h.parameter_name(2).text, std::string("A parameter name far longer than thirty-one characters").substr(0, 31));
    EXPECT_FALSE(h.parameter_name(2).overran);
    // Program names fill at most the host's 24 bytes.
    const HostText long_name = h.program_name_indexed(1);
    // 23 characters and the terminating zero fill the 24 bytes exactly.
    EXPECT_EQ(long_name.text, std::string("A program name longer than twenty-four characters").substr(0, 23));
    EXPECT_FALSE(long_name.overran);

    // Without a "Patch Select" the host sees one program.
    fake_config().patch_select = false;
    // The configuration is read when the plug-in loads, so the change needs a second instance. The
    // first one stays loaded beside it.
    TestHost h2;
    ASSERT_TRUE(load(h2));
    EXPECT_EQ(h2.effect()->numPrograms, 1);
}

TEST_F(PluginTest, IndexesOutOfRangeAreIgnored) {
    TestHost h;
    ASSERT_TRUE(load(h));
    const int32_t params = h.effect()->numParams;
    const int32_t programs = h.effect()->numPrograms;
    // One index below the range, the first one past its end and one far beyond. Getters answer
    // zero or an empty text, and setters do nothing.
    for (int32_t i : {-1, params, params + 100}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(h.get_parameter(i), 0.0f);
        h.set_parameter(i, 0.75f);
        EXPECT_EQ(h.can_be_automated(i), 0);
        EXPECT_EQ(h.parameter_name(i).text, "");
        EXPECT_EQ(h.parameter_label(i).text, "");
        EXPECT_EQ(h.parameter_display(i).text, "");
    }
    // Counting the set calls of all real parameters shows that no bad index was clamped or wrapped
    // onto a valid one.
    for (int i = 0; i < params; ++i) EXPECT_EQ(param(i)->set_calls, 0);
    EXPECT_EQ(h.can_be_automated(0), 1);
    EXPECT_EQ(h.can_be_automated(3), 0);  // a meter

    // Program 2 is neither the first nor the last, so a bad index that was clamped to either end
    // would show up as a changed program.
    h.set_program(2);
    for (int32_t p : {-1, programs, programs + 1}) {
        SCOPED_TRACE(p);
        h.set_program(p);
        EXPECT_EQ(h.get_program(), 2);
        EXPECT_EQ(last_fake_document()->patch.current_program, 2);
        EXPECT_EQ(h.program_name_indexed(p).text, "");
        EXPECT_EQ(h.copy_program(p), 0);
    }
    // A bad target is refused before the patch is asked to copy, not by the patch itself.
    EXPECT_EQ(last_fake_document()->patch.copy_calls.load(), 0);
    // Copying takes the current program, 2, to the given index, here 3. That is why slot 3 then
    // carries the name "Program 2".
    EXPECT_EQ(h.copy_program(programs - 1), 1);
    EXPECT_EQ(last_fake_document()->patch.program_names[3], "Program 2");
    EXPECT_EQ(h.program_name().text, "Program 2");
    h.set_program_name("Renamed");
    EXPECT_EQ(h.program_name().text, "Renamed");
}

TEST_F(PluginTest, CanDoIsExact) {
    // The answers are 1 for yes, -1 for no and 0 for an unknown question. The text must match as a
    // whole: another case, an extra letter or a missing one gives 0, even with both MIDI
    // directions present.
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
    // The stereo mark needs exactly two outputs and a flags value of 3. Three outputs with 3, or
    // two outputs with 1, give pins that are only active. The last field holds the full set of pin
    // flags expected.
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
        // The output count itself is the first invalid index. Indexes outside the range, and any
        // input pin asked for here, must be answered as not given.
        EXPECT_FALSE(h.output_properties(c.outputs).given);
        EXPECT_FALSE(h.output_properties(-1).given);
        EXPECT_FALSE(h.input_properties(0).given);
    }
    TestHost h;
    // The last case left the flags at 1. Resetting here still works although the host exists
    // already, because the configuration takes effect at load.
    fake_config() = FakeConfig();
    ASSERT_TRUE(load(h));
    const HostPin right = h.output_properties(1);
    EXPECT_STREQ(right.properties.label, "Right Output Channel");
    // The short label field has eight bytes, so seven characters and the terminating zero remain
    // of the long label.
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
        // 1000 is not a multiple of the block size of 256, so the job does not divide into full
        // blocks: three of them leave 232 frames.
        job.frames = 1000;
        job.sine_hz = 441.0;
        job.accumulate = accumulate;
        job.accumulate_base = 0.25f;
        const RenderResult r = h.render(job);
        ASSERT_EQ(r.error, "");
        EXPECT_EQ(r.non_finite, 0);
        // In accumulating mode the plug-in adds to what the buffer holds, so the base of 0.25 must
        // still be under the sine. In replacing mode the expected base is zero.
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
    // The input is constant, so one sample is enough to show that the engine now passes it on.
    EXPECT_EQ(block(h, 64, 0.5f)[10], 0.5f);
    h.suspend();
    for (float x : block(h, 64, 0.5f)) EXPECT_EQ(x, 0.0f);
    // Suspend destroys the engine, it does not just mute it.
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
        // The recorder outlives a single case, so it is emptied here to make the count below
        // belong to this case alone.
        boxes.texts.clear();
        TestHost h;
        KvVst* p = load(h);
        ASSERT_TRUE(p);
        // The build fails inside resume. The message appears right there without waiting for idle,
        // no engine is left behind, and the blocks that follow are silent.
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
    // rfind with position 0 matches only at the start of the text. Question marks stand in for
    // names that have no document, and the module's own name must still appear somewhere after
    // them.
    EXPECT_EQ(t.rfind("This patch contains a FEEDBACK path, Please remove.\n ?.? -> ?.", 0), 0u) << t;
    EXPECT_NE(t.find("HiddenUnit"), std::string::npos) << t;
}

TEST_F(PluginTest, MidiEdgeCases) {
    // An event comes back at its delta plus the echo delay. In the last case 60 + 10 = 70 lies
    // past the 64-sample block, so the first block returns nothing and the second returns the
    // event at 70 - 64 = 6.
    const struct {
        const char* what;
        int32_t delta;
        uint8_t status, d1, d2;
        uint32_t echo_delay;
        int32_t first_block_count;  // events back after block 1
        int32_t expect_delta;       // of the one event, in the block it comes back
        // Program change and channel pressure carry one data byte. The second comes back as 0xFF
        // whatever the host sent, 0 and 9 in these cases.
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
        // Events sent by the host's earlier block are forgotten, so the count below covers this
        // event alone. The records are not cleared again before the second block.
        h.clear_records();
        h.send_events(events);
        block(h, 64);
        EXPECT_EQ(events[0].deltaFrames, c.delta < 0 ? 0 : c.delta);  // written back
        std::vector<HostMidiOut> out = h.midi_out();
        ASSERT_EQ(static_cast<int32_t>(out.size()), c.first_block_count);
        // Only a case that expects no event in the first block gets here, since the count was
        // asserted just above.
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
    // The skipped event takes no place in the ring, and enough MIDI events remain, 999, to fill
    // it.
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
    // On this thread and without an engine, the value goes straight to the document, with no idle
    // pass needed.
    h.set_parameter(0, 0.75f);
    EXPECT_EQ(param(0)->set_calls, 1);
    EXPECT_EQ(param(0)->get_normalised(), 0.75f);
    EXPECT_EQ(h.get_parameter(0), 0.75f);
    EXPECT_TRUE(h.automation().empty());  // not echoed

    // The user's edit is reported; a quiet change and a value already seen
    // are not; a meter reports every change.
    param(0)->edit(0.5f);
    // Six actions leave three records: the first edit of parameter 0, and both changes of the
    // meter, parameter 3. The repeated 0.5 and the quiet change of parameter 1 are left out,
    // though the host reads the new 0.9 when it asks.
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
    // Three values set before one block collapse into the last. The engine gets 0.3 once, and the
    // following block sends nothing because no new value is waiting.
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
    // The audio block must not touch the document, so the value waits through it. The idle pass
    // then delivers it once, without reporting it back to the host as automation.
    EXPECT_EQ(param(1)->set_calls, 0);
    h.idle();
    EXPECT_EQ(param(1)->set_calls, 1);
    EXPECT_EQ(param(1)->get_normalised(), 0.8f);
    EXPECT_TRUE(h.automation().empty());
}

TEST_F(PluginTest, SetParameterFromAnotherThreadWithoutEngineWaitsForIdle) {
    TestHost h;
    ASSERT_TRUE(load(h));
    // The same call on the test's own thread would reach the document at once. From another thread
    // it is held for idle, yet the host already reads back 0.6.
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
    // The edit passes the program number itself, not a normalised value. The host's view, the
    // patch and the display update must all follow from this one change.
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
    // The extra byte makes the new bank differ from the one already stored, so reading it back
    // proves that set_chunk took it.
    bank.push_back(4);
    EXPECT_EQ(h.set_chunk(bank, false), 1);
    EXPECT_EQ(h.get_chunk(false), bank);
    // An empty chunk is refused with 0.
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
    // Setting the rate that is already in use must not rebuild the engine. Only the real change to
    // 96000 does, and the engine it replaces is destroyed, which leaves one alive.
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
    // The panel's toggle takes the same way as the host's calls: the engine is destroyed and the
    // output falls silent, then the second toggle builds one that plays again, without any
    // message.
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
    // Naming the base class bypasses the plug-in's own override. This builds an engine but does
    // not open it, so engine_master is set while IsEngineRunning stays false.
    p->application().CKelvortanAppBase::RestartSound();
    ASSERT_NE(p->application().engine_master(), nullptr);
    EXPECT_FALSE(p->application().IsEngineRunning());
    // The plug-in is already suspended, yet this second suspend must still destroy the unopened
    // engine.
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
    // The renders alternate between the instances, so state shared by mistake would show in a peak
    // or a clock.
    for (int round = 0; round < 3; ++round) {
        const RenderResult ra = a.render(job);
        const RenderResult rb = b.render(job);
        EXPECT_EQ(ra.non_finite + rb.non_finite, 0);
        EXPECT_NEAR(ra.peak, 0.5f, 1e-3);
        EXPECT_NEAR(rb.peak, 0.5f, 1e-3);
    }
    // Three rounds of 2000 frames make 6000 on both clocks. The block size does not matter, even
    // though 2000 is four blocks of 500 but not a whole number of blocks of 64.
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
    // The host does not resume here, so nothing passes the rate in again. The engine has to take
    // it from what this instance stored, although b was resumed at 96000 in between.
    pa->application().CKelvortanAppBase::RestartSound();
    ASSERT_NE(pa->application().engine_master(), nullptr);
    EXPECT_EQ(pa->application().engine_master()->sample_rate(), 44100.0f);
    EXPECT_EQ(pb->application().engine_master()->sample_rate(), 96000.0f);
    a.suspend();
}

}  // namespace

}  // namespace plugin_test
