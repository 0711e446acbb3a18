/*
 * Reads a Standard MIDI File from memory or disk into events with times in seconds. smf_parse
 * checks the header, gives each track chunk to parse_track through a Cursor limited to that chunk,
 * and merges the events and tempo changes of all tracks by tick. Only then can TickClock turn
 * ticks into seconds, since a tempo change in one track applies to the others too. The song is
 * filled in at the very end, so an error on the way leaves it empty. smf_to_timed then places the
 * messages on sample frames.
 */
#include "tools/testhost/smf_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace {

// Microseconds per quarter note that hold until the first tempo event, which is 120 quarters per
// minute.
constexpr uint32_t kDefaultTempo = 500000;
// A file longer than this is not a MIDI song.
constexpr size_t kMaxFileBytes = 64u << 20;

std::string hex_byte(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value & 0xFFu);
    return text;
}

// Bounded reading over one span of the file; `base` is the span's offset in
// the file, for messages.
class Cursor {
public:
    Cursor(const uint8_t* data, size_t size, size_t base) : data_(data), size_(size), base_(base) {}

    bool at_end() const { return pos_ >= size_; }
    // Can't wrap below zero, because every method that moves pos_ first checks that it stays
    // within size_.
    size_t remaining() const { return size_ - pos_; }
    size_t offset() const { return base_ + pos_; }

