#include "common/file_seam.h"

#include <fcntl.h>

#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#else
#include <sys/file.h>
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

void FileSeam::Remove(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove(std::filesystem::path(path), ec);
}

bool FileSeam::Copy(const std::string& from, const std::string& to) {
    std::error_code ec;
    std::filesystem::copy_file(std::filesystem::path(from), std::filesystem::path(to),
                               std::filesystem::copy_options::overwrite_existing, ec);
    return !ec;
}

FileSeam& file_seam() { return *g_seam; }
void set_file_seam(FileSeam* seam) { g_seam = seam ? seam : &g_real; }
