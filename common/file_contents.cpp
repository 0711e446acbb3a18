#include "common/file_contents.h"

#include <cstring>

#include "common/cfile.h"
#include "common/paths.h"

namespace {
constexpr size_t kPiece = 64 * 1024;
}  // namespace

bool read_file_bytes(const std::string& path, std::vector<uint8_t>& bytes) {
    CFile f;
    if (!f.Open(path, CFile::modeRead)) return false;
    const uint64_t length = f.GetLength();
    if (length > SIZE_MAX) return false;
    bytes.resize(static_cast<size_t>(length));
    const bool whole = bytes.empty() || f.Read(bytes.data(), bytes.size()) == bytes.size();
    uint8_t more = 0;
    return whole && f.Read(&more, 1) == 0;
}

FileBytes compare_file_bytes(const std::string& path, const uint8_t* data, size_t size) {
    CFile f;
    if (!f.Open(path, CFile::modeRead)) return file_exists(host_path(path)) ? FileBytes::unread : FileBytes::absent;
    if (f.GetLength() != size) return FileBytes::differ;
    std::vector<uint8_t> piece(size < kPiece ? size : kPiece);
    for (size_t at = 0; at < size;) {
        const size_t n = size - at < piece.size() ? size - at : piece.size();
        if (f.Read(piece.data(), n) != n || std::memcmp(piece.data(), data + at, n) != 0) return FileBytes::differ;
        at += n;
    }
    uint8_t more = 0;
    return f.Read(&more, 1) == 0 ? FileBytes::same : FileBytes::differ;
}
