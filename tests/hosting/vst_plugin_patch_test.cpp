// Patches that host our test VST 2 plug-ins, played through the plug-in
// object in our test host: the gain effect passes audio sample-accurately
// at every host block, the synth plays notes at their samples, a stored
// state that does not fit or lies is refused with one message, and the
// plug-in finds its hosted libraries in the folder named after it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/container.h"
#include "hosting/ctl_vst_plugin.h"
#include "hosting/parameter_vst.h"
#include "plugin/kv_vst.h"
#include "plugin/patch_plugin_document.h"
#include "plugin/vst_main.h"
#include "tests/hosting/hosting_fixtures.h"
#include "tests/hosting/plugin_files.h"
#include "tests/support/test_libraries.h"
#include "tests/support/vst_patch.h"
#include "tools/testhost/test_host.h"

namespace {

class VstPatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        set_plugin_module(&program_);
        install_patch_document_factory();
    }
    void TearDown() override {
        set_plugin_document_factory(nullptr);
        set_plugin_module(nullptr);
    }
    // The test plug-in copied into the plug-in's library folder.
    void add_plugin(const std::string& file) { folder_.add("..\\vst_plugins\\" + file, file); }

    KvVst* load(TestHost& h) {
        std::string error;
        if (!h.load(&kv_vst_main, error)) {
            ADD_FAILURE() << error;
            return nullptr;
        }
        return static_cast<KvVst*>(static_cast<AudioEffect*>(h.effect()->object));
    }
    // The first hosted plug-in module, or the one of that library.
    static Ctl_VST_Plugin* hosted(KvVst& plugin, const std::string& library = {}) {
        auto& box = static_cast<kv_container_patch*>(plugin.patch_container())->container();
        for (CDocOb* child : box.children())
            if (auto* m = dynamic_cast<Ctl_VST_Plugin*>(child))
                if (library.empty() || m->plugin_name() == library) return m;
        return nullptr;
    }
    static RenderResult play(TestHost& h, int32_t block, int64_t frames, std::vector<TimedMidi> midi = {}) {
        h.set_block_size(block);
        h.resume();
        RenderJob job;
        job.frames = frames;
        job.sine_hz = 441.0;
        job.midi = std::move(midi);
        RenderResult r = h.render(job);
        h.suspend();
        return r;
    }

    ProgramAsPlugin program_;
    RecordedBoxes boxes;
    LibraryFolder folder_;
};

}  // namespace

TEST_F(VstPatchTest, TheGainEffectPassesAudioSampleAccuratelyAtHostBlocks64And441And4096) {
    add_plugin("test_vst_gain.dll");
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
    add_plugin("test_vst_synth.dll");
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
    add_plugin("test_vst_gain.dll");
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
    add_plugin("test_vst_callback.dll");
    add_plugin("test_vst_synth.dll");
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
