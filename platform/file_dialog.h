#pragma once
// The system's open and save file dialogs. The platform layer supplies the
// real one; tests install a fake that answers without a window.
#include <string>

struct FileDialogRequest {
    bool open = true;              // open dialog, else save dialog
    std::string filter;            // pairs of display text and pattern, each ended by '\0', then one more '\0'
    std::string initial_folder;
    std::string file_name;         // offered in the name field
    std::string default_extension;
    std::string title;             // empty: the system's
    // Every name is accepted as typed (no check that the file exists, no
    // overwrite question): the folder picker.
    bool accept_any_name = false;
    void* owner = nullptr;         // the owner window, or none
};

class FileDialog {
public:
    virtual ~FileDialog() = default;
    // Shows the dialog (hide read-only; unless any name is accepted, ask
    // before overwriting). True when the user confirmed; `chosen` is then the
    // full path.
    virtual bool Show(const FileDialogRequest& request, std::string& chosen) = 0;
};

// The platform's dialog (on Windows the common dialogs; elsewhere one that
// is always cancelled).
FileDialog& platform_file_dialog();
