/*
 * Plays a Standard MIDI File held in memory as a series of timed steps. Loading reads the time
 * division, locates the tracks, runs through them once without output to collect problems, and
 * rewinds. Each play step then sends what is due at the current tick and returns the samples to
 * wait before the next call. The trial run and playback share `play_event`; a null output tells
 * them apart. Tracks keep their own position and absolute next tick, while the tempo, the clock
 * and the sample fraction are common to all of them.
 */
#include "modules/files/smf_sequence.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Larger than any real tick, so it loses every minimum; left over after a scan, it means that no
// track has an event to come.
constexpr uint64_t kNoTick = std::numeric_limits<uint64_t>::max();

uint32_t be32(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}
uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

}  // namespace

smf_sequence::load_result smf_sequence::smf_load(std::vector<uint8_t> file, double sample_rate) {
    file_ = std::move(file);
    sample_rate_ = sample_rate;
    track_count_ = 0;
    division_ = 0;
    smpte_ = false;
    problems_ = 0;
    loaded_ = false;
    // 14 bytes are the 8-byte chunk header and the format, track count and division words, so the
    // fixed offsets read below exist.
    if (file_.size() < 14 || std::memcmp(file_.data(), "MThd", 4) != 0) return SMF_NOT_SMF;
    const uint16_t word = be16(&file_[12]);
    if (word & 0x8000u) {
        // SMPTE: frames a second (negative in the high byte) times ticks a frame.
        const int fps = -static_cast<int8_t>(word >> 8);
        // For 0xE728 the high byte is -25 and the low byte 40: 1000 ticks a second, and (1000 +
        // 24) / 48 = 21 ticks a clock.
        smpte_ = true;
        division_ = fps * (word & 0xFF);
        ticks_per_clock_ = std::max(1, (division_ + 24) / 48);  // 120 bpm
    } else {
        // Ticks a quarter note, with 24 clocks in each: 480 gives 20 ticks a clock. The minimum of
        // 1 keeps the clock moving for divisions under 24.
        division_ = word;
        ticks_per_clock_ = std::max(1, division_ / 24);
    }
    if (division_ <= 0) return SMF_NO_DIVISION;
    find_tracks(be16(&file_[10]));
    // Problems found here or in `find_tracks` are only recorded; the load still succeeds with what
    // is playable.
    check_tracks();
    smf_set_tempo(120.0);
    smf_rewind_tracks();
    loaded_ = true;
    return SMF_LOADED;
}

void smf_sequence::find_tracks(uint32_t announced) {
    if (announced > static_cast<uint32_t>(kMaxTracks)) {
        problems_ |= SMF_TOO_MANY_TRACKS;
        announced = kMaxTracks;
    }
    const uint64_t size = file_.size();
    uint64_t chunk = 0;  // the header chunk
    while (track_count_ < static_cast<int>(announced)) {
        // `chunk` always has its 8 header bytes inside the file, which makes this length readable.
        // The 64-bit sum cannot wrap, and each round advances by at least 8 bytes, so the loop
        // ends.
        const uint64_t next = chunk + 8 + be32(&file_[chunk + 4]);
        if (next + 8 > size) {
            problems_ |= SMF_MISSING_TRACKS;
            break;
        }
        chunk = next;
        if (std::memcmp(&file_[chunk], "MTrk", 4) != 0) {
            problems_ |= SMF_UNKNOWN_CHUNK;
            // Does not use up one of the announced tracks.
            continue;
        }
        track& t = tracks_[track_count_++];
        t.start = static_cast<size_t>(chunk + 8);
        const uint64_t end = chunk + 8 + be32(&file_[chunk + 4]);
        if (end > size) problems_ |= SMF_DAMAGED_TRACK;
        t.end = static_cast<size_t>(std::min(end, size));
    }
}

void smf_sequence::check_tracks() {
    for (int i = 0; i < track_count_; ++i) {
        // A copy, so the trial run does not move the real track.
        track t = tracks_[i];
        t.position = t.start;
        uint32_t delta = 0;
        if (!t.ended() && !read_vlq(t.position, t.end, delta)) {
            problems_ |= SMF_DAMAGED_TRACK;
            continue;
        }
        while (!t.ended()) {
            if (!play_event(t, nullptr)) break;
            if (!t.ended() && !read_vlq(t.position, t.end, delta)) {
                problems_ |= SMF_DAMAGED_TRACK;
                break;
            }
        }
    }
}

// Seven bits a byte, high bits first, the top bit marking that more follow: 0x81 0x48 is 128 + 72
// = 200. On failure `position` and `value` stay untouched, so callers end the track themselves.
bool smf_sequence::read_vlq(size_t& position, size_t end, uint32_t& value) const {
    uint32_t v = 0;
    size_t p = position;
    for (int i = 0; i < 4; ++i) {
        if (p >= end) return false;
        const uint8_t b = file_[p++];
        v = (v << 7) | (b & 0x7Fu);
        if (!(b & 0x80u)) {
            position = p;
            value = v;
            return true;
        }
    }
    return false;  // longer than the format allows
}