    bool byte(uint8_t& out) {
        if (pos_ >= size_) return false;
        out = data_[pos_++];
        return true;
    }
    // All or nothing: too few bytes left means false with the position unmoved. The bytes 01 E0
    // give 480.
    bool big_endian(int bytes, uint32_t& out) {
        if (remaining() < static_cast<size_t>(bytes)) return false;
        out = 0;
        for (int i = 0; i < bytes; ++i) out = (out << 8) | data_[pos_++];
        return true;
    }
    // Variable-length quantity: at most four bytes.
    bool vlq(uint32_t& out, std::string& error) {
        out = 0;
        // Seven bits per byte, highest first, with the top bit saying that another byte follows:
        // 81 48 gives (1 << 7) | 0x48 = 200.
        for (int i = 0; i < 4; ++i) {
            uint8_t b;
            if (!byte(b)) {
                error = "file ends inside a variable-length number";
                return false;
            }
            out = (out << 7) | (b & 0x7Fu);
            if (!(b & 0x80u)) return true;
        }
        error = "variable-length number longer than four bytes";
        return false;
    }
    // Refuses to move at all if fewer bytes are left, so a length from the file can't carry the
    // cursor past its span.
    bool skip(size_t bytes) {
        if (remaining() < bytes) return false;
        pos_ += bytes;
        return true;
    }
    const uint8_t* here() const { return data_ + pos_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t base_;
    size_t pos_ = 0;
};

struct TrackResult {
    std::vector<SmfEvent> events;
    std::vector<SmfTempo> tempos;
    uint64_t end_tick = 0;
};

// Returns false so that a caller can report and leave in one statement. Tracks are numbered from 1
// in the text, and the offset is where the cursor stands after the bytes read so far.
bool fail(std::string& error, int track, const Cursor& at, const std::string& what) {
    error = "track " + std::to_string(track + 1) + " at byte " + std::to_string(at.offset()) + ": " + what;
    return false;
}

bool parse_track(Cursor& in, int track, TrackResult& out, std::string& error) {
    // The file stores the distance from the previous event; the sum here is the absolute tick, in
    // 64 bits so that many long deltas don't wrap.
    uint64_t tick = 0;
    uint8_t running = 0;
    while (!in.at_end()) {
        uint32_t delta = 0;
        std::string why;
        if (!in.vlq(delta, why)) return fail(error, track, in, why);
        tick += delta;
        uint8_t first = 0;
        if (!in.byte(first)) return fail(error, track, in, "file ends before an event");
        uint8_t status = first;
        bool have_data = false;
        // A first byte below 0x80 is data: the event reuses the last channel status. After 90 3C
        // 64, the bytes 00 40 64 are a delta of 0 and another note-on, for key 0x40. Zero in
        // `running` means there is no status to reuse.
        if (first < 0x80) {
            if (!running) return fail(error, track, in, "data byte " + hex_byte(first) + " without a running status");
            status = running;
            have_data = true;
        }
        if (status < 0xF0) {
            running = status;
            const uint8_t kind = status & 0xF0;
            // Program change and channel pressure carry one data byte, the other channel messages
            // two.
            const int count = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
            SmfEvent ev;
            ev.tick = tick;
            ev.track = track;
            ev.size = static_cast<uint8_t>(count + 1);
            ev.bytes[0] = status;
            for (int i = 0; i < count; ++i) {
                uint8_t d = 0;
                // Under running status the first data byte was already read as `first`; reading
                // again would shift the rest of the track by one.
                if (i == 0 && have_data) {
                    d = first;
                } else if (!in.byte(d)) {
                    return fail(error, track, in, "file ends inside a " + hex_byte(status) + " message");
                }
                if (d >= 0x80) return fail(error, track, in, "status byte " + hex_byte(d) + " where data was expected");
                ev.bytes[1 + i] = d;
            }
            out.events.push_back(ev);
        } else if (status == 0xFF) {
            // Meta and system exclusive events end running status, so a data byte right after one
            // is an error.
            running = 0;
            uint8_t type = 0;
            if (!in.byte(type)) return fail(error, track, in, "file ends inside a meta event");
            uint32_t length = 0;
            if (!in.vlq(length, why)) return fail(error, track, in, why);
            // Must come before the body is looked at, since here() hands out a bare pointer
            // without a bound.
            if (length > in.remaining()) return fail(error, track, in, "meta event runs past the end of its track");
            const uint8_t* body = in.here();
            if (type == 0x51) {
                if (length != 3) return fail(error, track, in, "tempo event of " + std::to_string(length) + " bytes");
                SmfTempo tempo;
                tempo.tick = tick;
                // Three bytes, highest first: 07 A1 20 is 500000. Zero is refused, as it would put
                // all the ticks that follow at one moment.
                tempo.micros_per_quarter = (uint32_t{body[0]} << 16) | (uint32_t{body[1]} << 8) | body[2];
                if (tempo.micros_per_quarter == 0) return fail(error, track, in, "tempo of 0");
                out.tempos.push_back(tempo);
            }
            // Skipping by the stated length steps over meta types this reader does not use as
            // well.
            in.skip(length);
            // End of track. Whatever is left in the chunk is ignored, and the caller has already
            // moved on to the next chunk.
            if (type == 0x2F) break;
        } else if (status == 0xF0 || status == 0xF7) {
            running = 0;
            uint32_t length = 0;
            if (!in.vlq(length, why)) return fail(error, track, in, why);
            if (!in.skip(length)) return fail(error, track, in, "system exclusive runs past the end of its track");
        } else {
            return fail(error, track, in, "unexpected status byte " + hex_byte(status));
        }
    }
    // Includes the delta before the end-of-track event, so silence after the last note counts
    // towards the song's length.
    out.end_tick = tick;
    return true;
}

// Seconds of every tick through the tempo map (or the SMPTE rate).
class TickClock {
public:
    TickClock(int division, const std::vector<SmfTempo>& tempos) {
        if (division < 0) {
            // A negative division holds the negated frame rate in its high byte and the ticks per
            // frame in its low byte. 0xE728 is 25 frames of 40 ticks, so one tick lasts 1 ms.
            const int frames = -(division >> 8);
            const int per_frame = division & 0xFF;
            const double fps = frames == 29 ? 29.97 : frames;
            seconds_per_tick_ = 1.0 / (fps * per_frame);
            return;
        }
        // Segments of constant tempo, each with the microseconds before it.
        const double ticks_per_quarter = division;
        // The segment at tick 0 is there even without tempo events, so seconds() finds a segment
        // for any tick.
        segments_.push_back({0, kDefaultTempo / ticks_per_quarter, 0.0});
        // Needs the changes in tick order; otherwise the unsigned tick difference below would
        // wrap.
        for (const SmfTempo& change : tempos) {
            Segment& last = segments_.back();
            // With 500 ticks per quarter a tick lasts 1000 microseconds at the default tempo. A
            // change to 250000 at tick 1000 starts at 1000000 microseconds, and tick 1500 then
            // falls at 1.25 seconds.
            const double start = last.start_micros + static_cast<double>(change.tick - last.tick) * last.micros_per_tick;
            // Of several changes on one tick the last one wins, and no segment of zero length is
            // added.
            if (change.tick == last.tick) {
                last.micros_per_tick = change.micros_per_quarter / ticks_per_quarter;
            } else {
                segments_.push_back({change.tick, change.micros_per_quarter / ticks_per_quarter, start});
            }
        }
    }

    double seconds(uint64_t tick) const {
        if (seconds_per_tick_ > 0.0) return static_cast<double>(tick) * seconds_per_tick_;
        // Finds the first segment that starts after the tick; the one before it is in force, and a
        // tick right on a change already belongs to the new tempo.
        auto after = std::upper_bound(segments_.begin(), segments_.end(), tick,
                                      [](uint64_t t, const Segment& s) { return t < s.tick; });
        const Segment& s = *(after - 1);
        return (s.start_micros + static_cast<double>(tick - s.tick) * s.micros_per_tick) / 1e6;
    }

private:
    struct Segment {
        uint64_t tick;
        double micros_per_tick;
        double start_micros;
    };
    std::vector<Segment> segments_;
    double seconds_per_tick_ = 0.0;
};

}  // namespace

