#pragma once
// File objects the file readers and writers work on: a file on disk, or a
// block of bytes in memory read like one (a file embedded in the patch).
// Files on disk are opened, written and closed through the file seam.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>

// A file that cannot be opened where the caller needs it.
class CFileException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CFile {
public:
    // Open flags. Access is one of the three modes; the others combine.
    enum : uint32_t {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareDenyWrite = 0x0020, // one such opener at a time (on Windows: and no other writer)
        shareDenyNone = 0x0040,  // other readers and writers are always allowed
        modeCreate = 0x1000,     // create, or truncate an existing file
        modeNoTruncate = 0x2000, // with modeCreate: keep an existing file's bytes (never truncates,
                                 // also when another opener makes the file at the same time)
        typeBinary = 0x8000,     // files are always raw bytes
    };
    enum SeekPosition { begin, current, end };

    CFile() = default;
    virtual ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Opens the file at the path (backslashes work on every platform).
    // Writing without modeCreate needs an existing file. False on failure.
    bool Open(const std::string& path, uint32_t flags);
    virtual bool IsOpen() const { return file_ != nullptr; }
    // Bytes actually read or written.
    virtual size_t Read(void* dst, size_t n);
    virtual size_t Write(const void* src, size_t n);
    // False when the position would fall before the start.
    virtual bool Seek(int64_t offset, SeekPosition from);
    virtual uint64_t GetPosition() const;
    virtual uint64_t GetLength() const;
    // Cuts or extends the file to `length` bytes (the position stays, or
    // moves back to the new end); false on failure.
    bool SetLength(uint64_t length);
    virtual void Close();
    // The path it was opened with (the embedded file's name for memory files).
    const std::string& GetFilePath() const { return path_; }
    // A write since the last Open wrote less than it was given, or the
    // close could not write out the buffered bytes.
    bool Failed() const { return failed_; }

protected:
    std::string path_;

private:
    FILE* file_ = nullptr;
    bool failed_ = false;
};

// Read-only file over bytes it does not own; they must outlive it. Writes
// write nothing.
class CMemFile : public CFile {
public:
    CMemFile(const uint8_t* data, size_t size, std::string name = {});

    bool IsOpen() const override { return true; }
    size_t Read(void* dst, size_t n) override;
    size_t Write(const void*, size_t) override { return 0; }
    bool Seek(int64_t offset, SeekPosition from) override;
    uint64_t GetPosition() const override { return pos_; }
    uint64_t GetLength() const override { return size_; }
    void Close() override {}

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};
