#pragma once
// Watches folders of module libraries on one background thread and reports
// when a "dll" or "kvp" file in them (or their sub-folders) changed, so that
// modules whose library changed can reload. A pass scans one folder, the
// folders in turn, one pass per period; each folder's first pass only
// records its sum of last-write times.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class FileWatcher {
public:
    // The message the application's main window gets for a change.
    static constexpr uint32_t kFileChangedMessage = 32771;

    struct Timing {
        std::chrono::milliseconds period{15000};     // from the start of one pass to the next
        std::chrono::milliseconds poll{100};         // steps of the wait between passes
        std::chrono::milliseconds entry_pause{20};   // before each folder entry
    };

    // `notify` runs on the watcher's thread for every change (the
    // application posts kFileChangedMessage to its main window, when it has
    // one).
    explicit FileWatcher(std::function<void()> notify = {});
    FileWatcher(std::function<void()> notify, Timing timing);
    virtual ~FileWatcher();
    FileWatcher(const FileWatcher&) = delete;
    FileWatcher& operator=(const FileWatcher&) = delete;

    // Adds a folder (ending in a separator) and starts the thread, once.
    void Start(const std::string& folder);
    // Asks the thread to end and waits until it has; false.
    bool Stop();
    void NotifyChange();

    bool IsRunning() const { return running_; }
    // Passes finished since construction.
    uint64_t PassCount() const { return passes_; }

private:
    struct Folder {
        std::string path;
        std::optional<uint32_t> previous;  // none until its first pass
    };

    void Run();
    // Adds the low 32 bits of the last-write time of every library file
    // below the folder to `sum`, until the stop flag is set.
    void Scan(const std::string& folder, uint32_t& sum);
    bool stopping() const { return stop_; }

    std::function<void()> notify_;
    Timing timing_;
    std::mutex control_;          // Start and Stop
    mutable std::mutex folders_lock_;
    std::vector<Folder> folders_;
    size_t cursor_ = 0;           // the watcher thread's only
    std::atomic<bool> stop_{false};
    std::atomic<bool> running_{false};
    std::atomic<uint64_t> passes_{0};
    std::thread thread_;
};