bool smf_parse(const uint8_t* data, size_t size, SmfSong& song, std::string& error) {
    song = SmfSong{};
    error.clear();
    Cursor head(data, size, 0);
    uint32_t id = 0, length = 0, format = 0, tracks = 0, division = 0;
    if (!head.big_endian(4, id) || id != 0x4D546864) {  // "MThd"
        error = "not a Standard MIDI File (no MThd header)";
        return false;
    }
    if (!head.big_endian(4, length) || length < 6 || length > head.remaining()) {
        error = "MIDI file header is too short";
        return false;
    }
    // These reads can't fail: at least six bytes were found to remain. A longer header is accepted
    // and its extra bytes skipped.
    head.big_endian(2, format);
    head.big_endian(2, tracks);
    head.big_endian(2, division);
    head.skip(length - 6);
    if (format > 1) {
        error = "MIDI file format " + std::to_string(format) + " is not supported (only 0 and 1)";
        return false;
    }
    if (format == 0 && tracks != 1) {
        error = "MIDI file of format 0 with " + std::to_string(tracks) + " tracks";
        return false;
    }
    // The cast brings back the sign of the 16-bit word. A zero low byte in the negative form is
    // refused because TickClock divides by it.
    const int16_t signed_division = static_cast<int16_t>(division);
    if (signed_division == 0 || (signed_division < 0 && (division & 0xFF) == 0)) {
        error = "MIDI file with a time division of 0";
        return false;
    }

    std::vector<SmfEvent> events;
    std::vector<SmfTempo> tempos;
    uint64_t last_tick = 0;
    // `track` counts track chunks only. Other chunks are passed over without raising it, and the
    // loop still ends because each one uses up at least its eight header bytes.
    for (int track = 0; track < static_cast<int>(tracks);) {
        const size_t chunk_at = head.offset();
        uint32_t chunk_id = 0, chunk_length = 0;
        if (!head.big_endian(4, chunk_id) || !head.big_endian(4, chunk_length)) {
            error = "file ends before track " + std::to_string(track + 1) + " of " + std::to_string(tracks);
            return false;
        }
        if (chunk_length > head.remaining()) {
            error = "chunk at byte " + std::to_string(chunk_at) + " claims " + std::to_string(chunk_length) +
                    " bytes but only " + std::to_string(head.remaining()) + " remain";
            return false;
        }
        Cursor body(head.here(), chunk_length, head.offset());
        head.skip(chunk_length);
        if (chunk_id != 0x4D54726B) continue;  // not "MTrk": skipped
        TrackResult result;
        if (!parse_track(body, track, result, error)) return false;
        events.insert(events.end(), result.events.begin(), result.events.end());
        tempos.insert(tempos.end(), result.tempos.begin(), result.tempos.end());
        last_tick = std::max(last_tick, result.end_tick);
        ++track;
    }

    auto by_tick = [](const auto& a, const auto& b) { return a.tick < b.tick; };
    // The stable sort keeps events on one tick in file order, which for a note-off and note-on of
    // the same key decides what is heard.
    std::stable_sort(events.begin(), events.end(), by_tick);
    std::stable_sort(tempos.begin(), tempos.end(), by_tick);
    const TickClock clock(signed_division, tempos);
    for (SmfEvent& ev : events) ev.seconds = clock.seconds(ev.tick);

    song.format = static_cast<int>(format);
    song.track_count = static_cast<int>(tracks);
    song.division = signed_division;
    song.length_seconds = clock.seconds(last_tick);
    song.events = std::move(events);
    song.tempos = std::move(tempos);
    return true;
}

bool smf_read_file(const std::string& path, SmfSong& song, std::string& error) {
    song = SmfSong{};
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "can't open MIDI file " + path;
        return false;
    }
    std::vector<uint8_t> bytes;
    char chunk[65536];
    // The last read usually comes up short and ends the loop, but gcount still tells how many
    // bytes it delivered, so the tail is kept. Checking the size on each round bounds the memory
    // used for a huge file.
    while (file) {
        file.read(chunk, sizeof chunk);
        bytes.insert(bytes.end(), chunk, chunk + file.gcount());
        if (bytes.size() > kMaxFileBytes) {
            error = "MIDI file " + path + " is too large";
            return false;
        }
    }
    if (!smf_parse(bytes.data(), bytes.size(), song, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

std::vector<TimedMidi> smf_to_timed(const SmfSong& song, double sample_rate) {
    std::vector<TimedMidi> out;
    out.reserve(song.events.size());
    // No sorting is needed: the events are in tick order, and seconds never decrease with ticks.
    for (const SmfEvent& ev : song.events) {
        TimedMidi m;
        m.frame = static_cast<int64_t>(std::llround(ev.seconds * sample_rate));
        m.bytes[0] = ev.bytes[0];
        m.bytes[1] = ev.bytes[1];
        m.bytes[2] = ev.size > 2 ? ev.bytes[2] : 0;
        out.push_back(m);
    }
    return out;
}
