#pragma once
// Test-side writer of Standard MIDI Files from readable code: a header, the
// events of each track, and chunks of any kind in between. Sizes are the
// data's own unless a test gives others.
//
//   SmfTrack t;
//   t.tempo(0, 500000).on(0, 0, 60, 100).data(96, {60, 0}).end(0);
//   Bytes file = smf_file(1, 96, {smf_track(t), smf_chunk("XFIH", {1, 2, 3})});
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/riff_writer.h"

// A variable-length number: 7 bits a byte, the most significant first.
Bytes smf_vlq(uint32_t v);

// The events of one track, each with its delta time in ticks.
struct SmfTrack {
    Bytes bytes;
    // A channel message with its status byte.
    SmfTrack& msg(uint32_t delta, uint8_t status, std::vector<uint8_t> data);
    SmfTrack& on(uint32_t delta, int channel, int note, int velocity);
    SmfTrack& off(uint32_t delta, int channel, int note);
    // Data bytes only: the track's running status applies.
    SmfTrack& data(uint32_t delta, std::vector<uint8_t> data);
    SmfTrack& tempo(uint32_t delta, uint32_t micros_per_quarter);
    SmfTrack& meta(uint32_t delta, uint8_t type, const Bytes& data);
    SmfTrack& sysex(uint32_t delta, const Bytes& data);  // F0, length, data (ending F7)
    SmfTrack& end(uint32_t delta);                        // End of Track
    SmfTrack& raw(const Bytes& b);                        // bytes as they are
};

Bytes smf_chunk(const std::string& id, const Bytes& data);
Bytes smf_chunk_sized(const std::string& id, uint32_t declared, const Bytes& data);
Bytes smf_track(const SmfTrack& t);
// "MThd" (length 6) with the format, track count and division, then the
// chunks as given.
Bytes smf_file(uint16_t format, uint16_t division, const std::vector<Bytes>& chunks);
Bytes smf_file_announcing(uint16_t format, uint16_t tracks, uint16_t division, const std::vector<Bytes>& chunks);
