/*
 * Runs a SoundFont module inside a patch without disk access or a real dialog. The patch points to
 * a document link, the link to an application, and that to file services which look names up in a
 * map and answer browsing from a string. The fixture fills the map and connects this chain before
 * it creates the module and adds it to the patch; tests then adjust the files or the answer
 * through app().
 */
#pragma once
// A patch with one SoundFont document whose application opens the test
// banks "test.sf2" and "my,bank.sf2" from memory and answers the open
// dialog with a set name.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/cfile.h"
#include "document/file_services.h"
#include "document/module_registry.h"
#include "panels/soundfont_document.h"
#include "tests/document/test_modules.h"
#include "tests/files/sf2_fixtures.h"

namespace sf_test {

// Files by name, opened as memory files.
class TestFiles : public FileServices {
public:
    std::string ResolveFileName(const std::string& name, const std::string&) const override { return name; }
    std::unique_ptr<CFile> OpenEmbeddedOrDiskFile(const std::string& name, const std::string&,
                                                  uint32_t) const override {
        auto it = files.find(name);
        // An unknown name gives null, the way to test a file that cannot be opened.
        if (it == files.end()) return nullptr;
        return std::make_unique<CMemFile>(it->second.data(), it->second.size(), name);
    }
    bool BrowseForFile(bool, const std::string& extension, std::string& path) override {
        // Logged before the answer is looked at, so cancelled dialogs are recorded too, with the
        // path as the caller passed it in.
        asked.push_back(extension + ":" + path);
        // An empty answer acts as cancel and leaves the caller's path unchanged.
        if (answer.empty()) return false;
        path = answer;
        return true;
    }
    std::map<std::string, Bytes> files;
    std::vector<std::string> asked;
    std::string answer;
};

class FilesApp : public doc_test::FakeApp {
public:
    FileServices* Files() override { return &files; }
    TestFiles files;
};

class FilesDocument : public DocumentLink {
public:
    void SetModified(bool) override {}
    void Notify(int32_t, CDocOb*) override {}
    void OpenWindow(CDocOb*, int32_t, const std::string&, int32_t) override {}
    ApplicationLink* Application() override { return &app; }
    FilesApp app;
};

struct DocFixture {
    explicit DocFixture(const char* type = "Soundfont Player") {
        app().files.files["test.sf2"] = test_bank().write();
        app().files.files["my,bank.sf2"] = test_bank().write();
        patch.document = &link;
        // The type must name a registered module derived from Ctl_Soundfont_base; for another the
        // cast gives null and value() would dereference it.
        sf = dynamic_cast<Ctl_Soundfont_base*>(GetModuleRegistry().CreateModule(type));
        patch.AddChild(sf);
    }
    FilesApp& app() { return link.app; }
    std::string value() { return sf->GetValueText(-1); }

    // Members are destroyed in reverse order, so the link outlives the patch that points to it.
    // Keep link declared before patch.
    doc_test::MessageRecorder messages;
    FilesDocument link;
    doc_test::TestContainerDoc patch;
    Ctl_Soundfont_base* sf = nullptr;
};

}  // namespace sf_test
