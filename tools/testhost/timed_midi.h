#pragma once
// A short MIDI message at an absolute sample frame of a render.
#include <cstdint>
#include <vector>

struct TimedMidi {
    int64_t frame = 0;
    uint8_t bytes[3] = {0, 0, 0};  // status, data 1, data 2 (0 when unused)
};

// Stable sort by frame: messages of one frame keep their order.
void sort_timed_midi(std::vector<TimedMidi>& messages);
