// Patches that host our test VST 2 plug-ins, played through the plug-in
// object in our test host: the gain effect passes audio sample-accurately
// at every host block, the synth plays notes at their samples, a stored
// state that does not fit or lies is refused with one message, and the
// hosted libraries are those the patch carries, extracted into the folder
// named after the plug-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <string>
#include <utility>
#include <vector>

#include "common/file_contents.h"
#include "common/paths.h"

#include "document/container.h"
#include "document/module_info.h"
#include "document/patch_document.h"
#include "document/plug.h"
#include "hosting/ctl_vst_plugin.h"
#include "hosting/parameter_vst.h"
#include "plugin/kv_vst.h"
#include "plugin/patch_plugin_document.h"
#include "plugin/vst_main.h"
#include "tests/hosting/patch_plugin_test.h"
#include "tests/hosting/plugin_files.h"
#include "tests/plugin/audio_alloc_probe.h"
#include "tests/support/oscillator_patch.h"
#include "tests/support/test_libraries.h"
#include "tests/support/vst_patch.h"
#include "tools/testhost/test_host.h"

namespace vst_plugin_patch_test {

namespace {

class VstPatchTest : public PatchPluginTest {
protected:
    // The test plug-in copied into the plug-in's library folder (where the
    // patches' own plug-ins are extracted).
    void add_plugin(const std::string& file) { folder_.add("..\\vst_plugins\\" + file, file); }

