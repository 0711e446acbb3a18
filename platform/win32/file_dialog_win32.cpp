// The common open and save dialogs.
#include <windows.h>
#include <commdlg.h>

#include <cstring>

#include "platform/file_dialog.h"

namespace {
class Win32FileDialog : public FileDialog {
public:
    bool Show(const FileDialogRequest& request, std::string& chosen) override {
        char file[500] = {};
        std::strncpy(file, request.file_name.c_str(), sizeof file - 1);
        OPENFILENAMEA ofn = {};
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = static_cast<HWND>(request.owner);
        ofn.lpstrTitle = request.title.empty() ? nullptr : request.title.c_str();
        ofn.lpstrFilter = request.filter.empty() ? nullptr : request.filter.c_str();
        ofn.lpstrFile = file;
        ofn.nMaxFile = sizeof file;
        ofn.lpstrInitialDir = request.initial_folder.empty() ? nullptr : request.initial_folder.c_str();
        ofn.lpstrDefExt = request.default_extension.empty() ? nullptr : request.default_extension.c_str();
        ofn.Flags = request.accept_any_name ? (OFN_EXPLORER | OFN_NOVALIDATE | OFN_HIDEREADONLY)
                                            : (OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT);
        const BOOL ok = request.open ? GetOpenFileNameA(&ofn) : GetSaveFileNameA(&ofn);
        if (!ok) return false;
        chosen = file;
        return true;
    }
};
}  // namespace

FileDialog& platform_file_dialog() {
    static Win32FileDialog dialog;
    return dialog;
}
