#pragma once
// A file seam for the tests of the file writers: the real file system,
// except that writing can be made to fail as a full disk or a folder that
// cannot be written would fail it. Installed for its lifetime.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "common/file_seam.h"

class FailingFileSeam : public FileSeam {
public:
    enum class Fault {
        none,
        read_only_folder,  // no file can be created for writing
        disk_full,         // writes stop after `room` bytes
        close_fails,       // the buffered bytes cannot be written out
        replace_fails,     // the new file cannot take the old one's place
        target_held,       // nothing can take the place of `held` (open in another program)
        copy_fails,
    };

    explicit FailingFileSeam(Fault fault = Fault::none, uint64_t room = 0) : fault_(fault), room_(room) {
        set_file_seam(this);
    }
    ~FailingFileSeam() override { set_file_seam(nullptr); }
    FailingFileSeam(const FailingFileSeam&) = delete;
    FailingFileSeam& operator=(const FailingFileSeam&) = delete;

    std::FILE* Open(const std::string& path, const char* mode) override {
        return refuses(path, mode) ? nullptr : FileSeam::Open(path, mode);
    }
    std::FILE* OpenLocked(const std::string& path, const char* mode) override {
        return refuses(path, mode) ? nullptr : FileSeam::OpenLocked(path, mode);
    }
    bool CreateNew(const std::string& path) override {
        return !refuses(path, "w") && FileSeam::CreateNew(path);
    }
    size_t Write(std::FILE* file, const void* data, size_t n) override {
        if (fault_ != Fault::disk_full) return FileSeam::Write(file, data, n);
        const size_t fits = written_ >= room_ ? 0 : static_cast<size_t>(std::min<uint64_t>(n, room_ - written_));
        written_ += fits;
        return fits ? FileSeam::Write(file, data, fits) : 0;
    }
    bool Close(std::FILE* file) override { return FileSeam::Close(file) && fault_ != Fault::close_fails; }
    bool Replace(const std::string& from, const std::string& to) override {
        if (fault_ == Fault::target_held && to == held) return false;
        return fault_ != Fault::replace_fails && FileSeam::Replace(from, to);
    }
    void Remove(const std::string& path) override {
        removed.push_back(path);
        FileSeam::Remove(path);
    }
    bool Copy(const std::string& from, const std::string& to) override {
        return fault_ != Fault::copy_fails && FileSeam::Copy(from, to);
    }

    std::vector<std::string> opened_for_writing;
    std::vector<std::string> removed;
    std::string held;  // the host path Fault::target_held guards

private:
    bool refuses(const std::string& path, const char* mode) {
        const bool writes = std::string(mode).find_first_of("wa+") != std::string::npos;
        if (writes) opened_for_writing.push_back(path);
        return writes && fault_ == Fault::read_only_folder;
    }

    Fault fault_;
    uint64_t room_;
    uint64_t written_ = 0;
};