    // The first hosted plug-in module, or the one of that library.
    static Ctl_VST_Plugin* hosted(KvVst& plugin, const std::string& library = {}) {
        for (CDocOb* child : patch(plugin).children())
            if (auto* m = dynamic_cast<Ctl_VST_Plugin*>(child))
                if (library.empty() || m->plugin_name() == library) return m;
        return nullptr;
    }
    LibraryFolder folder_;
};

}  // namespace

TEST_F(VstPatchTest, TheGainEffectPassesAudioSampleAccuratelyAtHostBlocks64And441And4096) {
    DatFile dat(write_vst_gain_patch());
    ASSERT_TRUE(dat.written());
    TestHost h;
    KvVst* plugin = load(h);
    ASSERT_TRUE(plugin);
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
    Ctl_VST_Plugin* gain = hosted(*plugin);
    ASSERT_TRUE(gain);
    ASSERT_TRUE(gain->wrapper().isLoaded());
    EXPECT_EQ(gain->GetProgramNameAt(3), "Stored 3");
    EXPECT_EQ(gain->wrapper().getParameter(0), 0.5f);
    for (int32_t block : {64, 441, 4096}) {
        SCOPED_TRACE(block);
        const RenderResult r = play(h, block, 22050);
        ASSERT_EQ(r.error, "");
        ASSERT_EQ(r.outputs.size(), 3u);
        EXPECT_GT(r.peak, 0.1f);
        size_t differing = 0;
        for (size_t i = 0; i < r.outputs[0].size(); ++i) {
            differing += r.outputs[0][i] != r.outputs[2][i] ? 1 : 0;
            differing += r.outputs[1][i] != r.outputs[2][i] ? 1 : 0;
        }
        EXPECT_EQ(differing, 0u) << "output = input x 0.5 at every sample, on both channels";
        EXPECT_EQ(gain->getBlockSize(), gain->wrapper().lastBlockSize());
    }
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(VstPatchTest, TheSynthPlaysNotesAtTheirSamples) {
    DatFile dat(write_vst_synth_patch());
    ASSERT_TRUE(dat.written());
    TestHost h;
    KvVst* plugin = load(h);
    ASSERT_TRUE(plugin);
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
    for (int32_t block : {64, 441}) {
        SCOPED_TRACE(block);
        std::vector<TimedMidi> midi = {
            {1000, {0x90, 60, 127}}, {3001, {0x80, 60, 0}}, {5003, {0x90, 62, 127}}, {7999, {0x90, 62, 0}}};
        const RenderResult r = play(h, block, 8000, midi);
        ASSERT_EQ(r.error, "");
        ASSERT_EQ(r.outputs.size(), 1u);
        const std::vector<float>& out = r.outputs[0];
        for (int64_t s : {0, 999, 3001, 5002, 7999}) EXPECT_EQ(out[static_cast<size_t>(s)], 0.0f) << s;
        for (int64_t s : {1000, 3000, 5003, 7998}) EXPECT_EQ(out[static_cast<size_t>(s)], 1.0f) << s;
    }
}

TEST_F(VstPatchTest, AStateForAnotherPluginShapeKeepsNamesOnlyAndAHostileOneIsRefused) {
    // Three stored parameters for a plug-in with two: names, no values.
    VstStateFields other = gain_plugin_state("test_vst_gain.dll", 0.25f);
    other.parameter_count = 3;
    for (auto& v : other.values) v.push_back(0.5f);
    VstPatchOptions o;
    o.state = &other;
    {
        DatFile dat(write_vst_gain_patch(o));
        TestHost h;
        KvVst* plugin = load(h);
        ASSERT_TRUE(plugin);
        Ctl_VST_Plugin* gain = hosted(*plugin);
        ASSERT_TRUE(gain && gain->wrapper().isLoaded());
        EXPECT_EQ(gain->GetProgramNameAt(1), "Stored 1");
        EXPECT_EQ(gain->wrapper().getParameter(0), 0.5f) << "the plug-in's own value";
        EXPECT_TRUE(boxes.texts.empty());
    }
    // A program count far beyond the data: the patch is not read, with one
    // message.
    VstStateFields hostile = gain_plugin_state("test_vst_gain.dll", 0.25f);
    hostile.program_count = 0x7FFFFFFF;
    o.state = &hostile;
    boxes.clear();
    DatFile dat(write_vst_gain_patch(o));
    TestHost h;
    std::string error;
    h.load(&kv_vst_main, error);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_NE(boxes.texts[0].find("program count"), std::string::npos) << boxes.texts[0];
}

// The callback plug-in asks for the time every block (its output is the
// sample position / 1e6), reports its parameter 0 as automated and sends a
// note on to the synth through "MIDI Out" for each loud block.
TEST_F(VstPatchTest, TheCallbackPluginGetsTheTimeAndItsAutomationAndMidiReachThePatch) {
    DatFile dat(write_vst_callback_patch());
    TestHost h;
    KvVst* plugin = load(h);
    ASSERT_TRUE(plugin);
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
    h.set_block_size(64);
    h.resume();
    RenderJob job;
    job.frames = 4096;
    job.sine_hz = 441.0;
    job.sine_amplitude = 0.9f;
    const RenderResult r = h.render(job);
    h.suspend();
    ASSERT_EQ(r.error, "");
    ASSERT_EQ(r.outputs.size(), 2u);
    // The position of the block the sample lies in.
    EXPECT_FLOAT_EQ(r.outputs[0][64 * 10 + 5], static_cast<float>(64 * 10) / 1e6f);
    float heard = 0.0f;
    for (float x : r.outputs[1]) heard = x > heard ? x : heard;
    EXPECT_FLOAT_EQ(heard, 100.0f / 127.0f) << "the callback's note reached the synth";
    Ctl_VST_Plugin* callback = hosted(*plugin, "test_vst_callback.dll");
    ASSERT_TRUE(callback);
    EXPECT_EQ(callback->parameter_table()[0]->get_normalised(), 0.75f);
}

// The callback plug-in asks for the musical position and bars: the bar
// start it reads is that of the bar holding its grid cell. At 3000 beats a
// minute the last block, at frame 4800, lies at 5.44 quarter notes, in the
// 4/4 bar that starts at 4.
TEST_F(VstPatchTest, TheCallbackPluginReadsTheBarStartOfItsGridCell) {
    DatFile dat(write_vst_callback_patch());
    HostSettings settings;
    settings.tempo = 3000.0;
    TestHost h(settings);
    KvVst* plugin = load(h);
    ASSERT_TRUE(plugin);
    Ctl_VST_Plugin* callback = hosted(*plugin, "test_vst_callback.dll");
    ASSERT_TRUE(callback && callback->wrapper().isLoaded());
    constexpr int32_t kBarStart = 0x4b764273;  // the plug-in's last bar start x 1000
    EXPECT_EQ(callback->wrapper().dispatch(effVendorSpecific, kBarStart), -1000) << "not asked yet";
    const RenderResult r = play(h, 64, 4864);
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(callback->wrapper().dispatch(effVendorSpecific, kBarStart), 4000);
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
}

// The audio thread allocates nothing once the patches play steadily: the
// synth under the host's notes, and the callback plug-in asking for the
// time, reporting automation and playing the synth through "MIDI Out".
TEST_F(VstPatchTest, HostedPluginsPlaySteadilyWithoutAllocating) {
    alloc_probe::SteadyRun notes;
    for (int64_t at = 0; at < notes.frames; at += 2205) {
        notes.midi.push_back(alloc_probe::midi_at(at, 0x90, 60 + static_cast<int>(at / 2205) % 12, 100));
        notes.midi.push_back(alloc_probe::midi_at(at + 1500, 0x80, 60 + static_cast<int>(at / 2205) % 12, 0));
    }
    alloc_probe::SteadyRun loud;
    loud.block = 64;
    loud.sine_hz = 441.0;
    loud.sine_amplitude = 0.9f;  // a note for each block
    const struct {
        const char* what;
        std::vector<uint8_t> patch;
        const alloc_probe::SteadyRun& run;
    } cases[] = {{"synth", write_vst_synth_patch(), notes}, {"callback", write_vst_callback_patch(), loud}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DatFile dat(c.patch);
        ASSERT_TRUE(dat.written());
        TestHost h;
        std::string error;
        ASSERT_TRUE(alloc_probe::load_counting(h, error)) << error;
        EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
        h.set_block_size(c.run.block);
        h.resume();
        long allocations = -1;
        const RenderResult r = alloc_probe::play_steadily(h, c.run, allocations);
        h.suspend();
        ASSERT_EQ(r.error, "");
        EXPECT_GT(r.peak, 0.5f) << "the synth sounds";
        EXPECT_EQ(allocations, 0);
    }
}

// "Data Alignment Fix" runs the plug-in on whole 32-sample blocks, one
// block behind, replacing or (with "ProcessReplacing Fix" on an adding
// plug-in) accumulating; the direct accumulating path has no delay.
TEST_F(VstPatchTest, TheAlignedAndAccumulatingPathsPassTheGainAtTheirDelay) {
    struct Case {
        const char* library;
        const char* replacing_fix;
        const char* alignment_fix;
        size_t delay;
    };
    const Case cases[] = {{"test_vst_gain.dll", "0", "1", 32},
                          {"test_vst_adding.dll", "1", "1", 32},
                          {"test_vst_adding.dll", "1", "0", 0}};
    for (const Case& c : cases) {
        VstPatchOptions o;
        o.library = c.library;
        o.replacing_fix = c.replacing_fix;
        o.alignment_fix = c.alignment_fix;
        DatFile dat(write_vst_gain_patch(o));
        TestHost h;
        KvVst* plugin = load(h);
        ASSERT_TRUE(plugin);
        for (int32_t block : {64, 441}) {
            SCOPED_TRACE(std::string(c.library) + " aligned " + c.alignment_fix + " block " + std::to_string(block));
            const RenderResult r = play(h, block, 4410);
            ASSERT_EQ(r.error, "");
            ASSERT_EQ(r.outputs.size(), 3u);
            size_t differing = 0;
            for (size_t i = c.delay; i < r.outputs[0].size(); ++i) {
                differing += r.outputs[0][i] != r.outputs[2][i - c.delay] ? 1 : 0;
                differing += r.outputs[1][i] != r.outputs[2][i - c.delay] ? 1 : 0;
            }
            EXPECT_EQ(differing, 0u);
            for (size_t i = 0; i < c.delay; ++i) EXPECT_EQ(r.outputs[0][i], 0.0f) << i;
        }
    }
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
}

// With "Channel" 3 only notes of MIDI channel 4 reach the synth.
TEST_F(VstPatchTest, TheChannelRulePassesOnlyTheSelectedChannel) {
    VstPatchOptions o;
    o.channel = "3";
    DatFile dat(write_vst_synth_patch(o));
    TestHost h;
    ASSERT_TRUE(load(h));
    std::vector<TimedMidi> midi = {{100, {0x93, 60, 127}}, {200, {0x83, 60, 0}}, {300, {0x94, 62, 127}},
                                   {400, {0x84, 62, 0}}};
    const RenderResult r = play(h, 64, 512, midi);
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.outputs[0][150], 1.0f) << "channel 4 passes";
    EXPECT_EQ(r.outputs[0][350], 0.0f) << "channel 5 does not";
}

namespace {
// The synth's stored state for "MIDI Automation": parameter 0 on controller
// 7 (LSB on 39), parameter 1 on NRPN 300.
VstStateFields automated_synth_state() {
    VstStateFields state;
    state.name = "test_vst_synth.dll";
    state.parameter_count = 2;
    state.program_count = 4;
    for (int p = 0; p < 4; ++p) {
        state.program_names.push_back("Synth " + std::to_string(p));
        state.values.push_back({0.5f, 0.5f});
    }
    state.midi_words = {7 << 16 | 0xFFFF, 99 << 16 | 300, static_cast<int32_t>(0xFFFF0000u),
                        static_cast<int32_t>(0xFFFF0000u)};
    return state;
}
TimedMidi cc(int64_t at, uint8_t n, uint8_t v) { return TimedMidi{at, {0xB0, n, v}}; }
}  // namespace

// "MIDI Automation": parameter 0 on controller 7 (LSB on 39), parameter 1
// on NRPN 300 (controllers 99 = 2 and 98 = 44 select it, 6 sets it; an RPN
// selection ends it). Each render starts a new engine.
TEST_F(VstPatchTest, ControllersAndNrpnsChangeTheAssignedParameters) {
    VstStateFields state = automated_synth_state();
    VstPatchOptions o;
    o.state = &state;
    o.midi_automation = "1";
    DatFile dat(write_vst_synth_patch(o));
    TestHost h;
    KvVst* plugin = load(h);
    ASSERT_TRUE(plugin);
    VST_Wrapper& w = hosted(*plugin)->wrapper();
    struct Case {
        const char* what;
        std::vector<TimedMidi> midi;
        float p0, p1;
    };
    const float mid = 0.5f;
    const Case cases[] = {
        {"controller 7 then its LSB", {cc(10, 7, 64), cc(20, 39, 1)}, 8193.0f / 16256.0f, mid},
        {"data entry without a selection", {cc(10, 6, 50)}, 8193.0f / 16256.0f, mid},
        {"NRPN 300 selected, then data entry", {cc(10, 99, 2), cc(20, 98, 44), cc(30, 6, 100)}, 8193.0f / 16256.0f,
         12800.0f / 16256.0f},
        {"an RPN selection ends it", {cc(10, 99, 2), cc(20, 98, 44), cc(30, 101, 0), cc(40, 6, 10)},
         8193.0f / 16256.0f, 12800.0f / 16256.0f},
    };
    for (const Case& c : cases) {
        const RenderResult r = play(h, 64, 256, c.midi);
        ASSERT_EQ(r.error, "");
        EXPECT_FLOAT_EQ(w.getParameter(0), c.p0) << c.what;
        EXPECT_FLOAT_EQ(w.getParameter(1), c.p1) << c.what;
    }
}

// "MIDI Automation" switched off and on again while the patch plays: the
// controller that passed to the plug-in meanwhile is not queued again as
// automation when it comes back on (messages of an unassigned controller
// wait in the ring then, whichever block the switch reaches), and
// controllers after it automate again.
TEST_F(VstPatchTest, AutomationSwitchedOnAgainDoesNotReplayPastControllers) {
    VstStateFields state = automated_synth_state();
    VstPatchOptions o;
    o.state = &state;
    o.midi_automation = "1";
    DatFile dat(write_vst_synth_patch(o));
    TestHost h;
    KvVst* plugin = load(h);
    ASSERT_TRUE(plugin);
    Ctl_VST_Plugin* synth = hosted(*plugin);
    ASSERT_TRUE(synth);
    CPlug2* automation = synth->FindPlug("MIDI Automation");
    ASSERT_TRUE(automation);
    VST_Wrapper& w = synth->wrapper();
    std::vector<float> seen;  // parameter 0 before the blocks at 512 and 1088
    h.set_block_size(64);
    h.resume();
    RenderJob job;
    job.frames = 1280;
    job.midi = {cc(10, 7, 64), cc(450, 7, 100), cc(1100, 7, 32)};
    for (int64_t at = 520; at < 1088; at += 32) job.midi.push_back(cc(at, 1, 5));
    sort_timed_midi(job.midi);
    job.before_block = [&](int64_t frame) {
        if (frame == 256) automation->SetValueText("0");
        if (frame == 512) {
            seen.push_back(w.getParameter(0));
            automation->SetValueText("1");
        }
        if (frame == 1088) seen.push_back(w.getParameter(0));
    };
    const RenderResult r = h.render(job);
    h.suspend();
    ASSERT_EQ(r.error, "");
    const float first = 8192.0f / 16256.0f;
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FLOAT_EQ(seen[0], first) << "the controller at 450 passed to the plug-in";
    EXPECT_FLOAT_EQ(seen[1], first) << "nothing replayed after switching on";
    EXPECT_FLOAT_EQ(w.getParameter(0), 4096.0f / 16256.0f) << "automated again";
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
}

// A rewritten library file while the patch runs (the document's file-update
// pass): the engine stops, the plug-in is loaded again by its name, the
// engine runs again and the box shows the file's time.
TEST_F(VstPatchTest, ARewrittenLibraryIsReloadedWithTheEngineStoppedAroundIt) {
    DatFile dat(write_vst_gain_patch());
    TestHost h;
    KvVst* plugin = load(h);
    ASSERT_TRUE(plugin);
    Ctl_VST_Plugin* gain = hosted(*plugin);
    ASSERT_TRUE(gain && gain->wrapper().isLoaded());
    gain->OnDllFileChanged();  // unchanged: nothing happens
    EXPECT_EQ(gain->dll_minute(), -1);
    h.set_block_size(64);
    h.resume();
    ApplicationLink* app = gain->GetApplication();
    ASSERT_TRUE(app && app->IsEngineRunning());
    // The running instance's gain moves off the stored 0.5; a new instance
    // starts at 0.5 again (its address may be the old one's).
    gain->wrapper().setParameter(0, 0.9f);
    folder_.replace("test_vst_gain.dll", "..\\vst_plugins\\test_vst_gain.dll");
    const std::string file = folder_.path("test_vst_gain.dll");
    const auto written = std::filesystem::last_write_time(host_path(file)) + std::chrono::minutes(3);
    std::filesystem::last_write_time(host_path(file), written);
    // The document's file-update pass reaches the module inside the patch.
    auto* document = dynamic_cast<CKelvortanDocBase*>(gain->GetDocument());
    ASSERT_TRUE(document);
    document->OnFileUpdate();
    EXPECT_TRUE(app->IsEngineRunning());
    ASSERT_TRUE(gain->wrapper().isLoaded());
    EXPECT_FLOAT_EQ(gain->wrapper().getParameter(0), 0.5f) << "the library was not loaded again";
    const std::time_t t = std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(std::chrono::file_clock::to_sys(written)));
    const std::tm local = *std::localtime(&t);
    EXPECT_EQ(gain->dll_hour(), local.tm_hour);
    EXPECT_EQ(gain->dll_minute(), local.tm_min);
    RenderJob job;
    job.frames = 2048;
    job.sine_hz = 441.0;
    const RenderResult r = h.render(job);
    h.suspend();
    ASSERT_EQ(r.error, "");
    EXPECT_GT(r.peak, 0.1f);
    size_t differing = 0;
    for (size_t i = 0; i < r.outputs[0].size(); ++i) differing += r.outputs[0][i] != r.outputs[2][i] ? 1 : 0;
    EXPECT_EQ(differing, 0u);
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
}

