#include "gui/dialogs/dir_dialog.h"

#include "platform/file_dialog.h"

DirDialog::DirDialog(void* parent_window, std::string title, std::string initial_folder, FileDialog* dialog)
    : parent_(parent_window),
      title_(std::move(title)),
      initial_folder_(std::move(initial_folder)),
      dialog_(dialog ? dialog : &platform_file_dialog()) {}

bool DirDialog::DoModal() {
    FileDialogRequest r;
    r.open = false;
    r.file_name = "*.*";
    r.initial_folder = initial_folder_;
    r.title = title_;
    r.accept_any_name = true;
    r.owner = parent_;
    std::string chosen;
    if (!dialog_->Show(r, chosen)) return false;
    path_ = chosen;
    return true;
}

std::string DirDialog::FolderOf(const std::string& path) {
    const size_t slash = path.rfind('\\');
    if (slash == std::string::npos) return {};
    return path.substr(0, slash + 1);
}
