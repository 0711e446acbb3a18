#include "document/file_watcher.h"

#include <filesystem>
#include <system_error>

#include "common/paths.h"
#include "platform/thread_priority.h"

namespace {
bool is_library_name(const std::string& name) {
    if (name.size() < 3) return false;
    const std::string tail = name.substr(name.size() - 3);
    return tail == "dll" || tail == "kvp";
}
}  // namespace

FileWatcher::FileWatcher(std::function<void()> notify) : FileWatcher(std::move(notify), Timing{}) {}

FileWatcher::FileWatcher(std::function<void()> notify, Timing timing)
    : notify_(std::move(notify)), timing_(timing) {}

FileWatcher::~FileWatcher() { Stop(); }

void FileWatcher::Start(const std::string& folder) {
    std::lock_guard<std::mutex> hold(control_);
    {
        std::lock_guard<std::mutex> list(folders_lock_);
        folders_.push_back(Folder{folder, std::nullopt});
    }
    if (thread_.joinable()) return;  // the running thread takes the new folder in turn
    stop_ = false;
    thread_ = std::thread(&FileWatcher::Run, this);
}

bool FileWatcher::Stop() {
    std::lock_guard<std::mutex> hold(control_);
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    return false;
}

void FileWatcher::NotifyChange() {
    if (notify_) notify_();
}

void FileWatcher::Run() {
    lower_current_thread_priority();
    running_ = true;
    while (!stopping()) {
        const auto start = std::chrono::steady_clock::now();
        size_t index;
        std::string folder;
        {
            std::lock_guard<std::mutex> list(folders_lock_);
            index = cursor_ % folders_.size();
            folder = folders_[index].path;
            cursor_ = index + 1;
        }
        uint32_t sum = 0;
        Scan(folder, sum);
        if (stopping()) break;  // a scan cut short proves nothing
        bool changed = false;
        {
            std::lock_guard<std::mutex> list(folders_lock_);
            std::optional<uint32_t>& previous = folders_[index].previous;
            changed = previous && *previous != sum;
            previous = sum;
        }
        if (changed) NotifyChange();
        ++passes_;
        while (!stopping() && std::chrono::steady_clock::now() - start < timing_.period)
            std::this_thread::sleep_for(timing_.poll);
    }
    running_ = false;
}

void FileWatcher::Scan(const std::string& folder, uint32_t& sum) {
    std::error_code ec;
    std::filesystem::directory_iterator it(host_path(folder), ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (stopping()) return;
        const std::filesystem::directory_entry& entry = *it;
        std::this_thread::sleep_for(timing_.entry_pause);
        const std::string name = entry.path().filename().string();
        std::error_code entry_ec;
        if (entry.is_directory(entry_ec)) {
            if (!entry.is_symlink(entry_ec)) Scan(folder + name + "\\", sum);  // no walks in circles
        } else if (is_library_name(name)) {
            const auto time = entry.last_write_time(entry_ec);
            if (!entry_ec) sum += static_cast<uint32_t>(static_cast<uint64_t>(time.time_since_epoch().count()));
        }
    }
}
