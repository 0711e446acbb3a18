#pragma once
// Answers the message boxes of this process as a user would: while it lives,
// a thread presses OK on every message box of the process (a dialog box
// without edit fields) and keeps its text
// (Windows only). A plug-in that shows a message then goes on instead of
// blocking a run that has a display.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class MessageBoxAnswerer {
public:
    MessageBoxAnswerer();
    ~MessageBoxAnswerer();
    MessageBoxAnswerer(const MessageBoxAnswerer&) = delete;
    MessageBoxAnswerer& operator=(const MessageBoxAnswerer&) = delete;

    // The texts of the boxes answered so far, in order.
    std::vector<std::string> texts() const;

    // Called for each box found: keeps its text and presses OK.
    void answer(void* window);

private:
    void run();

    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> texts_;
    std::vector<void*> answered_;  // boxes told to close, not yet gone
    std::thread thread_;
};
