#pragma once
// One rendered pattern: MIDI events timed in ticks, each stamped with the
// ticks since the previous event of the bar (the first: since the bar's
// start), with the bar's length in ticks and the pattern rendered into it.
// The events live in storage reserved at construction, so rendering on the
// audio thread never allocates; an event beyond the capacity is dropped.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/midi_event.h"

class MidiBar {
public:
    // 32 steps of 16 drum rows, a note on and a note off each, and a
    // little more for the step sequencer's controller and tie words.
    static constexpr size_t kCapacity = 32 * 16 * 2 + 64;
    static constexpr int32_t kNoPattern = -99;

    MidiBar() { events_.reserve(kCapacity); }

    void clear() {
        events_.clear();
        length = 0;
    }
    // Appends an event `delta` ticks after the previous one; false when the
    // bar is full (the event is dropped).
    bool append(uint32_t delta, uint32_t word) {
        if (events_.size() >= kCapacity) return false;
        MidiEvent e;
        e.time_stamp = delta;
        e.word = word;
        events_.push_back(e);
        return true;
    }
    size_t size() const { return events_.size(); }
    bool empty() const { return events_.empty(); }
    const MidiEvent& at(size_t i) const { return events_[i]; }
    const std::vector<MidiEvent>& events() const { return events_; }

    int32_t length = 0;              // ticks
    int32_t pattern = kNoPattern;    // the pattern rendered here
    uint64_t source = 0;             // serial of the renderings it came from

private:
    std::vector<MidiEvent> events_;
};

// Appends events stamped with absolute ticks to a bar, turning them into
// ticks since the previous event. Ticks must not decrease.
class MidiBarWriter {
public:
    explicit MidiBarWriter(MidiBar& bar) : bar_(bar) {}
    void add(int32_t tick, uint32_t word) {
        const int32_t delta = tick > last_ ? tick - last_ : 0;
        if (bar_.append(static_cast<uint32_t>(delta), word)) last_ += delta;
    }

private:
    MidiBar& bar_;
    int32_t last_ = 0;
};

// A MIDI data byte from a stored or typed value: limited to 0..127.
inline uint8_t midi_data_byte(int32_t v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 127 ? 127 : v)); }
