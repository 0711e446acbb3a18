#include "hosting/vst_file_selector.h"

#include <algorithm>
#include <cstring>

#include "hosting/vst_host_app.h"
#include "platform/vst2/vst2_file_select.h"

namespace {

// File types of a record looked at, at most.
constexpr int32_t kMaxFileTypes = 64;

// A text in plug-in memory of at most `size` bytes; `whole` is false when
// no terminator comes within them.
std::string plugin_text(const char* text, size_t size, bool& whole) {
    whole = true;
    if (!text) return {};
    const void* end = std::memchr(text, 0, size);
    whole = end != nullptr;
    return std::string(text, end ? static_cast<size_t>(static_cast<const char*>(end) - text) : size);
}

bool dialog_kind(int32_t command, int32_t& kind) {
    switch (command) {
        case kVstFileLoad:
        case kVstMultipleFilesLoad: kind = VST_HostApp::kSelectOpen; return true;
        case kVstFileSave: kind = VST_HostApp::kSelectSave; return true;
        case kVstDirectorySelect: kind = VST_HostApp::kSelectFolder; return true;
        default: return false;
    }
}

}  // namespace

std::string vst_file_select_type(const VstFileSelect& record) {
    if (!record.fileTypes || record.nbFileTypes <= 0) return {};
    const int32_t n = std::min(record.nbFileTypes, kMaxFileTypes);
    for (int32_t i = 0; i < n; ++i) {
        bool whole = true;
        std::string extension = plugin_text(record.fileTypes[i].dosType, sizeof record.fileTypes[i].dosType, whole);
        const size_t start = extension.find_first_not_of("*.");
        if (start != std::string::npos) return extension.substr(start);
    }
    return {};
}

std::string vst_file_select_folder(const VstFileSelect& record) {
    bool whole = true;
    std::string folder = plugin_text(record.initialPath, VstFileSelections::kMaxPluginText, whole);
    if (!whole) return {};
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
    return folder;
}

intptr_t VstFileSelections::open(VST_HostApp& host, VstFileSelect* record) {
    int32_t kind = 0;
    if (!record || !dialog_kind(record->command, kind)) return 0;
    record->nbReturnPath = 0;
    // Paths of an earlier answer the plug-in did not close make way.
    close(record);
    std::string type = vst_file_select_type(*record);
    std::string path = vst_file_select_folder(*record);
    if (host.openFileSelector(kind, type, path) != 1 || path.empty()) return 0;
    return answer_one(*record, path) ? 1 : 0;
}

intptr_t VstFileSelections::close(VstFileSelect* record) {
    if (!record) return 0;
    if (release_text(record->returnPath)) {
        record->returnPath = nullptr;
        record->sizeReturnPath = 0;
    }
    if (release_list(record->returnMultiplePaths)) record->returnMultiplePaths = nullptr;
    return 1;
}

void VstFileSelections::clear() {
    lists_.clear();
    texts_.clear();
}

bool VstFileSelections::answer_one(VstFileSelect& record, const std::string& path) {
    if (record.command == kVstMultipleFilesLoad) {
        auto list = std::make_unique<char*[]>(1);
        list[0] = hold_text(path);
        record.returnMultiplePaths = list.get();
        lists_.push_back(std::move(list));
    } else if (record.returnPath) {
        const size_t room = record.sizeReturnPath > 0 ? static_cast<size_t>(record.sizeReturnPath) : kUnsizedBuffer;
        if (path.size() >= room) return false;
        std::memcpy(record.returnPath, path.c_str(), path.size() + 1);
    } else {
        record.returnPath = hold_text(path);
        record.sizeReturnPath = static_cast<int32_t>(path.size() + 1);
    }
    record.nbReturnPath = 1;
    return true;
}

char* VstFileSelections::hold_text(const std::string& text) {
    auto block = std::make_unique<char[]>(text.size() + 1);
    std::memcpy(block.get(), text.c_str(), text.size() + 1);
    texts_.push_back(std::move(block));
    return texts_.back().get();
}

bool VstFileSelections::release_text(const char* text) {
    if (!text) return false;
    const auto it = std::find_if(texts_.begin(), texts_.end(), [text](const auto& t) { return t.get() == text; });
    if (it == texts_.end()) return false;
    texts_.erase(it);
    return true;
}

bool VstFileSelections::release_list(char** list) {
    if (!list) return false;
    const auto it = std::find_if(lists_.begin(), lists_.end(), [list](const auto& l) { return l.get() == list; });
    if (it == lists_.end()) return false;
    release_text(list[0]);
    lists_.erase(it);
    return true;
}
