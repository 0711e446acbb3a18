#pragma once
// A file seam for the tests of the file writers: the real file system,
// except that writing can be made to fail as a full disk or a folder that
// cannot be written would fail it. Installed for its lifetime.
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "common/file_seam.h"

class FailingFileSeam : public FileSeam {
public:
    enum class Fault {
        none,
        read_only_folder,  // no file can be created for writing
        disk_full,         // files grow by `room` bytes in all, then no more (writes in place go on)
        close_fails,       // the buffered bytes cannot be written out
        replace_fails,     // the new file cannot take the old one's place
        target_held,       // nothing can take the place of `held` (open in another program)
    };

    explicit FailingFileSeam(Fault fault = Fault::none, uint64_t room = 0) : fault_(fault), room_(room) {
        set_file_seam(this);
    }
    ~FailingFileSeam() override { set_file_seam(nullptr); }
    FailingFileSeam(const FailingFileSeam&) = delete;
    FailingFileSeam& operator=(const FailingFileSeam&) = delete;

    std::FILE* Open(const std::string& path, const char* mode) override {
        if (path == held && busy_reads > 0 && std::string(mode).find_first_of("wa+") == std::string::npos) {
            --busy_reads;
            return nullptr;
        }
        return refuses(path, mode) ? nullptr : FileSeam::Open(path, mode);
    }
    std::FILE* OpenLocked(const std::string& path, const char* mode) override {
        return refuses(path, mode) ? nullptr : FileSeam::OpenLocked(path, mode);
    }
    bool CreateNew(const std::string& path) override {
        return !refuses(path, "w") && FileSeam::CreateNew(path);
    }
    // The writers position the file before every write, so nothing of it
    // is buffered here and its length is the one on disk. Writers on
    // several threads share the room.
    size_t Write(std::FILE* file, const void* data, size_t n) override {
        if (fault_ != Fault::disk_full) return FileSeam::Write(file, data, n);
        const uint64_t at = position(file), end = std::max(length(file), at);
        const uint64_t in_place = std::min<uint64_t>(n, end - at);
        const size_t fits = static_cast<size_t>(in_place + take_room(n - in_place));
        return fits ? FileSeam::Write(file, data, fits) : 0;
    }
    bool Close(std::FILE* file) override { return FileSeam::Close(file) && fault_ != Fault::close_fails; }
    bool Replace(const std::string& from, const std::string& to) override {
        if (fault_ == Fault::target_held && to == held) return false;
        return fault_ != Fault::replace_fails && FileSeam::Replace(from, to);
    }
    bool MoveNew(const std::string& from, const std::string& to) override {
        if (fault_ == Fault::target_held && to == held) return false;
        return fault_ != Fault::replace_fails && FileSeam::MoveNew(from, to);
    }
    void Remove(const std::string& path) override {
        removed.push_back(path);
        FileSeam::Remove(path);
    }

    std::vector<std::string> opened_for_writing;
    std::vector<std::string> removed;
    std::string held;  // the host path Fault::target_held guards
    // Reads of `held` refused first, as while another process that replaces
    // it holds it alone.
    int busy_reads = 0;

private:
    bool refuses(const std::string& path, const char* mode) {
        const bool writes = std::string(mode).find_first_of("wa+") != std::string::npos;
        if (writes) opened_for_writing.push_back(path);
        return writes && fault_ == Fault::read_only_folder;
    }

    // Up to `wanted` bytes of the room that is left.
    uint64_t take_room(uint64_t wanted) {
        uint64_t grown = grown_.load();
        uint64_t taken = 0;
        do {
            taken = std::min(wanted, room_ - grown);
        } while (!grown_.compare_exchange_weak(grown, grown + taken));
        return taken;
    }

    static uint64_t position(std::FILE* file) {
#ifdef _WIN32
        return static_cast<uint64_t>(_ftelli64(file));
#else
        return static_cast<uint64_t>(ftello(file));
#endif
    }
    static uint64_t length(std::FILE* file) {
#ifdef _WIN32
        struct _stat64 st;
        return _fstat64(_fileno(file), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
#else
        struct stat st;
        return fstat(fileno(file), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
#endif
    }

    Fault fault_;
    uint64_t room_;
    std::atomic<uint64_t> grown_{0};
};
