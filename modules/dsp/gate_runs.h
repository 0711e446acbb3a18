#pragma once
// Splitting a block of gate samples where the gate (above 0: high) changes
// state.

// The first index from `from` on whose gate state differs from `high`, or
// `count`.
inline int gate_run_end(const float* gate, int from, int count, bool high) {
    while (from < count && (gate[from] > 0.0f) == high) ++from;
    return from;
}
