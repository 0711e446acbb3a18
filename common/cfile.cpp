#include "common/cfile.h"

#include <cstring>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "common/file_seam.h"
#include "common/paths.h"

namespace {
int seek_origin(CFile::SeekPosition from) {
    switch (from) {
        case CFile::begin: return SEEK_SET;
        case CFile::current: return SEEK_CUR;
        case CFile::end: return SEEK_END;
    }
    return SEEK_SET;
}

int seek64(FILE* f, int64_t offset, int origin) {
#ifdef _WIN32
    return _fseeki64(f, offset, origin);
#else
    return fseeko(f, static_cast<off_t>(offset), origin);
#endif
}

int64_t tell64(FILE* f) {
#ifdef _WIN32
    return _ftelli64(f);
#else
    return static_cast<int64_t>(ftello(f));
#endif
}

// The C library mode for the flags, or null for a combination that cannot
// be opened as asked. A file to be kept is made empty first where there is
// none, so that no opener truncates one another has just made.
const char* c_mode(uint32_t flags, const std::string& host) {
    const uint32_t access = flags & 3u;
    const bool create = (flags & CFile::modeCreate) != 0;
    const bool keep = (flags & CFile::modeNoTruncate) != 0;
    bool exists = file_exists(host);
    if (access == CFile::modeRead) return create && !exists ? "w+b" : "rb";
    const bool both = access == CFile::modeReadWrite;
    if (create && keep && !exists) exists = file_seam().CreateNew(host) || file_exists(host);
    if (create && !keep) return both ? "w+b" : "wb";
    if (!exists) return nullptr;
    return "r+b";  // write in place from the start
}
}  // namespace

CFile::~CFile() { Close(); }

bool CFile::Open(const std::string& path, uint32_t flags) {
    Close();
    const std::string host = host_path(path);
    if (host.empty()) return false;
    const char* mode = c_mode(flags, host);
    if (!mode) return false;
    failed_ = false;
    file_ = (flags & shareDenyWrite) ? file_seam().OpenLocked(host, mode) : file_seam().Open(host, mode);
    if (file_) path_ = path;
    return file_ != nullptr;
}

size_t CFile::Read(void* dst, size_t n) {
    if (!file_ || n == 0) return 0;
    // Reads after writes need a positioning call in between.
    seek64(file_, 0, SEEK_CUR);
    return std::fread(dst, 1, n, file_);
}

size_t CFile::Write(const void* src, size_t n) {
    if (!file_ || n == 0) return 0;
    seek64(file_, 0, SEEK_CUR);
    const size_t written = file_seam().Write(file_, src, n);
    if (written != n) failed_ = true;
    return written;
}

bool CFile::Seek(int64_t offset, SeekPosition from) {
    return file_ && seek64(file_, offset, seek_origin(from)) == 0;
}

uint64_t CFile::GetPosition() const {
    if (!file_) return 0;
    const int64_t pos = tell64(file_);
    return pos > 0 ? static_cast<uint64_t>(pos) : 0;
}

uint64_t CFile::GetLength() const {
    if (!file_) return 0;
    const int64_t here = tell64(file_);
    if (seek64(file_, 0, SEEK_END) != 0) return 0;
    const int64_t length = tell64(file_);
    seek64(file_, here, SEEK_SET);
    return length > 0 ? static_cast<uint64_t>(length) : 0;
}

bool CFile::SetLength(uint64_t length) {
    if (!file_ || std::fflush(file_) != 0) return false;
    const int64_t here = tell64(file_);
#ifdef _WIN32
    const bool ok = _chsize_s(_fileno(file_), static_cast<int64_t>(length)) == 0;
#else
    const bool ok = ftruncate(fileno(file_), static_cast<off_t>(length)) == 0;
#endif
    const int64_t end = static_cast<int64_t>(length);
    seek64(file_, here < end ? here : end, SEEK_SET);
    return ok;
}

void CFile::Close() {
    if (file_ && !file_seam().Close(file_)) failed_ = true;
    file_ = nullptr;
}

CMemFile::CMemFile(const uint8_t* data, size_t size, std::string name) : data_(data), size_(data ? size : 0) {
    path_ = std::move(name);
}

size_t CMemFile::Read(void* dst, size_t n) {
    const size_t left = size_ - pos_;
    if (n > left) n = left;
    if (n) std::memcpy(dst, data_ + pos_, n);
    pos_ += n;
    return n;
}

bool CMemFile::Seek(int64_t offset, SeekPosition from) {
    const int64_t base = from == begin ? 0 : from == current ? static_cast<int64_t>(pos_) : static_cast<int64_t>(size_);
    // Offsets that would overflow the sum are out of range anyway.
    if (offset > static_cast<int64_t>(size_) || offset < -static_cast<int64_t>(size_)) return false;
    const int64_t target = base + offset;
    if (target < 0 || target > static_cast<int64_t>(size_)) return false;
    pos_ = static_cast<size_t>(target);
    return true;
}