// Plays the one event at the track's position, which must be before its end, and leaves the
// position at the following delta time. False means the event was cut short and the track is now
// at its end.
bool smf_sequence::play_event(track& t, output* out) {
    size_t p = t.position;
    const size_t end = t.end;
    auto cut = [&] {
        t.position = end;
        problems_ |= SMF_DAMAGED_TRACK;
        return false;
    };
    const uint8_t b = file_[p];
    if (b >= 0x80) {
        if (b == 0xF0 || b == 0xF7 || b == 0xFF) {
            ++p;
            uint8_t type = 0;
            if (b == 0xFF) {
                if (p >= end) return cut();
                type = file_[p++];
            }
            uint32_t length = 0;
            // Compared with the bytes left rather than added to `p`, so a huge length cannot
            // overflow.
            if (!read_vlq(p, end, length) || length > end - p) return cut();
            if (out && b == 0xFF && type == 0x51 && length == 3 && !ignore_tempo_) {
                // Microseconds a quarter note: 500000 gives 120 bpm. Zero is skipped as it would
                // be the divisor.
                const uint32_t m = (static_cast<uint32_t>(file_[p]) << 16) | (file_[p + 1] << 8) | file_[p + 2];
                if (m > 0) smf_set_tempo(static_cast<double>(60000000u / m));
            }
            t.position = p + length;
            t.running_status = 0;
            return true;
        }
        t.running_status = b & 0xF0;
        t.running_channel = b & 0x0F;
        ++p;
    }
    // A data byte in first place reuses the status and channel of the track's previous message.
    const uint8_t status = t.running_status;
    const size_t n = (status == 0xC0 || status == 0xD0) ? 1 : 2;
    if (end - p < n) return cut();
    const uint32_t d1 = file_[p];
    const uint32_t d2 = p + 1 < end ? file_[p + 1] : 0;  // after a one-byte message it means nothing
    // Status in the low byte, then the data: note 60 at velocity 100 on channel index 2 is
    // 0x643C92.
    if (out) out->smf_push(status | t.running_channel | d1 << 8 | d2 << 16);
    t.position = p + n;
    return true;
}

void smf_sequence::smf_rewind_tracks() {
    for (int i = 0; i < track_count_; ++i) {
        track& t = tracks_[i];
        t.position = t.start;
        t.running_status = 0;
        t.running_channel = 0;
        uint32_t delta = 0;
        // An empty track or an unreadable first delta counts as ended.
        if (t.ended() || !read_vlq(t.position, t.end, delta)) t.position = t.end;
        t.next_tick = delta;
    }
    // With all three at 0, the next play step sends a clock and scans the tracks at tick 0.
    current_tick_ = next_step_tick_ = next_clock_tick_ = 0;
    tick_fraction_ = 0.0;
}

void smf_sequence::smf_set_tempo(double bpm) {
    if (!(bpm >= 10.0)) bpm = 10.0;  // also not a number
    if (bpm > 300.0) bpm = 300.0;
    if (division_ <= 0) return;
    // At 48000 Hz, 120 bpm and 480 ticks a quarter this is 48000 / 960 = 50. SMPTE ticks are fixed
    // in time, so there the tempo has no effect.
    samples_per_tick_ = smpte_ ? sample_rate_ / division_ : sample_rate_ / (bpm * division_ / 60.0);
}

smf_sequence::step_result smf_sequence::smf_play_step(output& out) {
    const uint64_t tick = current_tick_;
    if (next_clock_tick_ == tick) {
        out.smf_push(0xF8);
        next_clock_tick_ += static_cast<uint64_t>(ticks_per_clock_);
    }
    if (next_step_tick_ == tick) {
        // Recomputed below as the earliest tick among the tracks still running.
        next_step_tick_ = kNoTick;
        for (int i = 0; i < track_count_; ++i) {
            track& t = tracks_[i];
            // Loops because a delta of 0 puts several events on one tick.
            while (!t.ended() && t.next_tick <= tick) {
                if (!play_event(t, &out) || t.ended()) break;
                uint32_t delta = 0;
                if (!read_vlq(t.position, t.end, delta)) {
                    t.position = t.end;
                    break;
                }
                t.next_tick += delta;
            }
            if (!t.ended() && t.next_tick < next_step_tick_) next_step_tick_ = t.next_tick;
        }
        if (next_step_tick_ == kNoTick) {
            // A pass that never left tick 0 would loop at one sample for ever.
            if (loop_ && tick > 0) {
                smf_rewind_tracks();
                // No wait: the next call plays tick 0 at the same sample.
                return {false, 0};
            }
            out.smf_push(0xFC);
            return {true, 0};
        }
    }
    const uint64_t next = std::min(next_clock_tick_, next_step_tick_);
    // Uses any tempo set by the events just played. The fraction is carried so that rounding does
    // not drift: at 918.75 samples a clock the waits are 918, then 919 with 0.5 left over.
    const double x = tick_fraction_ + static_cast<double>(next - tick) * samples_per_tick_;
    const double whole = std::floor(x);
    tick_fraction_ = x - whole;
    current_tick_ = next;
    return {false, static_cast<uint32_t>(whole)};
}
