#pragma once
// Notes given as text, for a render without a MIDI file:
// "key:start:length[:velocity[:channel]]" items separated by ",", times in
// seconds, e.g. "60:0:0.5,64:0.5:0.5:90".
#include <string>
#include <vector>

#include "tools/testhost/timed_midi.h"

struct HostNote {
    int key = 60;
    double start = 0.0;
    double length = 0.5;
    int velocity = 100;
    int channel = 1;  // 1 to 16
};

bool parse_note_list(const std::string& text, std::vector<HostNote>& notes, std::string& error);

// Note-on and note-off messages at frames of `sample_rate`.
std::vector<TimedMidi> notes_to_timed(const std::vector<HostNote>& notes, double sample_rate);
