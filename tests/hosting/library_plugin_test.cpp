// Module libraries through the plug-in object in our test host: the
// libraries a patch carries are extracted into the folder named after the
// plug-in and registered as the patch is read (others lying there are not),
// a patch of library modules plays, a second instance meets the extracted
// libraries quietly, a missing library leaves the "Plugin" placeholder, and
// "Reload DLL" takes a rebuilt library's pins while the patch plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "common/file_contents.h"
#include "common/paths.h"
#include "document/container.h"
#include "document/feature.h"
#include "document/line.h"
#include "document/module_registry.h"
#include "document/plug.h"
#include "engine/ug_base.h"
#include "hosting/cplugin.h"
#include "hosting/module_info_plugin.h"
#include "platform/plugin_module.h"
#include "plugin/kv_vst.h"
#include "plugin/patch_plugin_document.h"
#include "plugin/plugin_path.h"
#include "plugin/vst_main.h"
#include "tests/hosting/patch_plugin_test.h"
#include "tests/hosting/plugin_files.h"
#include "tests/support/failing_file_seam.h"
#include "tests/support/library_patch.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_libraries.h"
#include "tests/support/vst_patch.h"
#include "tools/testhost/test_host.h"

namespace library_plugin_test {

namespace fs = std::filesystem;

namespace {


class LibraryPluginTest : public PatchPluginTest {
protected:
    static CPlugin* library_module(KvVst& plugin) {
        for (CDocOb* child : patch(plugin).children())
            if (auto* m = dynamic_cast<CPlugin*>(child)) return m;
        return nullptr;
    }
    static int wires_of(CUG& m) {
        int n = 0;
        for (CPlug2* p : m.pins()) n += static_cast<int>(p->wires().size());
        return n;
    }
};

std::string program_folder() {
    const std::string path = plugin_library_path();
    return path.substr(0, path.find_last_of("\\/") + 1);
}

// What the plug-in could write beside itself: files and folders named
// after it (its ".dat", its library folder), with everything inside.
std::set<std::string> plugin_files() {
    const std::string path = plugin_library_path();
    const std::string title = path_strip_extension(path_file_name(path));
    std::set<std::string> names;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(host_path(program_folder()), ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (it.depth() == 0 && name.rfind(title, 0) != 0) {
            it.disable_recursion_pending();
            continue;
        }
        names.insert(it->path().string());
    }
    return names;
}

LibraryPatchOptions with_module_id(const std::string& id) {
    LibraryPatchOptions o;
    o.module_id = id;
    return o;
}

// The patch of that library, carrying it.
LibraryPatchOptions with_library(const std::string& file) {
    LibraryPatchOptions o;
    o.library = file;
    o.embedded.push_back({file, test_library_bytes(file)});
    return o;
}


}  // namespace

TEST_F(LibraryPluginTest, ALibraryThePatchCarriesPlaysInputTimesGainAtHostBlocks64And441) {
    LibraryFolder folder;
    DatFile dat(write_gain_patch(with_library(kGainLibrary)));
    ASSERT_TRUE(dat.written());
    TestHost h;
    KvVst* plugin = load(h);
    ASSERT_TRUE(plugin);
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
    auto* entry = dynamic_cast<Module_Info_Plugin*>(GetModuleRegistry().FindModule("Test Gain"));
    ASSERT_TRUE(entry) << "registered from the library folder";
    EXPECT_EQ(host_path(entry->path()), host_path(folder.path(kGainLibrary)));
    EXPECT_EQ(entry->pin_definitions().size(), 4u);
    CPlugin* gain = library_module(*plugin);
    ASSERT_TRUE(gain);
    EXPECT_EQ(gain->GetType(), entry);
    EXPECT_EQ(h.effect()->numInputs, 1);
    EXPECT_EQ(h.effect()->numOutputs, 3);
    for (int32_t block : {64, 441}) {
        SCOPED_TRACE(block);
        const RenderResult r = play(h, block, 22050);
        ASSERT_EQ(r.error, "");
        EXPECT_EQ(r.non_finite, 0);
        for (const std::string& m : gain_patch_mismatches(r.outputs, false)) ADD_FAILURE() << m;
    }
    EXPECT_TRUE(boxes.texts.empty());
}

namespace {

// The plug-in file as a file of its own, newer than anything extracted.
class NewerPlugin : public ProgramAsPlugin {
public:
    NewerPlugin() : path_(folder_.file("plugin.dll")) {
        std::ofstream(host_path(path_)) << "plug-in";
        fs::last_write_time(host_path(path_), fs::file_time_type::clock::now() + std::chrono::hours(1));
    }
    std::string FilePath() override { return path_; }

private:
    TempFolder folder_;
    std::string path_;
};

}  // namespace

// Two instances of a patch that carries a module library and a hosted
// plug-in, in one process: the second meets the files the first extracted
// and holds (as they are, as copies older than its plug-in file that it
// writes again, or as such copies it cannot replace), shows no message, and
// both play with engines of their own.
TEST_F(LibraryPluginTest, TwoInstancesOfAPatchCarryingLibrariesPlayWithoutAMessage) {
    LibraryPatchOptions options = with_library(kGainLibrary);
    options.hosted_plugin = "test_vst_gain.dll";
    options.embedded.push_back({options.hosted_plugin, test_vst_bytes(options.hosted_plugin)});
    struct Case {
        const char* what;
        bool newer;  // the second instance's plug-in file newer than the copies
        FailingFileSeam::Fault fault;
    } cases[] = {{"copies as new as the plug-in", false, FailingFileSeam::Fault::none},
                 {"a newer plug-in", true, FailingFileSeam::Fault::none},
                 {"a newer plug-in, copies that cannot be replaced", true, FailingFileSeam::Fault::replace_fails}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LibraryFolder folder;
        DatFile dat(write_gain_patch(options));
        ASSERT_TRUE(dat.written());
        TestHost first, second;
        ASSERT_TRUE(load(first));
        first.set_block_size(64);
        first.resume();
        {
            NewerPlugin newer;
            if (c.newer) set_plugin_module(&newer);
            FailingFileSeam seam(c.fault);
            ASSERT_TRUE(load(second));
            set_plugin_module(&program_);
        }
        EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
        EXPECT_TRUE(file_holds_bytes(folder.path(kGainLibrary), test_library_bytes(kGainLibrary)));
        EXPECT_TRUE(file_holds_bytes(folder.path(options.hosted_plugin), test_vst_bytes(options.hosted_plugin)));
        second.set_block_size(441);
        second.resume();
        RenderJob job;
        job.frames = 4410;
        job.sine_hz = 441.0;
        for (TestHost* h : {&first, &second})
            for (const std::string& m : gain_patch_mismatches(h->render(job).outputs, false)) ADD_FAILURE() << m;
        first.suspend();
        second.suspend();
    }
}

TEST_F(LibraryPluginTest, AMissingLibraryLoadsWithThePlaceholderOneMessageAndItsWires) {
    DatFile dat(write_gain_patch(with_module_id("Missing Gain")));
    ASSERT_TRUE(dat.written());
    const std::set<std::string> before = plugin_files();
    {
        TestHost h;
        KvVst* plugin = load(h);
        ASSERT_TRUE(plugin);
        ASSERT_EQ(boxes.texts, std::vector<std::string>{"Can't load KV Plugin. >Missing Gain"});
        CPlugin* missing = library_module(*plugin);
        ASSERT_TRUE(missing);
        EXPECT_EQ(missing->GetType()->GetName(), "Plugin");
        EXPECT_EQ(missing->module_id(), "Missing Gain");
        EXPECT_EQ(missing->PlugCount(), 4);
        EXPECT_EQ(wires_of(*missing), 3) << "its wires stay";
        const RenderResult r = play(h, 64, 11025);
        ASSERT_EQ(r.error, "");
        for (const std::string& m : gain_patch_mismatches(r.outputs, true)) ADD_FAILURE() << m;
        EXPECT_EQ(missing->engine_object(), nullptr);
    }
    EXPECT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(plugin_files(), before) << "nothing written beside the plug-in";
}

// Notes become gates of the text pin's level at their samples, at any host
// block size; a new level reaches the library while the patch plays.
TEST_F(LibraryPluginTest, AMidiGateLibraryTurnsNotesIntoGatesAtTheirSamples) {
    LibraryFolder folder;
    LibraryPatchOptions options = with_library(kGateLibrary);
    options.gate_level = "2.5";
    DatFile dat(write_gate_patch(options));
    ASSERT_TRUE(dat.written());
    TestHost h;
    KvVst* plugin = load(h);
    ASSERT_TRUE(plugin);
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
    const std::vector<TimedMidi> notes = {{100, {0x90, 60, 100}}, {1000, {0x80, 60, 0}},
                                          {1500, {0x90, 64, 90}}, {1700, {0x90, 64, 0}}};
    auto gate_at = [](int64_t i) { return (i >= 100 && i < 1000) || (i >= 1500 && i < 1700); };
    for (int32_t block : {64, 441}) {
        SCOPED_TRACE(block);
        const RenderResult r = play(h, block, 2048, notes);
        ASSERT_EQ(r.error, "");
        ASSERT_EQ(r.outputs.size(), 1u);
        int wrong = 0;
        for (int64_t i = 0; i < 2048; ++i) {
            const float want = gate_at(i) ? 0.25f : 0.0f;
            if (r.outputs[0][static_cast<size_t>(i)] != want && wrong++ < 5)
                ADD_FAILURE() << "sample " << i << ": " << r.outputs[0][static_cast<size_t>(i)] << ", not " << want;
        }
    }
    CPlugin* gate = library_module(*plugin);
    ASSERT_TRUE(gate);
    h.set_block_size(64);
    h.resume();
    gate->FindPlug("Gate Level")->SetValueText("7.5");
    RenderJob job;
    job.frames = 1024;
    job.midi = {{200, {0x90, 60, 100}}};
    const RenderResult r = h.render(job);
    h.suspend();
    ASSERT_EQ(r.outputs.size(), 1u);
    EXPECT_EQ(r.outputs[0][199], 0.0f);
    EXPECT_EQ(r.outputs[0][200], 0.75f);
    EXPECT_EQ(r.outputs[0][1023], 0.75f);
}

// "Reload DLL" while the patch plays, with the library rebuilt to declare
// other pins: the engine stops, the module takes the new pins (the wire of
// the pin whose kind changed goes), and the engine plays the new build.
TEST_F(LibraryPluginTest, ReloadDllTakesARebuiltLibrarysPinsWhileThePatchPlays) {
    LibraryFolder folder;
    DatFile dat(write_gain_patch(with_library(kReloadGainLibrary)));
    ASSERT_TRUE(dat.written());
    TestHost h;
    KvVst* plugin = load(h);
    ASSERT_TRUE(plugin);
    CPlugin* gain = library_module(*plugin);
    ASSERT_TRUE(gain);
    h.set_block_size(64);
    h.resume();
    RenderJob job;
    job.frames = 4410;
    job.sine_hz = 441.0;
    for (const std::string& m : gain_patch_mismatches(h.render(job).outputs, false)) ADD_FAILURE() << m;
    ASSERT_TRUE(gain->engine_object());
    EXPECT_EQ(gain->engine_object()->plug_count(), 4);

    folder.replace(kReloadGainLibrary, kReloadGainSecondBuild);
    feature_info info;
    ASSERT_TRUE(gain->DescribeFeature(0, info));
    static_cast<generic_event*>(info.feature)->Fire();
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
    ASSERT_EQ(gain->PlugCount(), 5);
    EXPECT_EQ(gain->PlugAt(3)->GetName(), "Offset");
    EXPECT_EQ(gain->PlugAt(4)->GetName(), "Inverted Out");
    EXPECT_EQ(wires_of(*gain), 2) << "the wire of the pin whose kind changed went";
    ASSERT_TRUE(gain->engine_object()) << "the engine was started again";
    EXPECT_EQ(gain->engine_object()->plug_count(), 5);
    const RenderResult after = h.render(job);
    ASSERT_EQ(after.error, "");
    for (const std::string& m : gain_patch_mismatches(after.outputs, false, 0.25f)) ADD_FAILURE() << m;
    h.suspend();

    // Reloaded again while stopped: the engine stays stopped.
    folder.replace(kReloadGainLibrary, kReloadGainLibrary);
    static_cast<generic_event*>(info.feature)->Fire();
    EXPECT_EQ(gain->PlugCount(), 4);
    EXPECT_EQ(gain->engine_object(), nullptr);
    EXPECT_TRUE(boxes.texts.empty());
}

// The library folder also holds a library of the same module id, and one
// that would show a message when loaded; the patch carries its own under a
// folder name. Only the carried library is registered, and it plays.
TEST_F(LibraryPluginTest, ALibraryEmbeddedInThePatchIsExtractedIntoItsFolderAndWinsOverStrayFiles) {
    LibraryFolder folder;
    folder.add(kEmbeddedGainSecondBuild, "a_stray_embedded_gain.kvp");
    folder.add(kNoMainLibrary);
    const std::string target = folder.path(kEmbeddedGainLibrary);
    const std::vector<uint8_t> bytes = test_library_bytes(kEmbeddedGainLibrary);
    ASSERT_FALSE(bytes.empty());
    LibraryPatchOptions options;
    options.library = kEmbeddedGainLibrary;
    options.embedded.push_back({std::string("libs\\") + kEmbeddedGainLibrary, bytes});
    DatFile dat(write_gain_patch(options));
    ASSERT_TRUE(dat.written());
    TestHost h;
    KvVst* plugin = load(h);
    ASSERT_TRUE(plugin);
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
    EXPECT_TRUE(file_holds_bytes(target, bytes)) << "written inside the library folder";
    auto* entry = dynamic_cast<Module_Info_Plugin*>(GetModuleRegistry().FindModule("Test Embedded Gain"));
    ASSERT_TRUE(entry);
    EXPECT_EQ(host_path(entry->path()), host_path(target));
    EXPECT_EQ(entry->pin_definitions().size(), 4u) << "not the stray build's five";
    const RenderResult r = play(h, 441, 11025);
    for (const std::string& m : gain_patch_mismatches(r.outputs, false)) ADD_FAILURE() << m;
}

}  // namespace library_plugin_test
