#pragma once
// One time-stamped MIDI word as it travels between modules.
#include <cstdint>

struct MidiEvent {
    uint32_t time_stamp = 0;  // absolute sample clock
    uint32_t reserved = 0;
    uint32_t word = 0;        // status | data1 << 8 | data2 << 16

    uint8_t status() const { return static_cast<uint8_t>(word & 0xFF); }
    uint8_t data1() const { return static_cast<uint8_t>((word >> 8) & 0xFF); }
    uint8_t data2() const { return static_cast<uint8_t>((word >> 16) & 0xFF); }
};

static_assert(sizeof(MidiEvent) == 12, "MidiEvent is a 12-byte record");

inline uint32_t midi_word(uint8_t status, uint8_t data1, uint8_t data2) {
    return static_cast<uint32_t>(status) | static_cast<uint32_t>(data1) << 8 | static_cast<uint32_t>(data2) << 16;
}