#ifdef KV_KELVORTAN_DLL
// Our own plug-in library carried by a patch, its oscillator patch as the
// ".dat" beside where it is extracted: the hosting patch plays its 440 Hz
// tone.
TEST_F(VstPatchTest, OurOwnPluginHostedInAPatchPlaysItsTone) {
    const std::string dll = folder_.path("Kelvortan.dll");
    const std::string dat_beside = folder_.path("Kelvortan.dat");
    std::error_code ec;
    std::filesystem::remove(host_path(dll), ec);
    std::vector<uint8_t> ours;
    ASSERT_TRUE(read_file_bytes(KV_KELVORTAN_DLL, ours));
    const std::vector<uint8_t> oscillator = write_oscillator_patch();
    {
        FILE* f = std::fopen(host_path(dat_beside).c_str(), "wb");
        ASSERT_TRUE(f);
        EXPECT_EQ(std::fwrite(oscillator.data(), 1, oscillator.size(), f), oscillator.size());
        std::fclose(f);
    }
    {
        VstStateFields state;
        state.name = "Kelvortan.dll";
        VstPatchOptions o;
        o.library = "Kelvortan.dll";
        o.state = &state;
        o.embed_plugins = false;
        o.embedded = {{"Kelvortan.dll", ours}};
        DatFile dat(write_vst_synth_patch(o));
        TestHost h;
        KvVst* plugin = load(h);
        ASSERT_TRUE(plugin);
        EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
        Ctl_VST_Plugin* ours = hosted(*plugin);
        ASSERT_TRUE(ours && ours->wrapper().isLoaded());
        EXPECT_EQ(ours->wrapper().getNumOutputs(), 1);
        const RenderResult r = play(h, 512, 44100);
        ASSERT_EQ(r.error, "");
        ASSERT_EQ(r.outputs.size(), 1u);
        // One second of the tone: 880 zero crossings, peaks of 0.5 (5 V).
        const std::vector<float>& out = r.outputs[0];
        int crossings = 0;
        float peak = 0.0f;
        for (size_t i = 1; i < out.size(); ++i) {
            crossings += (out[i - 1] < 0.0f) != (out[i] < 0.0f) ? 1 : 0;
            peak = std::max(peak, std::fabs(out[i]));
        }
        EXPECT_NEAR(crossings, 880, 4);
        EXPECT_NEAR(peak, 0.5f, 0.02f);
        EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
    }
    std::filesystem::remove(host_path(dll), ec);
    std::filesystem::remove(host_path(dat_beside), ec);
}
#endif

