#pragma once
// Byte sources an archive reads from: a memory block read in place, or a
// file read through a 4096-byte buffer.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Copies up to n bytes; returns how many were there.
    virtual size_t read(void* dst, size_t n) = 0;
    virtual uint64_t remaining() const = 0;
    virtual std::string file_name() const { return {}; }
};

class MemorySource : public ByteSource {
public:
    MemorySource(const void* data, size_t size);
    size_t read(void* dst, size_t n) override;
    uint64_t remaining() const override { return size_ - pos_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

class FileSource : public ByteSource {
public:
    static constexpr size_t kBufferSize = 4096;

    // Opens the file for reading; is_open() tells whether that worked.
    explicit FileSource(const std::string& path);
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    bool is_open() const { return file_ != nullptr; }
    size_t read(void* dst, size_t n) override;
    uint64_t remaining() const override;
    std::string file_name() const override { return path_; }

private:
    bool fill();

    std::string path_;
    FILE* file_ = nullptr;
    uint64_t file_size_ = 0;
    uint64_t consumed_ = 0;  // bytes handed out so far
    uint8_t buffer_[kBufferSize];
    size_t buf_pos_ = 0;
    size_t buf_len_ = 0;
};
