#pragma once
// A folder picker over the save-style file dialog: the name field offers
// "*.*", every name is accepted, and the folder is what the chosen path
// holds before its last backslash.
#include <string>

class FileDialog;

class DirDialog {
public:
    // `dialog`: the system's file dialog unless a test gives its own.
    DirDialog(void* parent_window, std::string title, std::string initial_folder, FileDialog* dialog = nullptr);

    // True when the user confirmed.
    bool DoModal();
    // The chosen folder with its trailing backslash; empty when nothing was
    // chosen or the path names no folder.
    std::string GetFolder() const { return FolderOf(path_); }
    const std::string& path() const { return path_; }

    // Everything up to and including the last backslash; empty when there is
    // no backslash ("no folder").
    static std::string FolderOf(const std::string& path);

private:
    void* parent_;
    std::string title_;
    std::string initial_folder_;
    std::string path_;
    FileDialog* dialog_;
};