// Inserting by name: "*P=" and a library entry host that library, shaped
// after it; other names are module types.
TEST_F(VstPatchTest, AModuleNamedByALibraryEntryHostsThatLibrary) {
    add_plugin("test_vst_synth.dll");
    DatFile dat(write_vst_gain_patch());
    TestHost h;
    KvVst* plugin = load(h);
    ASSERT_TRUE(plugin);
    CContainer& box = patch(*plugin);
    const size_t children = box.children().size();
    auto* synth = dynamic_cast<Ctl_VST_Plugin*>(box.InsertModule("*P=Synths\\test_vst_synth.dll"));
    ASSERT_TRUE(synth);
    EXPECT_EQ(synth->GetParent(), &box);
    ASSERT_TRUE(synth->wrapper().isLoaded());
    EXPECT_EQ(synth->plugin_name(), "test_vst_synth.dll");
    EXPECT_TRUE(synth->FindPlug("MIDI In"));
    EXPECT_TRUE(synth->FindPlug("Signal Out"));
    EXPECT_EQ(hosted(*plugin, "test_vst_synth.dll"), synth);
    CDocOb* level = box.InsertModule("Level Adj");
    ASSERT_TRUE(level);
    EXPECT_EQ(level->GetType()->GetName(), "Level Adj");
    EXPECT_EQ(box.InsertModule("No Such Module"), nullptr);
    EXPECT_EQ(box.children().size(), children + 2);
    // A missing library leaves a module that shows its load error.
    auto* missing = dynamic_cast<Ctl_VST_Plugin*>(box.InsertModule("*P=Synths\\absent.dll"));
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->wrapper().isLoaded());
    EXPECT_EQ(boxes.texts.size(), 1u);
    boxes.texts.clear();
    EXPECT_EQ(play(h, 64, 4096).error, "");
}

// A hosted library lying in the plug-in's library folder that the patch does
// not carry is not loaded: the module keeps its load error.
TEST_F(VstPatchTest, AHostedLibraryInTheFolderThatThePatchDoesNotCarryIsNotLoaded) {
    add_plugin("test_vst_shaped_small.dll");
    VstPatchOptions o;
    o.library = "test_vst_shaped_small.dll";
    o.embed_plugins = false;
    DatFile dat(write_vst_synth_patch(o));
    TestHost h;
    KvVst* plugin = load(h);
    ASSERT_TRUE(plugin);
    Ctl_VST_Plugin* module = hosted(*plugin);
    ASSERT_TRUE(module);
    EXPECT_EQ(module->plugin_name(), "test_vst_shaped_small.dll");
    EXPECT_FALSE(module->wrapper().isLoaded());
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
    EXPECT_EQ(play(h, 64, 1024).error, "");
}

}  // namespace vst_plugin_patch_test
