#pragma once
// Test-side writer of Standard MIDI Files: format 0, one track, a tempo at
// tick 0, channel messages in the order given (their ticks must not go
// backwards), an end of track.
//
//   SmfWriter w(480, 500000);     // ticks per quarter, microseconds per quarter
//   w.note(0, 36, 100, 0, 48, 9);  // tick, note, velocity, 0, length, channel
//   w.message(960, 0xB0, 1, 64);
//   std::vector<uint8_t> bytes = w.bytes();
#include <cstdint>
#include <vector>

class SmfWriter {
public:
    SmfWriter(uint16_t ticks_per_quarter, uint32_t micros_per_quarter);

    // A two- or three-byte channel message (program change and channel
    // pressure take two).
    void message(uint32_t tick, uint8_t status, uint8_t data1, uint8_t data2 = 0);
    // A note on at `tick` and its note off (0x80, velocity 64) `length` later.
    void note(uint32_t tick, uint8_t note, uint8_t velocity, uint32_t length, uint8_t channel);
    // The file; events of equal tick keep their order.
    std::vector<uint8_t> bytes() const;

private:
    struct Event {
        uint32_t tick;
        uint8_t data[3];
        uint8_t size;
    };
    uint16_t division_;
    uint32_t tempo_;
    std::vector<Event> events_;
};
