#pragma once
// The recursive filters' flush of values too small to matter.
#include <cmath>

// (v + 1e-18) - 1e-18 in single precision: values too small to matter
// become 0, so a recursion never runs on denormal numbers. Above |v| = 2^-35
// it gives v itself, so it is computed only up to that: the same result
// for every v, and while a signal sounds the recursion's dependency chain
// does not wait for two more additions (the branch is well predicted).
inline float flush_small(float v) {
    if (std::fabs(v) <= 0x1p-35f) v = (v + 1e-18f) - 1e-18f;
    return v;
}

// States held in double: below 1e-30 they become 0 (and so never reach a
// denormal float when written out).
inline double flush_small(double v) {
    if (std::fabs(v) < 1e-30) v = 0.0;
    return v;
}
