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
};

class FileDialog {
public:
    virtual ~FileDialog() = default;
    // Shows the dialog (hide read-only, ask before overwriting, no owner
    // window). True when the user confirmed; `chosen` is then the full path.
    virtual bool Show(const FileDialogRequest& request, std::string& chosen) = 0;
};

// The platform's dialog (on Windows the common dialogs; elsewhere one that
// is always cancelled).
FileDialog& platform_file_dialog();
