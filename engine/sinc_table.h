#pragma once
// The shared 8-tap, 32-phase interpolation kernel "Sine-C Interpolation".
class LookupTable;

inline constexpr const char* kSincTableName = "Sine-C Interpolation";

// Fills the table: 33 phases of 8 taps (phase 32 is phase 0 moved by one
// tap), each phase scaled to sum 1, denormal taps set to 0.
void fill_sinc_interpolation_table(LookupTable& table);
