// A hosted plug-in's file selector: the record is answered after the kind
// and file type it asks for, into the plug-in's buffer or one allocated for
// it until the selector is closed; through our file-selector plug-in the
// module's application dialog opens, and the chosen path comes back whole.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "document/container.h"
#include "document/document_link.h"
#include "document/module_registry.h"
#include "hosting/ctl_vst_plugin.h"
#include "hosting/vst_file_selector.h"
#include "hosting/vst_host_app.h"
#include "platform/vst2/vst2_file_select.h"
#include "platform/vst2/vst2_opcodes.h"
#include "plugin/application_files.h"
#include "tests/app/app_fakes.h"
#include "tests/support/vst_patch.h"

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
class SelectorApp : public ApplicationLink {
public:
    void ShowHelpTopic(const std::string&) override {}
    void RequestRefresh(CDocOb*) override {}
    void CancelRefresh(CDocOb*) override {}
    FileServices* Files() override { return files; }
    FileServices* files = nullptr;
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
