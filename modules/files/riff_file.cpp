/*
 * Opening checks the 12-byte RIFF header and makes it the bottom entry of the chunk stack; the
 * walk then reads header after header, pushes each LIST it enters and hands matching chunks to
 * `store`. Offsets are relative to where the file stood at opening, and reads go through
 * `read_at`, which bounds them by the image. `truncated_` gathers damage from every stage and
 * decides the walk's result. Entries must be added before the walk, and each walk needs its own
 * successful open, because the walk drops the file at its end.
 */
#include "modules/files/riff_file.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "common/cfile.h"

namespace {
constexpr uint32_t kRiff = riff_code("RIFF");
constexpr uint32_t kList = riff_code("LIST");

// Builds the word from single bytes, so alignment does not matter and the result compares directly
// with `riff_code`.
uint32_t le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
}  // namespace

riff_match::riff_match(const std::string& description_text, const char* parent, const char* id, void** dest,
                       int32_t* count_out, int32_t record, int32_t* offset_out)
    : description(description_text),
      parent_type(riff_code(parent)),
      chunk_id(riff_code(id)),
      destination(dest),
      count(count_out),
      record_size(record),
      data_offset(offset_out) {}

CRiffFile::~CRiffFile() = default;

bool CRiffFile::add_match(const riff_match& match) {
    // The record size is the divisor of the count in `store`.
    if (match.record_size <= 0) return false;
    table_.push_back(match);
    return true;
}

bool CRiffFile::read_at(uint64_t at, void* dst, size_t n) {
    // `at` is tested first so that `size_ - at` cannot wrap.
    if (!file_ || at > size_ || n > size_ - at) return false;
    if (!file_->Seek(static_cast<int64_t>(base_ + at), CFile::begin)) return false;
    return file_->Read(dst, n) == n;
}

uint8_t CRiffFile::riff_open_cfile(CFile& file, int32_t* form_type) {
    if (form_type) *form_type = 0;
    file_ = nullptr;
    if (!file.IsOpen()) return 1;
    memory_ = dynamic_cast<CMemFile*>(&file) != nullptr;
    base_ = file.GetPosition();
    const uint64_t length = file.GetLength();
    size_ = length > base_ ? length - base_ : 0;
    // Set before the header is read because `read_at` refuses without a file; a failed check
    // clears it again, which leaves the walk nothing to do.
    file_ = &file;
    depth_ = 0;
    truncated_ = false;

    uint8_t head[12];
    if (!read_at(0, head, sizeof head) || le32(head) != kRiff) {
        file_ = nullptr;
        return 1;
    }
    chunk_info& riff = stack_[0];
    riff.id = kRiff;
    riff.size = le32(head + 4);
    riff.type = le32(head + 8);
    riff.data = 8;
    // In 64 bits, so a declared size near 2^32 cannot wrap. A declared end of 108 in a 60-byte
    // image is cut to 60 and marks the file truncated.
    const uint64_t declared = 8 + static_cast<uint64_t>(riff.size);
    riff.end = std::min(declared, size_);
    if (declared > size_) truncated_ = true;
    if (form_type) *form_type = static_cast<int32_t>(riff.type);
    return 0;
}

// `out.size` stays as declared, while `out.end` is cut to the parent. As the whole header must fit
// in the parent, `end` is never below `data`.
bool CRiffFile::read_header(uint64_t at, const chunk_info& parent, chunk_info& out) {
    uint8_t head[8];
    if (at + 8 > parent.end || !read_at(at, head, sizeof head)) return false;
    out.id = le32(head);
    out.size = le32(head + 4);
    out.type = 0;
    out.data = at + 8;
    const uint64_t declared = out.data + out.size;
    out.end = std::min(declared, parent.end);
    if (declared > parent.end) truncated_ = true;
    return true;
}

const riff_match* CRiffFile::find_match(uint32_t parent_type, uint32_t id) const {
    // Searched from the back, so the latest of several entries for the same chunk wins.
    for (size_t i = table_.size(); i-- > 0;)
        if (table_[i].parent_type == parent_type && table_[i].chunk_id == id) return &table_[i];
    return nullptr;
}

void CRiffFile::store(const riff_match& m, const chunk_info& c) {
    const uint64_t held = c.end - c.data;
    if (m.count) {
        // Whole records only: 10 bytes in records of 4 count as 2, though the block still receives
        // all 10 bytes.
        const uint64_t n = held / static_cast<uint64_t>(m.record_size);
        *m.count = static_cast<int32_t>(std::min<uint64_t>(n, INT32_MAX));
    }
    if (m.data_offset) {
        const uint64_t at = memory_ ? c.data : base_ + c.data;
        *m.data_offset = static_cast<int32_t>(std::min<uint64_t>(at, INT32_MAX));
    }
    if (!m.destination) return;
    // A second chunk of the same kind replaces the block the walk stored
    // for the first one.
    if (std::find(filled_.begin(), filled_.end(), m.destination) != filled_.end()) {
        std::free(*m.destination);
    } else {
        // A pointer not yet in this list is overwritten without being freed, so it need not be
        // initialised by the caller.
        filled_.push_back(m.destination);
    }
    *m.destination = nullptr;
    // An empty chunk still gets a one-byte block, so null means that the allocation failed.
    void* block = std::malloc(held > 0 ? static_cast<size_t>(held) : 1);
    if (!block) {
        if (m.count) *m.count = 0;
        return;
    }
    if (held > 0 && !read_at(c.data, block, static_cast<size_t>(held))) {
        std::memset(block, 0, static_cast<size_t>(held));
        truncated_ = true;
    }
    *m.destination = block;
}

int CRiffFile::riff_read_chunks() {
    if (!file_) return RIFF_COMPLETE;
    // For each open level, the offset of the next header. A LIST's successor is noted before
    // descending, so going back up resumes right behind it.
    uint64_t next[kStackDepth];
    next[0] = stack_[0].data + 4;  // after the form type
    depth_ = 0;
    for (;;) {
        const chunk_info& top = stack_[depth_];
        const uint64_t at = next[depth_];
        chunk_info c;
        if (!read_header(at, top, c)) {
            // A missing pad byte after the last chunk puts `at` one past the end, which does not
            // count as truncation.
            if (at < top.end) truncated_ = true;  // a partial header
            if (depth_ == 0) break;
            --depth_;
            continue;
        }
        // The next chunk starts after the data and its pad byte.
        next[depth_] = c.data + c.size + (c.size & 1u);
        // LIST chunks are only entered or skipped, never looked up in the table.
        if (c.id == kList) {
            uint8_t type[4];
            if (c.end < c.data + 4 || !read_at(c.data, type, sizeof type)) {
                truncated_ = true;
                continue;
            }
            if (depth_ + 1 >= kStackDepth) continue;  // nested too deep: its contents are skipped
            c.type = le32(type);
            ++depth_;
            stack_[depth_] = c;
            next[depth_] = c.data + 4;
            continue;
        }
        if (const riff_match* m = find_match(top.type, c.id)) store(*m, c);
    }
    file_ = nullptr;
    return truncated_ ? RIFF_TRUNCATED : RIFF_COMPLETE;
}
