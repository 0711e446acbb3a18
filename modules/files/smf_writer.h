#pragma once
// Writes a Standard MIDI File of format 0: one track, 1000 ticks a second
// (SMPTE division 25 frames of 40 ticks), every event with its own status
// byte. The two chunk headers are written as placeholders first and again,
// with the track's length, when the file is finished; the track ends with
// an End-of-Track event.
//
// Events are gathered in a buffer and written when it is full, when asked
// and at the end, so recording does not write to the file at every event;
// each write brings the track's length in the header up to date.
#include <cstddef>
#include <cstdint>

#include "common/replacing_file.h"

class smf_writer {
public:
    static constexpr size_t kHeaderSize = 24;  // "MThd" chunk (16 bytes) and "MTrk" header
    static constexpr size_t kBufferSize = 4096;

    // Writes the placeholder headers; false when the write failed.
    bool start(CFile* file);
    // One MIDI word at a time in milliseconds from the start. Only channel
    // messages are recorded (a note on of velocity 0 as a note off); false
    // when a write failed (what was written is still counted).
    bool smf_write_event(uint32_t ms, uint32_t word);
    // Writes the buffered events and the track's new length; false when a
    // write failed (the header is left as it was then).
    bool flush();
    // The End-of-Track event, the last write and the headers; false when a
    // write failed. The file stays open (the caller closes it).
    bool smf_finish();
    // Lets go of the file without writing anything more.
    void discard() { file_ = nullptr; }

    // Track bytes written to the file so far, and those waiting.
    uint32_t track_bytes() const { return written_; }
    size_t buffered() const { return used_; }
    // Events recorded since the start.
    uint32_t events() const { return events_; }
    bool started() const { return file_ != nullptr; }

    // Finishes a file that a writer left unfinished (open for reading and
    // writing): the track ends after its last whole event with an
    // End-of-Track event where the disk has room for one (what follows, a
    // cut-off event, is dropped), and the header tells its length. Empty:
    // no whole event in it; as it is: no "MThd" and "MTrk" headers, bytes
    // that are no event, or over 256 MiB.
    static LeftoverTake finish_leftover(CFile& file);

    // The 24 header bytes for a track of `track_bytes` bytes.
    static void header_bytes(uint32_t track_bytes, uint8_t out[kHeaderSize]);

private:
    bool append(const uint8_t* bytes, size_t n);
    bool write_buffer();
    bool write_header();

    CFile* file_ = nullptr;
    uint32_t written_ = 0;
    uint32_t last_ms_ = 0;
    uint32_t events_ = 0;
    uint8_t buffer_[kBufferSize] = {};
    size_t used_ = 0;
};
