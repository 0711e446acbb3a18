#pragma once
// A disk that fills while the recorders write (FailingFileSeam's full
// disk), counting the file calls made on an armed thread (an audio call,
// see alloc_counter): the writes whose bytes did not all fit, the writes
// to a file after one of its writes fell short, and every call that is no
// write. Counting allocates nothing. Installed for its lifetime.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>

#include "tests/engine/alloc_counter.h"
#include "tests/support/failing_file_seam.h"

class AudioFileCalls : public FailingFileSeam {
public:
    explicit AudioFileCalls(uint64_t room) : FailingFileSeam(Fault::disk_full, room) {}

    std::FILE* Open(const std::string& path, const char* mode) override {
        other();
        return FailingFileSeam::Open(path, mode);
    }
    std::FILE* OpenLocked(const std::string& path, const char* mode) override {
        other();
        return FailingFileSeam::OpenLocked(path, mode);
    }
    bool CreateNew(const std::string& path) override {
        other();
        return FailingFileSeam::CreateNew(path);
    }
    size_t Write(std::FILE* file, const void* data, size_t n) override {
        const bool counted = alloc_counter::counting_here();
        if (counted && has_failed(file)) writes_after_failure_.fetch_add(1);
        const size_t done = FailingFileSeam::Write(file, data, n);
        if (counted && done < n) note_failed(file);
        return done;
    }
    bool Close(std::FILE* file) override {
        other();
        return FailingFileSeam::Close(file);
    }
    bool Replace(const std::string& from, const std::string& to) override {
        other();
        return FailingFileSeam::Replace(from, to);
    }
    bool MoveNew(const std::string& from, const std::string& to) override {
        other();
        return FailingFileSeam::MoveNew(from, to);
    }
    FileStamp Stamp(const std::string& path) override {
        other();
        return FailingFileSeam::Stamp(path);
    }
    void Remove(const std::string& path) override {
        other();
        FailingFileSeam::Remove(path);
    }

    // Files a write fell short of on an armed thread.
    int failed_files() const { return failed_count_.load(); }
    // Writes on an armed thread to such a file after that.
    int writes_after_failure() const { return writes_after_failure_.load(); }
    // Calls that are no write on an armed thread.
    int other_calls() const { return other_calls_.load(); }

private:
    static constexpr int kFiles = 8;
    void other() {
        if (alloc_counter::counting_here()) other_calls_.fetch_add(1);
    }
    bool has_failed(std::FILE* file) const {
        for (const auto& f : failed_)
            if (f.load() == file) return true;
        return false;
    }
    void note_failed(std::FILE* file) {
        if (has_failed(file)) return;
        for (auto& f : failed_) {
            std::FILE* none = nullptr;
            if (f.compare_exchange_strong(none, file)) {
                failed_count_.fetch_add(1);
                return;
            }
        }
    }

    std::atomic<std::FILE*> failed_[kFiles] = {};
    std::atomic<int> failed_count_{0};
    std::atomic<int> writes_after_failure_{0};
    std::atomic<int> other_calls_{0};
};
