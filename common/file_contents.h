#pragma once
// A whole file's bytes read, and compared with bytes the caller has. Paths
// as CFile takes them (backslashes work on every platform); files are read
// through the file seam.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// False when the file cannot be opened or read to its end.
bool read_file_bytes(const std::string& path, std::vector<uint8_t>& bytes);
// A file read and compared with bytes: the same, other bytes, no file, or
// not read (another program holds it alone).
enum class FileBytes { same, differ, absent, unread };
FileBytes compare_file_bytes(const std::string& path, const uint8_t* data, size_t size);
// True when the file can be read and holds exactly these bytes.
inline bool file_holds_bytes(const std::string& path, const uint8_t* data, size_t size) {
    return compare_file_bytes(path, data, size) == FileBytes::same;
}
inline bool file_holds_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    return file_holds_bytes(path, bytes.data(), bytes.size());
}
