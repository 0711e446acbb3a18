#pragma once
// The shared 8-tap, 32-phase interpolation kernel "Sine-C Interpolation".
class LookupTable;

inline constexpr const char* kSincTableName = "Sine-C Interpolation";

// Fills the table: 33 phases of 8 taps (phase 32 is phase 0 moved by one
// tap), each phase scaled to sum 1, denormal taps set to 0.
void fill_sinc_interpolation_table(LookupTable& table);

// The kernel as the playback loops read it, in double: for phase set s
// (0-31) and tap k, the pair {T[s][k], T[s+1][k]} (the set and the next
// one that the blend weighs against it: one SSE2 register a tap), and the
// same pair with each value twice {T[s][k], T[s][k]}, {T[s+1][k],
// T[s+1][k]} (two channels a register).
struct sinc_pair_table {
    alignas(16) double pair[32][8][2];
    alignas(16) double twin[32][8][2][2];
};

// The pairs of the shared kernel, built once on first use (at a module's
// open, never in a block routine) and never changed.
const sinc_pair_table& sinc_interpolation_pairs();
