/*
 * Builds a MIDI file in memory from the inside out. A track gathers its event bytes, each with its
 * delta time in front, and smf_file then writes the header and wraps every track in a chunk with
 * its length. Nothing is checked, and no end-of-track event is added unless the caller asks for
 * it, so broken files can be built as well.
 */
#pragma once
// Test-side writer of Standard MIDI File bytes, so that every file a test
// reads is built from readable code.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

class SmfTrack {
public:
    // Delta time as a variable-length number, then the bytes as given.
    SmfTrack& event(uint32_t delta, std::initializer_list<uint8_t> bytes) {
        vlq(delta);
        data.insert(data.end(), bytes);
        return *this;
    }
    // The tempo goes out as three bytes, high one first: 500000 is 0x07A120 and becomes 07 A1 20.
    // Bits above 24 are dropped.
    SmfTrack& tempo(uint32_t delta, uint32_t micros_per_quarter) {
        return event(delta, {0xFF, 0x51, 0x03, static_cast<uint8_t>(micros_per_quarter >> 16),
                             static_cast<uint8_t>(micros_per_quarter >> 8), static_cast<uint8_t>(micros_per_quarter)});
    }
    SmfTrack& end(uint32_t delta = 0) { return event(delta, {0xFF, 0x2F, 0x00}); }
    // Takes no delta time, so the caller supplies it among the bytes or leaves it out on purpose.
    SmfTrack& raw(std::initializer_list<uint8_t> bytes) {
        data.insert(data.end(), bytes);
        return *this;
    }
    void vlq(uint32_t value) {
        // Five groups of 7 bits hold any 32-bit value. They are split off low end first and
        // written high end first, with the top bit set on all but the last: 480 becomes 83 60. The
        // loop runs at least once, so 0 still gives one byte.
        uint8_t groups[5];
        int n = 0;
        do {
            groups[n++] = value & 0x7F;
            value >>= 7;
        } while (value);
        while (n > 1) data.push_back(static_cast<uint8_t>(groups[--n] | 0x80));
        data.push_back(groups[0]);
    }

    std::vector<uint8_t> data;
};

inline void smf_put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

inline void smf_put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

// The id needs at least four characters, as exactly four are copied.
inline void smf_chunk(std::vector<uint8_t>& out, const char* id, const std::vector<uint8_t>& body) {
    out.insert(out.end(), id, id + 4);
    smf_put32(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
}

inline std::vector<uint8_t> smf_file(uint16_t format, uint16_t division, const std::vector<SmfTrack>& tracks) {
    std::vector<uint8_t> out;
    std::vector<uint8_t> header;
    smf_put16(header, format);
    // The count comes from the list itself, so a test that wants a wrong one has to patch the
    // bytes afterwards.
    smf_put16(header, static_cast<uint32_t>(tracks.size()));
    smf_put16(header, division);
    smf_chunk(out, "MThd", header);
    for (const SmfTrack& t : tracks) smf_chunk(out, "MTrk", t.data);
    return out;
}
