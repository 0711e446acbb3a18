#pragma once
// A hosted plug-in's file selector: the record it passes with
// audioMasterOpenFileSelector is answered through its module's file dialog,
// and the paths allocated for it are kept until the plug-in closes the
// selector (audioMasterCloseFileSelector) or is unloaded. GUI thread only:
// the wrapper answers both requests 0 anywhere else (host_call_thread.h).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class VST_HostApp;
struct VstFileSelect;

class VstFileSelections {
public:
    // A plug-in buffer of unknown size (sizeReturnPath 0 or below) takes a
    // path of at most this many bytes with its terminator.
    static constexpr size_t kUnsizedBuffer = 260;
    // Bytes of an initial path or file type read from the plug-in at most.
    static constexpr size_t kMaxPluginText = 1024;

    VstFileSelections() = default;
    VstFileSelections(const VstFileSelections&) = delete;
    VstFileSelections& operator=(const VstFileSelections&) = delete;

    // Shows the dialog the record's command asks for (load, save, folder; a
    // multiple load picks one file) for its first file type, from its
    // initial path. 1 when a path was chosen: it is in the plug-in's buffer,
    // or in one allocated here, and nbReturnPath is 1. 0 when cancelled or
    // when the path does not fit the plug-in's buffer (which is then left
    // as it was), with nbReturnPath 0; 0 for an unknown command, whose
    // record is left alone.
    intptr_t open(VST_HostApp& host, VstFileSelect* record);
    // Frees the paths allocated for the record and clears their pointers;
    // a buffer of the plug-in's own is left alone. 1 for a record.
    intptr_t close(VstFileSelect* record);
    // Frees every path still allocated.
    void clear();

    // Allocated paths not yet freed (texts and lists).
    size_t held() const { return texts_.size() + lists_.size(); }

private:
    char* hold_text(const std::string& text);
    bool release_text(const char* text);
    bool release_list(char** list);
    bool answer_one(VstFileSelect& record, const std::string& path);

    std::vector<std::unique_ptr<char[]>> texts_;
    std::vector<std::unique_ptr<char*[]>> lists_;
};

// The record's first file type with an extension, without a leading "*"
// or "."; empty when it lists none.
std::string vst_file_select_type(const VstFileSelect& record);
// The record's initial path as a folder (a backslash at its end); empty
// when it has none.
std::string vst_file_select_folder(const VstFileSelect& record);
