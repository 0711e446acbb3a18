/*
 * Turns note text into checked HostNote records and those into MIDI messages placed on sample
 * frames. parse_note_list splits on commas, then on colons, and stops at the first bad item with
 * the list emptied and the error naming that item. notes_to_timed trusts the ranges enforced
 * there, gives each note an on and an off message, and sorts the result by calling
 * sort_timed_midi.
 */
#include "tools/testhost/note_list.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace {

// The whole text must be used up, so "60x" fails, and the finite check turns away "inf", "nan" and
// values that overflow a double.
bool number_text(const std::string& text, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(out);
}

bool in_range(double v, double low, double high) { return v >= low && v <= high; }

}  // namespace

bool parse_note_list(const std::string& text, std::vector<HostNote>& notes, std::string& error) {
    notes.clear();
    std::stringstream items(text);
    std::string item;
    // An empty item between two commas yields no fields and is refused below, while a single comma
    // at the very end is accepted because getline finds nothing after it.
    while (std::getline(items, item, ',')) {
        std::vector<double> fields;
        std::stringstream parts(item);
        std::string part;
        while (std::getline(parts, part, ':')) {
            double v = 0.0;
            if (!number_text(part, v)) {
                error = "note \"" + item + "\": \"" + part + "\" is not a number";
                notes.clear();
                return false;
            }
            fields.push_back(v);
        }
        if (fields.size() < 3 || fields.size() > 5) {
            error = "note \"" + item + "\": expected key:start:length[:velocity[:channel]]";
            notes.clear();
            return false;
        }
        auto whole_in = [](double v, double low, double high) { return in_range(v, low, high) && v == std::floor(v); };
        const char* bad = nullptr;
        if (!whole_in(fields[0], 0, 127)) bad = "key must be 0 to 127";
        else if (!in_range(fields[1], 0, 86400)) bad = "start must be 0 or more seconds";
        else if (!(fields[2] > 0) || fields[2] > 86400) bad = "length must be more than 0 seconds";
        else if (fields.size() > 3 && !whole_in(fields[3], 1, 127)) bad = "velocity must be 1 to 127";
        else if (fields.size() > 4 && !whole_in(fields[4], 1, 16)) bad = "channel must be 1 to 16";
        if (bad) {
            error = "note \"" + item + "\": " + bad;
            notes.clear();
            return false;
        }
        HostNote n;
        n.key = static_cast<int>(fields[0]);
        n.start = fields[1];
        n.length = fields[2];
        if (fields.size() > 3) n.velocity = static_cast<int>(fields[3]);
        if (fields.size() > 4) n.channel = static_cast<int>(fields[4]);
        notes.push_back(n);
    }
    if (notes.empty()) {
        error = "the note list is empty";
        return false;
    }
    return true;
}

std::vector<TimedMidi> notes_to_timed(const std::vector<HostNote>& notes, double sample_rate) {
    std::vector<TimedMidi> out;
    out.reserve(notes.size() * 2);
    for (const HostNote& n : notes) {
        // Channels count from 1 in the text and from 0 in the status byte: channel 10 gives 9, so
        // its note-on is 0x99.
        const uint8_t channel = static_cast<uint8_t>((n.channel - 1) & 0x0F);
        TimedMidi on;
        on.frame = static_cast<int64_t>(std::llround(n.start * sample_rate));
        on.bytes[0] = static_cast<uint8_t>(0x90 | channel);
        on.bytes[1] = static_cast<uint8_t>(n.key);
        on.bytes[2] = static_cast<uint8_t>(n.velocity);
        TimedMidi off = on;
        // The end is rounded from start plus length in one step, so rounding errors of the two do
        // not add up.
        off.frame = static_cast<int64_t>(std::llround((n.start + n.length) * sample_rate));
        off.bytes[0] = static_cast<uint8_t>(0x80 | channel);
        off.bytes[2] = 0;
        out.push_back(on);
        out.push_back(off);
    }
    sort_timed_midi(out);
    return out;
}
