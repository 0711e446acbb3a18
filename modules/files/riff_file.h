#pragma once
// One forward pass over a RIFF file that picks out the chunks a caller asks
// for. The caller lists the wanted chunks (`riff_match`: parent list or form
// type, chunk identifier, where to put the record count, the data offset and
// a copy of the data); the walk descends into every LIST chunk and fills the
// entries of the chunks it meets. The file is a disk file or a memory image
// (CFile / CMemFile); the walk reads both the same way.
//
//   CRiffFile riff;
//   riff.add_match(riff_match("Format", "WAVE", "fmt ", &fmt, &count, 2, nullptr));
//   int32_t form = 0;
//   if (riff.riff_open_cfile(file, &form) == 0 && form == riff_code("WAVE")) riff.riff_read_chunks();
//
// Damaged files: every size is checked against the chunk that holds it and
// against the file's end. A chunk that runs past either is cut there (its
// count and data cover only the bytes that exist) and the walk reports a
// truncated file; LIST chunks nested deeper than the chunk stack are
// skipped whole.
#include <cstdint>
#include <string>
#include <vector>

class CFile;

// A four-character code as a little-endian word of its first four bytes
// (missing characters are spaces).
constexpr uint32_t riff_code(const char* text) {
    uint32_t c = 0;
    bool ended = false;
    for (int i = 0; i < 4; ++i) {
        if (!ended && text[i] == 0) ended = true;
        const uint32_t b = ended ? 0x20u : static_cast<uint8_t>(text[i]);
        c |= b << (8 * i);
    }
    return c;
}

// One wanted chunk. The caller owns the pointed-to variables; a data block
// stored through `destination` is allocated with malloc and belongs to the
// caller (free).
struct riff_match {
    riff_match(const std::string& description, const char* parent_type, const char* chunk_id, void** destination,
               int32_t* count, int32_t record_size, int32_t* data_offset);

    std::string description;
    uint32_t parent_type;
    uint32_t chunk_id;
    void** destination;
    int32_t* count;
    int32_t record_size;
    int32_t* data_offset;
};

class CRiffFile {
public:
    static constexpr int kStackDepth = 30;  // the RIFF chunk and 29 nested LISTs

    enum walk_result : int {
        RIFF_COMPLETE = 0,
        RIFF_TRUNCATED = 2,  // a chunk ran past its parent or the file's end
    };

    CRiffFile() = default;
    ~CRiffFile();
    CRiffFile(const CRiffFile&) = delete;
    CRiffFile& operator=(const CRiffFile&) = delete;

    // Appends a copy; an entry whose record size is not positive is refused
    // (false).
    bool add_match(const riff_match& match);

    // 0: the file starts (at its current position) with a RIFF chunk, whose
    // form type is stored; 1: it does not, or the file is not open (form
    // type 0). A memory file's image runs from its current position to its
    // end.
    uint8_t riff_open_cfile(CFile& file, int32_t* form_type);
    // The walk; RIFF_COMPLETE or RIFF_TRUNCATED. Nothing without a
    // successful open. What was stored before a truncation stays stored.
    int riff_read_chunks();

    // Offsets the walk reports: the file position for a disk file, the
    // distance from the image's start for a memory file.
    bool is_memory_image() const { return memory_; }

private:
    struct chunk_info {
        uint32_t id = 0;
        uint32_t size = 0;  // as declared
        uint32_t type = 0;  // form or list type
        uint64_t data = 0;  // first data byte, from the image's start
        uint64_t end = 0;   // one past the data, cut to the parent and the file
    };

    // Reads the header of the chunk at `at` inside `parent`; false when no
    // complete header fits there.
    bool read_header(uint64_t at, const chunk_info& parent, chunk_info& out);
    bool read_at(uint64_t at, void* dst, size_t n);
    const riff_match* find_match(uint32_t parent_type, uint32_t id) const;
    void store(const riff_match& m, const chunk_info& c);

    std::vector<riff_match> table_;
    CFile* file_ = nullptr;
    bool memory_ = false;
    uint64_t base_ = 0;  // the file position of the image's start
    uint64_t size_ = 0;  // bytes in the image
    int32_t depth_ = 0;
    chunk_info stack_[kStackDepth];
    bool truncated_ = false;
    std::vector<void**> filled_;  // destinations this walk stored a block in
};
