#pragma once
// 14-bit controller values, data entry values and RPN/NRPN numbers built
// from two 7-bit data bytes.
#include <cstdint>

// value := byte << 7 | (value & 0x7F)
inline void midi14_set_msb(int16_t& value, int32_t data_byte) {
    value = static_cast<int16_t>(data_byte << 7 | (value & 0x7F));
}
// value := (value & 0x3F80) + byte (MIDI data bytes are below 128)
inline void midi14_set_lsb(int16_t& value, int32_t data_byte) {
    value = static_cast<int16_t>((value & 0x3F80) + data_byte);
}
// value / 16256 (127 x 128): MSB 127 with LSB 0 gives exactly 1.
inline float midi14_to_unit(int32_t value) { return static_cast<float>(value) / 16256.0f; }
