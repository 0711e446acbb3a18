#include "tests/support/smf_writer.h"

#include <algorithm>

namespace {

void put_be(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void put_variable(std::vector<uint8_t>& out, uint32_t value) {
    uint8_t groups[5];
    int n = 0;
    do {
        groups[n++] = static_cast<uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (n-- > 0) out.push_back(static_cast<uint8_t>(groups[n] | (n > 0 ? 0x80 : 0)));
}

}  // namespace

SmfWriter::SmfWriter(uint16_t ticks_per_quarter, uint32_t micros_per_quarter)
    : division_(ticks_per_quarter), tempo_(micros_per_quarter) {}

void SmfWriter::message(uint32_t tick, uint8_t status, uint8_t data1, uint8_t data2) {
    const uint8_t kind = status & 0xF0;
    const uint8_t size = kind == 0xC0 || kind == 0xD0 ? 2 : 3;
    events_.push_back({tick, {status, data1, data2}, size});
}

void SmfWriter::note(uint32_t tick, uint8_t note, uint8_t velocity, uint32_t length, uint8_t channel) {
    message(tick, static_cast<uint8_t>(0x90 | channel), note, velocity);
    message(tick + length, static_cast<uint8_t>(0x80 | channel), note, 64);
}

std::vector<uint8_t> SmfWriter::bytes() const {
    std::vector<Event> sorted = events_;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Event& a, const Event& b) { return a.tick < b.tick; });
    std::vector<uint8_t> track;
    // Tempo meta event at tick 0.
    put_variable(track, 0);
    track.insert(track.end(), {0xFF, 0x51, 0x03});
    put_be(track, tempo_, 3);
    uint32_t last = 0;
    for (const Event& e : sorted) {
        put_variable(track, e.tick - last);
        last = e.tick;
        track.insert(track.end(), e.data, e.data + e.size);
    }
    put_variable(track, 0);
    track.insert(track.end(), {0xFF, 0x2F, 0x00});

    std::vector<uint8_t> out = {'M', 'T', 'h', 'd'};
    put_be(out, 6, 4);
    put_be(out, 0, 2);  // format 0
    put_be(out, 1, 2);  // one track
    put_be(out, division_, 2);
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    put_be(out, static_cast<uint32_t>(track.size()), 4);
    out.insert(out.end(), track.begin(), track.end());
    return out;
}
