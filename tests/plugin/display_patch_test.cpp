// The display, monitor, switch and utility modules in the real patch
// document through the plug-in object: every output sounds as the patch
// says, the meters reach the host as output parameters within 0..1, and
// "OS Command" launches its fixed command once per rising crossing on the
// GUI thread, in the plug-in's folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "plugin/plugin_library.h"
#include "platform/process_launcher.h"
#include "tests/plugin/plugin_fixture.h"
#include "tests/support/analysis_patch.h"
#include "tests/support/display_patch.h"

namespace display_patch_test {

namespace {

struct LaunchRecorder : ProcessLauncher {
    bool Launch(const std::string& line, const std::string& folder) override {
        launches.push_back({line, folder});
        return true;
    }
    std::vector<std::pair<std::string, std::string>> launches;
};

struct InstallLauncher {
    explicit InstallLauncher(ProcessLauncher* l) { set_process_launcher(l); }
    ~InstallLauncher() { set_process_launcher(nullptr); }
};

// Renders `frames` with the host's idle pass after every `idle` blocks.
RenderResult render_with_idle(TestHost& h, int64_t frames, int idle) {
    RenderJob job;
    job.frames = frames;
    const int64_t every = static_cast<int64_t>(idle) * h.settings().block_size;
    job.before_block = [&h, every](int64_t frame) {
        if (frame > 0 && frame % every == 0) h.idle();
    };
    return h.render(job);
}

}  // namespace

TEST_F(PluginTest, RealDisplayPatchPlaysEveryModuleAndPublishesItsMeters) {
    install_patch_document_factory();
    DatFile dat(write_display_patch());
    ASSERT_TRUE(dat.written());
    TestHost h;
    KvVst* plugin = load(h);
    ASSERT_TRUE(plugin);
    ASSERT_EQ(h.effect()->numOutputs, kDisplayPatchOutputs);
    ASSERT_EQ(h.effect()->numParams, kDisplayPatchParameters);
    EXPECT_EQ(std::string(h.parameter_name(kDisplayPatchLed).text), "LED Indicator");
    EXPECT_EQ(std::string(h.parameter_name(kDisplayPatchPeakMeter).text), "Peak Meter");
    EXPECT_EQ(std::string(h.parameter_name(kDisplayPatchVoltMeter).text), "Volt Meter");
    h.set_block_size(512);
    h.resume();
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
    const RenderResult r = render_with_idle(h, 44100 * 5 / 2, 4);
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.non_finite, 0);
    for (const std::string& m : display_patch_mismatches(r.outputs, 44100.0)) ADD_FAILURE() << m;
    std::map<int32_t, int> counts;
    for (const AutomateRecord& a : h.automation()) {
        ++counts[a.index];
        EXPECT_GE(a.value, 0.0f) << a.index;
        EXPECT_LE(a.value, 1.0f) << a.index;
    }
    EXPECT_GT(counts[kDisplayPatchPeakMeter], 0);
    EXPECT_GT(counts[kDisplayPatchLed], 0);
    EXPECT_GT(counts[kDisplayPatchVoltMeter], 0);
    EXPECT_NEAR(h.get_parameter(kDisplayPatchPeakMeter), 0.9f, 0.001f) << "a 5 V tone: 90 dB";
    EXPECT_EQ(h.get_parameter(kDisplayPatchLed), 1.0f);
    EXPECT_NEAR(h.get_parameter(kDisplayPatchVoltMeter), 0.3536f, 0.01f) << "its RMS volts x 0.1";
    // The host shows the readings as the panel does: 3 decimals below 1, 2
    // below 100, 1 above.
    for (int32_t index : {kDisplayPatchPeakMeter, kDisplayPatchVoltMeter}) {
        const std::string shown = h.parameter_display(index).text;
        const double v = std::strtod(shown.c_str(), nullptr);
        const size_t decimals = v < 1.0 ? 3 : v < 100.0 ? 2 : 1;
        EXPECT_NE(shown.find('.'), std::string::npos) << shown;
        EXPECT_EQ(shown.size() - shown.find('.') - 1, decimals) << index << ": " << shown;
    }
    h.suspend();
}

// The fixed command runs once per rising crossing, after the audio call, in
// the plug-in's folder; the program's current directory stays.
TEST_F(PluginTest, RealOsCommandLaunchesOncePerCrossingInThePluginFolder) {
    install_patch_document_factory();
    LaunchRecorder launcher;
    InstallLauncher installed(&launcher);
    DatFile dat(write_os_command_patch("marker.exe write"));
    ASSERT_TRUE(dat.written());
    const std::filesystem::path here = std::filesystem::current_path();
    TestHost h;
    KvVst* plugin = load(h);
    ASSERT_TRUE(plugin);
    h.set_block_size(256);
    h.resume();
    RenderJob job;
    job.frames = 44100 * 3;
    std::vector<size_t> launched_at_block;
    job.before_block = [&](int64_t) {
        h.idle();
        launched_at_block.push_back(launcher.launches.size());
    };
    const RenderResult r = h.render(job);
    h.idle();
    ASSERT_EQ(r.error, "");
    const int crossings = os_command_trigger_count(r.outputs[0]);
    EXPECT_GE(crossings, 5);
    EXPECT_EQ(static_cast<int>(launcher.launches.size()), crossings);
    for (const auto& [line, folder] : launcher.launches) {
        EXPECT_EQ(line, "\"marker.exe\" write");
        EXPECT_EQ(folder, get_plugin_folder());
    }
    EXPECT_EQ(std::filesystem::current_path(), here);
    h.suspend();
}

// The analyser, GenProg with its two 4-voice synths, "Control Plugs",
// "Scaler" and the retired types: the clone plays after the reference run
// and again after its document evaluated the run at an idle pass; each
// retired module says once that it is obsolete.
TEST_F(PluginTest, RealAnalysisPatchRunsTheOptimiserAndTheRetiredTypes) {
    install_patch_document_factory();
    DatFile dat(write_analysis_patch());
    ASSERT_TRUE(dat.written());
    TestHost h;
    KvVst* plugin = load(h);
    ASSERT_TRUE(plugin);
    ASSERT_EQ(h.effect()->numOutputs, kAnalysisPatchOutputs);
    h.set_block_size(512);
    h.resume();
    const RenderResult r = render_with_idle(h, 44100 * 3, 4);
    h.idle();
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.non_finite, 0);
    for (const std::string& m : analysis_patch_mismatches(r.outputs, 44100.0)) ADD_FAILURE() << m;
    int obsolete = 0;
    for (const std::string& t : boxes.texts)
        obsolete += t.find("This patch contains an obsolete module, it will be disabled") != std::string::npos;
    EXPECT_EQ(obsolete, 3) << "Switch, Switch2 and Button";
    EXPECT_EQ(boxes.texts.size(), 3u) << boxes.texts.front();
    h.suspend();
}

}  // namespace display_patch_test
