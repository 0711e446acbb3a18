#include "common/file_seam.h"

#include <fcntl.h>

#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <cerrno>
#include <cstdio>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
FileSeam g_real;
FileSeam* g_seam = &g_real;
}  // namespace

std::FILE* FileSeam::Open(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }

std::FILE* FileSeam::OpenLocked(const std::string& path, const char* mode) {
#ifdef _WIN32
    // Other writers, and so every other locked opener, are refused.
    return _fsopen(path.c_str(), mode, _SH_DENYWR);
#else
    std::FILE* f = std::fopen(path.c_str(), mode);
    if (f && flock(fileno(f), LOCK_EX | LOCK_NB) != 0) {
        std::fclose(f);
        return nullptr;
    }
    return f;
#endif
}

bool FileSeam::CreateNew(const std::string& path) {
#ifdef _WIN32
    const int fd = _open(path.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0) return false;
    _close(fd);
#else
    const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0666);
    if (fd < 0) return false;
    ::close(fd);
#endif
    return true;
}

size_t FileSeam::Write(std::FILE* file, const void* data, size_t n) { return std::fwrite(data, 1, n, file); }

bool FileSeam::Close(std::FILE* file) { return std::fclose(file) == 0; }

bool FileSeam::Replace(const std::string& from, const std::string& to) {
    // Replaces an existing file on every platform (std::rename does not on
    // Windows).
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(from), std::filesystem::path(to), ec);
    return !ec;
}

bool FileSeam::MoveNew(const std::string& from, const std::string& to) {
#ifdef _WIN32
    // Without MOVEFILE_REPLACE_EXISTING the move fails when `to` exists.
    return MoveFileExA(from.c_str(), to.c_str(), 0) != 0;
#else
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the exclusive rename: a new link fails as well
    // when `to` exists.
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    ::unlink(from.c_str());
    return true;
#endif
}

FileStamp FileSeam::Stamp(const std::string& path) {
    FileStamp s;
#ifdef _WIN32
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return s;
    s.size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    s.written = static_cast<int64_t>((static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                                     data.ftLastWriteTime.dwLowDateTime);
#else
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return s;
    s.size = static_cast<uint64_t>(st.st_size);
    s.written = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.number = static_cast<uint64_t>(st.st_ino);
#endif
    s.exists = true;
    return s;
}

void FileSeam::Remove(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove(std::filesystem::path(path), ec);
}

FileSeam& file_seam() { return *g_seam; }
void set_file_seam(FileSeam* seam) { g_seam = seam ? seam : &g_real; }
