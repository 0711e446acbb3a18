#pragma once
// Answers the next common file dialog (open or save) of this process as a
// user would: the path goes into its file-name field and OK is pressed
// (Windows only). It waits on a thread of its own, because the dialog runs
// modally on the thread that opened it; a dialog that does not come within
// the wait is left alone.
#include <atomic>
#include <string>
#include <thread>

class FileDialogAnswerer {
public:
    explicit FileDialogAnswerer(std::string path, int wait_milliseconds = 30000);
    // Stops waiting.
    ~FileDialogAnswerer();
    FileDialogAnswerer(const FileDialogAnswerer&) = delete;
    FileDialogAnswerer& operator=(const FileDialogAnswerer&) = delete;

    bool answered() const { return answered_.load(); }

private:
    void run(int wait_milliseconds);

    std::string path_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> answered_{false};
    std::thread thread_;
};

// A dialog box with a file-name field: the common open and save dialogs.
bool is_common_file_dialog(void* window);
