#pragma once
// The file system calls of the file writers, as one small interface: the
// real one by default; tests put their own in (a full disk, a folder that
// cannot be written). Paths are host paths (see host_path).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// What tells the file at a path from one put there later: its size, its
// last write time and, where the system numbers files, its number. No file
// there: `exists` false and the rest 0.
struct FileStamp {
    bool exists = false;
    uint64_t size = 0;
    int64_t written = 0;
    uint64_t number = 0;
    bool operator==(const FileStamp&) const = default;
};

class FileSeam {
public:
    virtual ~FileSeam() = default;
    // std::fopen; null on failure.
    virtual std::FILE* Open(const std::string& path, const char* mode);
    // std::fopen for a file only one opener at a time holds: null also
    // while another OpenLocked of it is open (on Windows no other writer
    // either).
    virtual std::FILE* OpenLocked(const std::string& path, const char* mode);
    // Makes an empty file where there is none; false when a file is there
    // already or none can be made.
    virtual bool CreateNew(const std::string& path);
    // Bytes actually written.
    virtual size_t Write(std::FILE* file, const void* data, size_t n);
    // False when the buffered bytes could not be written out.
    virtual bool Close(std::FILE* file);
    // Puts `from` in the place of `to`, replacing a file there.
    virtual bool Replace(const std::string& from, const std::string& to);
    // Puts `from` at `to` only when no file is there (in one step, so that
    // of two doing it at once one fails).
    virtual bool MoveNew(const std::string& from, const std::string& to);
    virtual FileStamp Stamp(const std::string& path);
    virtual void Remove(const std::string& path);
};

FileSeam& file_seam();
// Null puts the real file system back.
void set_file_seam(FileSeam* seam);
