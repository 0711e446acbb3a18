#include "panels/note_names.h"

#include <cctype>
#include <cstdlib>

namespace {
const char* const kNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

int pitch_class(char c) {
    switch (std::toupper(static_cast<unsigned char>(c))) {
        case 'C': return 0;
        case 'D': return 2;
        case 'E': return 4;
        case 'F': return 5;
        case 'G': return 7;
        case 'A': return 9;
        case 'B': return 11;
        default: return -1;
    }
}
}  // namespace

std::string note_name_text(int32_t note) {
    if (note < 0) return "***";
    return std::string(kNames[note % 12]) + std::to_string(note / 12);
}

int32_t parse_note_name(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return -1;
    const size_t last = text.find_last_not_of(' ');
    std::string t = text.substr(first, last - first + 1);
    int pc = pitch_class(t[0]);
    if (t.size() > 1 && t[1] == '#') {
        if (pc >= 0) ++pc;
        t.erase(1, 1);
    }
    if (pc < 0) return -1;
    // The octave as a decimal integer, limited so that the sum cannot overflow.
    const long octave = std::strtol(t.c_str() + 1, nullptr, 10);
    const long limited = octave > 100 ? 100 : (octave < -100 ? -100 : octave);
    const long note = pc + 12 * limited;
    if (note >= 127) return 127;
    if (note <= -1) return -1;
    return static_cast<int32_t>(note);
}
