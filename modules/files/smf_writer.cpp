#include "modules/files/smf_writer.h"

#include <cstring>
#include <vector>

#include "common/cfile.h"

namespace {

void put_be32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

// A variable-length number (at most 0x0FFFFFFF): 7 bits a byte, the most
// significant first, bit 7 set on all but the last. Returns its length.
size_t put_vlq(uint8_t* p, uint32_t v) {
    if (v > 0x0FFFFFFFu) v = 0x0FFFFFFFu;
    uint8_t groups[4];
    size_t n = 0;
    do {
        groups[n++] = static_cast<uint8_t>(v & 0x7F);
        v >>= 7;
    } while (v);
    for (size_t i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(groups[n - 1 - i] | (i + 1 < n ? 0x80 : 0));
    return n;
}

}  // namespace

void smf_writer::header_bytes(uint32_t track_bytes, uint8_t out[kHeaderSize]) {
    std::memcpy(out, "MThd", 4);
    put_be32(out + 4, 8);
    out[8] = 0;  // format 0
    out[9] = 0;
    out[10] = 0;  // one track
    out[11] = 1;
    out[12] = 0xE7;  // -25 frames a second
    out[13] = 0x28;  // 40 ticks a frame: 1 ms a tick
    out[14] = 0;     // padding inside the header's 8 bytes
    out[15] = 0;
    std::memcpy(out + 16, "MTrk", 4);
    put_be32(out + 20, track_bytes);
}

bool smf_writer::start(CFile* file) {
    file_ = file;
    written_ = 0;
    last_ms_ = 0;
    events_ = 0;
    used_ = 0;
    uint8_t header[kHeaderSize];
    header_bytes(0, header);
    return file_->Write(header, kHeaderSize) == kHeaderSize;
}

bool smf_writer::smf_write_event(uint32_t ms, uint32_t word) {
    if (!file_) return true;
    uint8_t status = static_cast<uint8_t>(word & 0xFF);
    if (status < 0x80 || status >= 0xF0) return true;  // data bytes and system messages are not recorded
    const uint8_t d1 = static_cast<uint8_t>((word >> 8) & 0x7F);
    const uint8_t d2 = static_cast<uint8_t>((word >> 16) & 0x7F);
    if ((status & 0xF0) == 0x90 && d2 == 0) status = static_cast<uint8_t>(0x80 | (status & 0x0F));
    const uint32_t delta = ms >= last_ms_ ? ms - last_ms_ : 0;
    last_ms_ = ms;
    uint8_t bytes[8];
    size_t n = put_vlq(bytes, delta);
    bytes[n++] = status;
    bytes[n++] = d1;
    const uint8_t kind = status & 0xF0;
    if (kind != 0xC0 && kind != 0xD0) bytes[n++] = d2;
    ++events_;
    return append(bytes, n);
}

bool smf_writer::append(const uint8_t* bytes, size_t n) {
    bool ok = true;
    if (used_ + n > kBufferSize) ok = flush();
    std::memcpy(buffer_ + used_, bytes, n);
    used_ += n;
    return ok;
}

bool smf_writer::write_buffer() {
    if (used_ == 0) return true;
    const size_t done = file_->Write(buffer_, used_);
    written_ += static_cast<uint32_t>(done);
    const bool ok = done == used_;
    used_ = 0;
    return ok;
}

// The track's length so far; the file is then positioned at the track's
// end. The seeks hand the bytes to the system, the events before the
// header that counts them.
bool smf_writer::write_header() {
    uint8_t header[kHeaderSize];
    header_bytes(written_, header);
    bool ok = file_->Seek(0, CFile::begin);
    ok = ok && file_->Write(header, kHeaderSize) == kHeaderSize;
    return file_->Seek(static_cast<int64_t>(kHeaderSize) + written_, CFile::begin) && ok;
}

// A failed write ends there: the take is finished where it is kept.
bool smf_writer::flush() {
    if (!file_ || used_ == 0) return true;
    return write_buffer() && write_header();
}

bool smf_writer::smf_finish() {
    if (!file_) return true;
    static const uint8_t kEndOfTrack[4] = {0x00, 0xFF, 0x2F, 0x00};
    bool ok = append(kEndOfTrack, sizeof kEndOfTrack);
    ok = write_buffer() && ok;
    ok = write_header() && ok;
    file_ = nullptr;
    return ok;
}

namespace {

// The end of the whole event at `at` (a delta, then a channel message
// with its own status byte, or End-of-Track), or 0 when the bytes there
// are none.
size_t event_end(const std::vector<uint8_t>& b, size_t at, bool& end_of_track) {
    size_t i = at;
    for (int n = 0; i < b.size() && n < 3 && (b[i] & 0x80); ++n) ++i;
    if (i >= b.size() || (b[i] & 0x80)) return 0;
    ++i;  // the delta's last byte
    if (i + 3 <= b.size() && b[i] == 0xFF && b[i + 1] == 0x2F && b[i + 2] == 0x00) {
        end_of_track = true;
        return i + 3;
    }
    if (i >= b.size() || b[i] < 0x80 || b[i] >= 0xF0) return 0;
    const uint8_t kind = b[i] & 0xF0;
    const size_t data = kind == 0xC0 || kind == 0xD0 ? 1 : 2;
    if (i + 1 + data > b.size()) return 0;
    for (size_t d = 1; d <= data; ++d)
        if (b[i + d] & 0x80) return 0;
    return i + 1 + data;
}

}  // namespace

LeftoverTake smf_writer::finish_leftover(CFile& file) {
    const uint64_t length = file.GetLength();
    if (length <= kHeaderSize) return LeftoverTake::empty;  // no event in it
    if (length > (1u << 28) || !file.Seek(0, CFile::begin)) return LeftoverTake::as_is;
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    if (file.Read(bytes.data(), bytes.size()) != bytes.size()) return LeftoverTake::as_is;
    if (std::memcmp(bytes.data(), "MThd", 4) != 0 || std::memcmp(bytes.data() + 16, "MTrk", 4) != 0)
        return LeftoverTake::as_is;
    size_t end = kHeaderSize;
    uint32_t events = 0;
    bool end_of_track = false;
    while (!end_of_track) {
        const size_t next = event_end(bytes, end, end_of_track);
        if (next == 0) break;
        if (!end_of_track) {
            end = next;
            ++events;
        }
    }
    // No whole event: a cut-off one (or End-of-Track) is nothing recorded.
    constexpr size_t kLongestEvent = 7;
    if (events == 0) return length - kHeaderSize < kLongestEvent ? LeftoverTake::empty : LeftoverTake::as_is;
    // The track up to its last whole event, then End-of-Track where the
    // disk has room for it.
    static const uint8_t kEndOfTrack[4] = {0x00, 0xFF, 0x2F, 0x00};
    uint8_t header[kHeaderSize];
    header_bytes(static_cast<uint32_t>(end - kHeaderSize), header);
    if (!file.Seek(0, CFile::begin) || file.Write(header, kHeaderSize) != kHeaderSize || !file.SetLength(end))
        return LeftoverTake::as_is;
    const size_t closed = end + sizeof kEndOfTrack;
    if (file.Seek(static_cast<int64_t>(end), CFile::begin) && file.Write(kEndOfTrack, sizeof kEndOfTrack) == 4 &&
        file.SetLength(closed)) {
        header_bytes(static_cast<uint32_t>(closed - kHeaderSize), header);
        if (file.Seek(0, CFile::begin) && file.Write(header, kHeaderSize) == kHeaderSize) file.SetLength(closed);
    }
    return LeftoverTake::finished;
}
