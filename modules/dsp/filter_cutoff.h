#pragma once
// What every filter shares: the cutoff convention of "Pitch" and "Freq
// Scale", the 514-entry pitch tables indexed by the pitch itself (entry i
// belongs to p = i / 512), and the way inputs are read.
#include <cstdint>
#include <string>

class ug_base;
class LookupTable;

// 2 pi as the filters use it, in single precision.
constexpr float kFilterTwoPi = 6.2831855f;
constexpr int kPitchTableSize = 514;
constexpr const char* kFreqScaleList = "1 Volt/Octave, 1 Volt/kHz ";
constexpr const char* kFreqScaleHelp = "Switches between 1 Volt per Octave or 1 Volt per kHz response.";

// "Freq Scale" 0: 1 V per octave, 5 V = 440 Hz; 1: 1 V per kHz. A value
// outside the list plays the nearest item.
inline bool volts_per_khz(int16_t freq_scale) { return freq_scale >= 1; }

// The cutoff of pitch p (signal units): 440 x 2^(10p - 5) Hz, or 10000 p
// Hz (negative under 1 V per kHz).
double cutoff_hz(int16_t freq_scale, double p);
// The frequency entry i of a pitch table stands for: 440 x 2^(i / 51.2 - 5).
double pitch_table_hz(int i);

// A filter's inputs read through this: NaN counts as 0, infinities and
// anything beyond +-1e30 are held at +-1e30. No state then overflows and no
// non-finite value reaches a coefficient or a table index.
constexpr float kFilterInputLimit = 1e30f;
inline float filter_input(float x) {
    if (!(x == x)) return 0.0f;
    if (x > kFilterInputLimit) return kFilterInputLimit;
    if (x < -kFilterInputLimit) return -kFilterInputLimit;
    return x;
}

// The key of a table that depends on the sample rate: its integer part.
int32_t rate_key(const ug_base* u);
// The unit's shared table of that name and key, filled with entry(i, rate)
// for i = 0 .. 513 and marked filled when it is still empty.
using filter_table_entry = double (*)(int i, double sample_rate);
LookupTable* get_filter_table(ug_base* u, const std::string& name, int32_t key, filter_table_entry entry);
