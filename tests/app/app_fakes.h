/*
 * Lets tests run the application's file and message code without a real plug-in library, a dialog
 * or a user. Each fake takes its answers from public fields that the test fills in, and most calls
 * leave a record that the test reads afterwards. The two classes that install themselves or
 * another object into a process-wide slot do so for their own lifetime, so their scope decides
 * which calls they catch.
 */
#pragma once
// Stand-ins for the plug-in library, the file dialog and message boxes.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "document/message_box.h"
#include "platform/file_dialog.h"
#include "platform/plugin_module.h"

// Only resource 165 of type "KV1" is ever answered; a request for another id or type gets nullopt,
// whatever the test has filled in.
class FakePluginModule : public PluginModule {
public:
    std::string FilePath() override { return path; }
    std::optional<std::vector<uint8_t>> ResourceBytes(int id, const std::string& type) override {
        if (id != 165 || type != "KV1") return std::nullopt;
        return resource;
    }
    std::string StringResource(int id) override {
        const auto it = strings.find(id);
        return it == strings.end() ? std::string() : it->second;
    }
    // The path is noted before the lookup, so opened_libraries also lists libraries that were
    // asked for and not found.
    std::optional<std::vector<uint8_t>> LibraryResourceBytes(const std::string& library_path, int id,
                                                            const std::string& type) override {
        opened_libraries.push_back(library_path);
        const auto it = libraries.find(library_path);
        if (it == libraries.end() || id != 165 || type != "KV1") return std::nullopt;
        return it->second;
    }

    std::string path;
    std::optional<std::vector<uint8_t>> resource;  // stored form
    std::map<int, std::string> strings;
    std::map<std::string, std::vector<uint8_t>> libraries;  // full path -> stored resource
    std::vector<std::string> opened_libraries;
};

// Installs a fake as the process's plug-in library for its lifetime.
class InstalledPluginModule {
public:
    // Only the pointer is handed over, so the module must outlive this object. The destructor sets
    // nullptr and does not bring back an earlier module, so two of these must not overlap.
    explicit InstalledPluginModule(PluginModule& module) { set_plugin_module(&module); }
    ~InstalledPluginModule() { set_plugin_module(nullptr); }
};

class FakeFileDialog : public FileDialog {
public:
    // The request is recorded even when cancelled, and a cancel leaves chosen as it was. The
    // answer stays in force for later calls until the test changes it.
    bool Show(const FileDialogRequest& r, std::string& chosen) override {
        requests.push_back(r);
        if (answer) chosen = *answer;
        return answer.has_value();
    }
    std::optional<std::string> answer;  // none: cancelled
    std::vector<FileDialogRequest> requests;
};

class RecordedMessages : public MessageBoxService {
public:
    // The former service is saved before this one replaces it, and the destructor puts it back.
    // Nested recorders therefore work as long as they end in the reverse order of their creation.
    RecordedMessages() : previous_(message_box_service()) { set_message_box_service(this); }
    ~RecordedMessages() override { set_message_box_service(previous_); }
    void Show(const std::string& text, MessageIcon icon) override {
        texts.push_back(text);
        icons.push_back(icon);
    }
    std::vector<std::string> texts;
    std::vector<MessageIcon> icons;

private:
    MessageBoxService* previous_;
};
