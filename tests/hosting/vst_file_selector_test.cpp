// A hosted plug-in's file selector: the record is answered after the kind
// and file type it asks for, into the plug-in's buffer or one allocated for
// it until the selector is closed; through our file-selector plug-in the
// module's application dialog opens, and the chosen path comes back whole.
// The dialog opens only on the application's GUI thread, outside the audio
// calls into the plug-in, and there also as the patch loads.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "document/container.h"
#include "document/document_link.h"
#include "document/module_registry.h"
#include "hosting/ctl_vst_plugin.h"
#include "hosting/host_call_thread.h"
#include "hosting/vst_file_selector.h"
#include "hosting/vst_host_app.h"
#include "platform/vst2/vst2_file_select.h"
#include "platform/vst2/vst2_opcodes.h"
#include "plugin/application_files.h"
#include "plugin/patch_plugin_document.h"
#include "plugin/plugin_path.h"
#include "tests/app/app_fakes.h"
#include "tests/hosting/patch_plugin_test.h"
#include "tests/hosting/plugin_files.h"
#include "tests/support/test_libraries.h"
#include "tests/support/vst_patch.h"

namespace vst_file_selector_test {

namespace {

// Answers the dialog with a set path (empty: cancelled) and records what
// it was asked.
class SelectingHost : public VST_HostApp {
public:
    void wantIdle() override {}
    void stopIdle() override {}
    void processEvents(VstEvents*) override {}
    VstTimeInfo* getTime(int32_t) override { return nullptr; }
    int32_t getSampleRate() override { return 44100; }
    int32_t getBlockSize() override { return 64; }
    bool copyDllBeforeLoading() override { return false; }
    bool onGuiThread() override { return true; }
    int32_t openFileSelector(int32_t kind, std::string& file_type, std::string& path) override {
        asked.push_back(std::to_string(kind) + " " + file_type + " " + path);
        if (answer.empty()) return 0;
        path = answer;
        return 1;
    }
    std::string answer;
    std::vector<std::string> asked;
};

VstFileType file_type(const char* dos_type) {
    VstFileType t{};
    std::strncpy(t.dosType, dos_type, sizeof t.dosType);
    return t;
}

}  // namespace

TEST(VstFileSelector, RecordsAreAnsweredByKindIntoTheRightBufferAndClosedAgain) {
    const std::string longer(300, 'a');
    struct Case {
        const char* what;
        int32_t command;
        int32_t own;  // -1: the host allocates; else the plug-in's buffer of this size
        std::vector<const char*> types;
        const char* initial;
        std::string answer;
        intptr_t expected;
        const char* asked;  // none: no dialog
        std::string result;
    } cases[] = {
        {"load", kVstFileLoad, -1, {"wav"}, nullptr, "C:\\s\\kick.wav", 1, "1 wav ", "C:\\s\\kick.wav"},
        {"save into the plug-in's buffer", kVstFileSave, 64, {"", "*.syx"}, "C:\\presets", "C:\\presets\\a.syx", 1,
         "0 syx C:\\presets\\", "C:\\presets\\a.syx"},
        {"a buffer too small", kVstFileSave, 8, {".syx"}, "C:\\presets\\", "C:\\presets\\a.syx", 0,
         "0 syx C:\\presets\\", "untouched"},
        {"a buffer of unknown size", kVstFileLoad, 0, {}, nullptr, "C:\\a.wav", 1, "1  ", "C:\\a.wav"},
        {"a path longer than a buffer of unknown size", kVstFileLoad, 0, {}, nullptr, "C:\\" + longer, 0, "1  ",
         "untouched"},
        {"cancelled", kVstFileLoad, -1, {"wav"}, nullptr, "", 0, "1 wav ", ""},
        {"a folder", kVstDirectorySelect, -1, {}, "D:\\", "D:\\samples\\", 1, "2  D:\\", "D:\\samples\\"},
        {"several files", kVstMultipleFilesLoad, -1, {"wav"}, nullptr, "C:\\s\\kick.wav", 1, "1 wav ",
         "C:\\s\\kick.wav"},
        {"an unknown command", 7, -1, {"wav"}, nullptr, "C:\\s\\kick.wav", 0, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SelectingHost host;
        host.answer = c.answer;
        VstFileSelections selections;
        std::vector<VstFileType> types;
        for (const char* t : c.types) types.push_back(file_type(t));
        char own[64] = "untouched";
        VstFileSelect r{};
        r.command = c.command;
        r.nbFileTypes = static_cast<int32_t>(types.size());
        r.fileTypes = types.empty() ? nullptr : types.data();
        r.initialPath = const_cast<char*>(c.initial);
        r.nbReturnPath = 5;
        if (c.own >= 0) {
            r.returnPath = own;
            r.sizeReturnPath = c.own;
        }
        EXPECT_EQ(selections.open(host, &r), c.expected);
        EXPECT_EQ(host.asked, c.asked ? std::vector<std::string>{c.asked} : std::vector<std::string>{});
        EXPECT_EQ(r.nbReturnPath, c.asked ? c.expected : 5) << "a record of an unknown command is left alone";
        if (c.command == kVstMultipleFilesLoad) {
            EXPECT_EQ(r.returnPath, nullptr);
            ASSERT_TRUE(r.returnMultiplePaths);
            EXPECT_EQ(std::string(r.returnMultiplePaths[0]), c.result);
        } else if (c.own >= 0) {
            EXPECT_EQ(r.returnPath, own) << "the plug-in's buffer stays its own";
            EXPECT_EQ(r.sizeReturnPath, c.own);
            EXPECT_EQ(std::string(own), c.result);
        } else if (c.expected == 1) {
            ASSERT_TRUE(r.returnPath);
            EXPECT_EQ(std::string(r.returnPath), c.result);
            EXPECT_EQ(r.sizeReturnPath, static_cast<int32_t>(c.result.size() + 1));
        } else {
            EXPECT_EQ(r.returnPath, nullptr);
        }
        EXPECT_EQ(selections.held(), c.expected == 1 && c.own < 0 ? (c.command == kVstMultipleFilesLoad ? 2u : 1u) : 0u);
        EXPECT_EQ(selections.close(&r), 1);
        EXPECT_EQ(selections.held(), 0u);
        EXPECT_EQ(r.returnMultiplePaths, nullptr);
        EXPECT_EQ(r.returnPath, c.own >= 0 ? own : nullptr);
    }
}

// A record opened again before it was closed gets a new path and the old
// one is freed; what a plug-in never closed goes when it is unloaded.
TEST(VstFileSelector, PathsNotClosedAreFreedAtTheNextAnswerAndAtTheEnd) {
    SelectingHost host;
    host.answer = "C:\\first.wav";
    VstFileSelections selections;
    VstFileSelect r{};
    r.command = kVstFileLoad;
    ASSERT_EQ(selections.open(host, &r), 1);
    host.answer = "C:\\a much longer second path.wav";
    ASSERT_EQ(selections.open(host, &r), 1);
    EXPECT_EQ(std::string(r.returnPath), host.answer);
    EXPECT_EQ(selections.held(), 1u);
    VstFileSelect other{};
    other.command = kVstMultipleFilesLoad;
    ASSERT_EQ(selections.open(host, &other), 1);
    EXPECT_EQ(selections.held(), 3u);
    selections.clear();
    EXPECT_EQ(selections.held(), 0u);
    EXPECT_EQ(selections.open(host, nullptr), 0);
    EXPECT_EQ(selections.close(nullptr), 0);
}

namespace {

// Our file-selector plug-in in a "VST Plugin" module whose application's
// file services (over a plug-in at C:\plugins\) answer with a fake dialog.
// Its GUI thread is the one that made it.
class SelectorApp : public ApplicationLink {
public:
    void ShowHelpTopic(const std::string&) override {}
    void RequestRefresh(CDocOb*) override {}
    void CancelRefresh(CDocOb*) override {}
    FileServices* Files() override { return files; }
    bool OnGuiThread() const override { return std::this_thread::get_id() == gui; }
    FileServices* files = nullptr;
    std::thread::id gui = std::this_thread::get_id();
};

class SelectorDocument : public DocumentLink {
public:
    void SetModified(bool) override {}
    void Notify(int32_t, CDocOb*) override {}
    void OpenWindow(CDocOb*, int32_t, const std::string&, int32_t) override {}
    ApplicationLink* Application() override { return &app; }
    SelectorApp app;
};

struct HostedSelector {
    HostedSelector() : registry(std::span<const BuiltInModuleRow>{}), files(registry, module, dialog) {
        module.path = "C:\\plugins\\Kelvortan.dll";
        registry.SetPluginFilePath(module.path);
        registry.InitFileTypes();
        link.app.files = &files;
        box.SetDocument(&link);
        doc = std::make_unique<Ctl_VST_Plugin>(GetModuleRegistry().FindModule("VST Plugin"));
        doc->SetParent(&box);
        loaded = doc->LoadPlugin(test_vst_path("test_vst_file_selector.dll"));
    }
    ~HostedSelector() { doc.reset(); }
    // The plug-in's own calls (effVendorSpecific).
    intptr_t ask(int32_t command, int32_t own_buffer, const char* initial) {
        return doc->wrapper().dispatch(effVendorSpecific, kFileSelect, command + 256 * own_buffer,
                                       const_cast<char*>(initial));
    }
    VstFileSelect& record() {
        return *reinterpret_cast<VstFileSelect*>(doc->wrapper().dispatch(effVendorSpecific, kFileSelectRecord));
    }
    intptr_t close() { return doc->wrapper().dispatch(effVendorSpecific, kFileSelectClose); }

    static constexpr int32_t kFileSelect = 0x4b764673;        // 'KvFs'
    static constexpr int32_t kFileSelectRecord = 0x4b764672;  // 'KvFr'
    static constexpr int32_t kFileSelectClose = 0x4b764663;   // 'KvFc'

    FakePluginModule module;
    FakeFileDialog dialog;
    ModuleRegistry registry;
    application_files files;
    SelectorDocument link;
    CContainer box;
    std::unique_ptr<Ctl_VST_Plugin> doc;
    bool loaded = false;
};

}  // namespace

// The plug-in asks for a "txt" file; a file chosen in the plug-in's folder
// comes back as its full path, not the short name the panel keeps.
TEST(VstFileSelector, OurPluginGetsTheFileChosenInItsModulesApplicationDialog) {
    HostedSelector s;
    ASSERT_TRUE(s.loaded);
    struct Case {
        const char* what;
        int32_t command;
        int32_t own;
        const char* initial;
        std::optional<std::string> chosen;
        intptr_t expected;
        bool open, any_name;
        std::string initial_folder, result;
    } cases[] = {
        {"load, the host allocating", kVstFileLoad, 0, nullptr, std::string("C:\\plugins\\clips\\take.txt"), 1, true,
         false, "C:\\plugins\\", "C:\\plugins\\clips\\take.txt"},
        {"save into the plug-in's buffer", kVstFileSave, 260, "D:\\presets", std::string("D:\\presets\\mine.txt"), 1,
         false, false, "D:\\presets", "D:\\presets\\mine.txt"},
        {"a folder", kVstDirectorySelect, 0, "D:\\samples", std::string("D:\\samples\\kits\\*.*"), 1, false, true,
         "D:\\samples\\", "D:\\samples\\kits\\"},
        {"cancelled", kVstFileLoad, 0, nullptr, std::nullopt, 0, true, false, "C:\\plugins\\", ""},
        // Made relative and resolved again, these would name other files.
        {"a file of another type", kVstFileLoad, 0, nullptr, std::string("C:\\plugins\\clips\\take.dll"), 1, true,
         false, "C:\\plugins\\", "C:\\plugins\\clips\\take.dll"},
        {"a file without an extension", kVstFileLoad, 0, nullptr, std::string("C:\\plugins\\clips\\notes"), 1,
         true, false, "C:\\plugins\\", "C:\\plugins\\clips\\notes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s.dialog.requests.clear();
        s.dialog.answer = c.chosen;
        EXPECT_EQ(s.ask(c.command, c.own, c.initial), c.expected);
        ASSERT_EQ(s.dialog.requests.size(), 1u);
        const FileDialogRequest& q = s.dialog.requests[0];
        EXPECT_EQ(q.open, c.open);
        EXPECT_EQ(q.accept_any_name, c.any_name);
        EXPECT_EQ(q.initial_folder, c.initial_folder);
        EXPECT_EQ(q.default_extension, c.any_name ? "" : "txt");
        VstFileSelect& r = s.record();
        EXPECT_EQ(r.nbReturnPath, c.expected);
        EXPECT_EQ(r.returnPath ? std::string(r.returnPath) : std::string(), c.own > 0 && !c.expected ? "untouched"
                                                                                                       : c.result);
        char* own_buffer = c.own > 0 ? r.returnPath : nullptr;
        EXPECT_EQ(s.close(), 1);
        EXPECT_EQ(r.returnPath, own_buffer) << "the allocated path is freed at the close";
    }
}

// Off the GUI thread, or inside an audio call into the plug-in on any
// thread, a request opens no dialog and is answered 0: the record is left
// as it was and a path held for an earlier answer stays (its close is
// refused there too); on the GUI thread the same requests are answered.
TEST(VstFileSelector, ARequestOffTheGuiThreadOrInsideAnAudioCallOpensNoDialog) {
    HostedSelector s;
    ASSERT_TRUE(s.loaded);
    s.dialog.answer = std::string("C:\\plugins\\clips\\take.txt");
    VST_Wrapper& w = s.doc->wrapper();
    VstFileSelect kept{};
    kept.command = kVstFileLoad;
    ASSERT_EQ(w.audioMasterDispatch(audioMasterOpenFileSelector, 0, 0, &kept, 0.0f), 1);
    ASSERT_TRUE(kept.returnPath);
    const char* held = kept.returnPath;
    struct Case {
        const char* what;
        bool other_thread, audio_call;
    } cases[] = {
        {"another thread", true, false},
        {"an audio call on the GUI thread", false, true},
        {"an audio call on another thread", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s.dialog.requests.clear();
        VstFileSelect r{};
        r.command = kVstFileLoad;
        r.nbReturnPath = 5;
        intptr_t opened = -1, closed = -1, asked = -1;
        const auto requests = [&] {
            std::optional<AudioCallScope> audio;
            if (c.audio_call) audio.emplace();
            opened = w.audioMasterDispatch(audioMasterOpenFileSelector, 0, 0, &r, 0.0f);
            closed = w.audioMasterDispatch(audioMasterCloseFileSelector, 0, 0, &kept, 0.0f);
            // The plug-in's own request, through the host callback.
            asked = s.ask(kVstFileLoad, 0, nullptr);
        };
        if (c.other_thread)
            std::thread(requests).join();
        else
            requests();
        EXPECT_EQ(opened, 0);
        EXPECT_EQ(closed, 0);
        EXPECT_EQ(asked, 0);
        EXPECT_TRUE(s.dialog.requests.empty());
        EXPECT_EQ(r.nbReturnPath, 5);
        EXPECT_EQ(r.returnPath, nullptr);
        ASSERT_EQ(kept.returnPath, held);
        EXPECT_EQ(std::string(kept.returnPath), "C:\\plugins\\clips\\take.txt");
    }
    s.dialog.requests.clear();
    EXPECT_EQ(s.ask(kVstFileLoad, 0, nullptr), 1);
    EXPECT_EQ(s.dialog.requests.size(), 1u);
    EXPECT_EQ(w.audioMasterDispatch(audioMasterCloseFileSelector, 0, 0, &kept, 0.0f), 1);
    EXPECT_EQ(kept.returnPath, nullptr);
}

namespace {

constexpr int32_t kFileSelectLog = 0x4b76466c;  // 'KvFl'
constexpr const char* kLoadSelector = "test_vst_file_selector_load.dll";

// The gain patch on our plug-in that asks for a file as its bank chunk is
// set, resumes, processes and idles; with `chunk` the patch stores its
// chunk, else values (which do not fit a chunk plug-in: nothing is set).
std::vector<uint8_t> load_selector_patch(bool chunk) {
    VstPatchOptions o;
    o.library = kLoadSelector;
    VstStateFields state = gain_plugin_state(kLoadSelector, o.gain);
    if (chunk) {
        state.chunk_flag = 1;
        // 4 programs of 2 values, their 24-byte names, a word each.
        state.bank_chunk.assign(4 * (2 * sizeof(float) + 24 + sizeof(int32_t)), 0);
    }
    o.state = &state;
    return write_vst_gain_patch(o);
}

// The log of the hosted plug-in of the patch's first module of that kind.
std::string selector_log(CContainer& patch) {
    for (CDocOb* child : patch.children())
        if (auto* m = dynamic_cast<Ctl_VST_Plugin*>(child))
            if (m->wrapper().isLoaded())
                return reinterpret_cast<const char*>(m->wrapper().dispatch(effVendorSpecific, kFileSelectLog));
    return "(no plug-in)";
}

class LoadSelectorTest : public PatchPluginTest {
protected:
    LibraryFolder folder_;
};

}  // namespace

// The module is linked to its document only after it is read: the plug-in
// that asks for a file as its stored state is set, while the patch loads on
// the GUI thread, still gets the dialog of the document's application.
TEST_F(LoadSelectorTest, APluginAskingAsThePatchLoadsGetsTheDialog) {
    DatFile dat(load_selector_patch(true));
    ASSERT_TRUE(dat.written());
    FakeFileDialog dialog;
    dialog.answer = std::string("C:\\clips\\take.txt");
    application_files files(GetModuleRegistry(), program_, dialog);
    SelectorApp app;
    app.files = &files;
    GetModuleRegistry().SetPluginFilePath(plugin_library_path());
    GetModuleRegistry().InitFileTypes();
    kv_patch_document doc(program_, files, &app);
    ASSERT_TRUE(doc.LoadEmbeddedPatch(plugin_library_path()));
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
    CContainer* patch = doc.document().FirstSubContainer();
    ASSERT_TRUE(patch);
    ASSERT_EQ(dialog.requests.size(), 1u);
    EXPECT_TRUE(dialog.requests[0].open);
    EXPECT_EQ(dialog.requests[0].default_extension, "txt");
    EXPECT_EQ(selector_log(*patch), "set-chunk 1 C:\\clips\\take.txt\n");
}

// In a host that runs everything on its one thread, the engine's resume of
// the plug-in and its blocks are audio calls: their requests get 0 and no
// dialog; its idle, at the host's idle call, gets the dialog. (The patch
// sets no chunk: its load asks nothing of the platform's dialog.)
TEST_F(LoadSelectorTest, TheEnginesResumeAndBlocksGetNoDialogAndTheIdleDoes) {
    DatFile dat(load_selector_patch(false));
    ASSERT_TRUE(dat.written());
    FakeFileDialog dialog;
    dialog.answer = std::string("C:\\clips\\take.txt");
    application_files files(GetModuleRegistry(), program_, dialog);
    TestHost h;
    KvVst* plugin = load(h);
    ASSERT_TRUE(plugin);
    FileServices* own = plugin->application().Files();
    plugin->application().set_file_services(&files);
    h.resume();
    RenderJob job;
    job.frames = 2048;
    ASSERT_EQ(h.render(job).error, "");
    EXPECT_TRUE(dialog.requests.empty());
    h.idle();
    h.suspend();
    EXPECT_EQ(dialog.requests.size(), 1u);
    EXPECT_EQ(selector_log(patch(*plugin)), "resume 0 (none)\nprocess 0 (none)\nidle 1 C:\\clips\\take.txt\n");
    plugin->application().set_file_services(own);
}

}  // namespace vst_file_selector_test
