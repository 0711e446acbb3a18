/*
 * Supplies bytes in sequence from a memory block or a buffered file. Both read methods return a
 * short count at the end instead of raising an error, so callers must compare it with what they
 * asked for.
 */
#include "document/archive/byte_source.h"

#include <cstring>

MemorySource::MemorySource(const void* data, size_t size)
    : data_(static_cast<const uint8_t*>(data)), size_(data ? size : 0) {}

size_t MemorySource::read(void* dst, size_t n) {
    // Cannot wrap, because pos_ never passes size_.
    const size_t left = size_ - pos_;
    if (n > left) n = left;
    if (n) std::memcpy(dst, data_ + pos_, n);
    pos_ += n;
    return n;
}

namespace {
uint64_t file_length(FILE* f) {
#ifdef _WIN32
    if (_fseeki64(f, 0, SEEK_END) != 0) return 0;
    const long long len = _ftelli64(f);
    _fseeki64(f, 0, SEEK_SET);
#else
    if (fseeko(f, 0, SEEK_END) != 0) return 0;
    const long long len = ftello(f);
    fseeko(f, 0, SEEK_SET);
#endif
    return len > 0 ? static_cast<uint64_t>(len) : 0;
}
}  // namespace

FileSource::FileSource(const std::string& path) : path_(path) {
    file_ = std::fopen(path.c_str(), "rb");
    if (file_) file_size_ = file_length(file_);
}

FileSource::~FileSource() {
    if (file_) std::fclose(file_);
}

bool FileSource::fill() {
    if (!file_) return false;
    buf_pos_ = 0;
    buf_len_ = std::fread(buffer_, 1, kBufferSize, file_);
    return buf_len_ > 0;
}

size_t FileSource::read(void* dst, size_t n) {
    auto* out = static_cast<uint8_t*>(dst);
    size_t done = 0;
    while (done < n) {
        // Equal positions mean the buffer is used up, which also holds before the first read. A
        // 5000-byte request on a fresh, long enough file copies 4096 bytes, refills, then copies
        // 904.
        if (buf_pos_ == buf_len_ && !fill()) break;
        size_t chunk = buf_len_ - buf_pos_;
        if (chunk > n - done) chunk = n - done;
        std::memcpy(out + done, buffer_ + buf_pos_, chunk);
        buf_pos_ += chunk;
        done += chunk;
    }
    consumed_ += done;
    return done;
}

// Counts bytes handed out, since the file position runs ahead by whatever is buffered.
uint64_t FileSource::remaining() const { return file_size_ > consumed_ ? file_size_ - consumed_ : 0; }
