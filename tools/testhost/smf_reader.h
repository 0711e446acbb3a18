#pragma once
// Standard MIDI File reader (formats 0 and 1): channel messages with their
// times through the tempo map. Every read is bounds-checked; a bad file gives
// a message naming the place, and the song is left empty.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/testhost/timed_midi.h"

struct SmfEvent {
    uint64_t tick = 0;
    double seconds = 0.0;
    int track = 0;
    uint8_t size = 0;  // 2 or 3 bytes
    uint8_t bytes[3] = {0, 0, 0};
};

struct SmfTempo {
    uint64_t tick = 0;
    uint32_t micros_per_quarter = 500000;
};

struct SmfSong {
    int format = 0;
    int track_count = 0;
    int division = 0;  // the header word: ticks per quarter, or SMPTE when negative
    std::vector<SmfEvent> events;  // in time order; one tick keeps track order
    std::vector<SmfTempo> tempos;  // in tick order
    double length_seconds = 0.0;   // the last event or track end
};

bool smf_parse(const uint8_t* data, size_t size, SmfSong& song, std::string& error);
bool smf_read_file(const std::string& path, SmfSong& song, std::string& error);

// The song's messages at frames of `sample_rate` (rounded to the nearest frame).
std::vector<TimedMidi> smf_to_timed(const SmfSong& song, double sample_rate);
