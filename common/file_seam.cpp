#include "common/file_seam.h"

#include <filesystem>
#include <system_error>

namespace {
FileSeam g_real;
FileSeam* g_seam = &g_real;
}  // namespace

std::FILE* FileSeam::Open(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }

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
