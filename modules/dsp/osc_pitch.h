#pragma once
// Pitch of the table oscillators: a pitch value becomes an unsigned 32-bit
// phase increment (2^32 is one cycle), through the shared integer table
// "osc pitch lookup" in 1 V per octave (5 V = 440 Hz) or directly in
// 1 V per kHz.
#include <cstdint>
#include <cstring>

class ug_base;
class LookupTable;

constexpr const char* kOscPitchTableName = "osc pitch lookup";
constexpr int kOscPitchTableSize = 514;

enum osc_freq_scale : int16_t {
    FS_VOLT_PER_OCTAVE = 0,
    FS_VOLT_PER_KHZ = 1,
};

// Entry i: the increment of 8 V + i/512 V at the sample rate.
void fill_osc_pitch_lookup(LookupTable& table, float sample_rate);
// Gets (or creates) the shared table of the unit's sample rate and fills it
// when it is empty.
LookupTable* build_osc_pitch_lookup(ug_base* ug);

// 1 V per kHz: f = 10000 v Hz, clamped to 0 .. half the sample rate (NaN
// gives half the sample rate).
uint32_t pitch_to_increment_khz(float v, float sample_rate);

// 1 V per octave, v in signal units (volts x 0.1); p = "osc pitch lookup".
// Integer arithmetic after one double addition. Saturates at 0xFFFFFFFF
// from 17 V up, gives 0 below -23 V and for NaN.
inline uint32_t pitch_to_increment_octave(const uint32_t* p, float v) {
    double volts = 10.0 * static_cast<double>(v);
    if (!(volts > -64.0)) return 0;           // also NaN
    if (volts > 64.0) return 0xFFFFFFFFu;     // also +inf
    const double shifted = volts + 1572864.0;  // 1.5 x 2^20: fraction in the low 32 bits
    uint64_t bits;
    std::memcpy(&bits, &shifted, sizeof bits);
    const uint32_t fraction = static_cast<uint32_t>(bits);
    const int32_t e = static_cast<int32_t>(static_cast<uint32_t>(bits >> 32) - 0x41380000u);
    const uint32_t idx = fraction >> 23;
    const uint32_t r = fraction & 0x7FFFFFu;
    const uint32_t base = p[idx] + static_cast<uint32_t>((static_cast<uint64_t>(p[idx + 1] - p[idx]) * r) >> 23);
    if (e <= 8) {
        const int s = 8 - e;
        return s >= 32 ? 0u : base >> s;
    }
    const int s = e - 8;
    if (s > 8) return 0xFFFFFFFFu;
    const uint64_t wide = static_cast<uint64_t>(base) << s;
    return wide > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(wide);
}

inline uint32_t pitch_to_increment(const uint32_t* p, int16_t scale, float sample_rate, float v) {
    return scale == FS_VOLT_PER_KHZ ? pitch_to_increment_khz(v, sample_rate) : pitch_to_increment_octave(p, v);
}
