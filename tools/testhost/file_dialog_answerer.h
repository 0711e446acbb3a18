#pragma once
// Answers the next common file dialogs (open or save) of this process as a
// user would: the path goes into the file-name field and OK is pressed, or
// for an empty path Cancel is (Windows only). It waits on a thread of its
// own, because a dialog runs modally on the thread that opened it; the
// dialogs that do not come within the wait are left alone. The functions
// below also answer the dialogs of other programs (kv_file_dialog_answerer).
#include <atomic>
#include <string>
#include <thread>
#include <vector>

class FileDialogAnswerer {
public:
    explicit FileDialogAnswerer(std::string path, int wait_milliseconds = 30000);
    // One answer a dialog, in turn; each dialog is gone before the next is
    // answered.
    explicit FileDialogAnswerer(std::vector<std::string> answers, int wait_milliseconds = 30000);
    // Stops waiting.
    ~FileDialogAnswerer();
    FileDialogAnswerer(const FileDialogAnswerer&) = delete;
    FileDialogAnswerer& operator=(const FileDialogAnswerer&) = delete;

    // Every answer was given.
    bool answered() const { return answered_count() == answers_.size(); }
    size_t answered_count() const { return answered_.load(); }

private:
    void run(int wait_milliseconds);

    std::vector<std::string> answers_;
    std::atomic<bool> stop_{false};
    std::atomic<size_t> answered_{0};
    std::thread thread_;
};

// A dialog box with a file-name field: the common open and save dialogs.
bool is_common_file_dialog(void* window);
// The first visible common file dialog of this process, or with a program
// named ("juce-vst2-host.exe", any case) of the processes on the desktop
// that run it; null when there is none.
void* find_common_file_dialog(const std::string& program = {});
// Types the path into the dialog's file-name field and presses OK, or for
// an empty path presses Cancel, as a user would; it does not wait for the
// dialog to close.
void answer_common_file_dialog(void* dialog, const std::string& path);
