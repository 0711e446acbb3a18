#pragma once
// Response and fade curves of the gain modules: shared float tables of 514
// entries (512 intervals plus a guard) that do not depend on the sample
// rate, and the formulas they sample.
#include <cstdint>

class ug_base;
class LookupTable;

constexpr const char* kDbCurveName = "db Curve";
constexpr const char* kTruncExpCurveName = "UVCA Trunc Exp Curve";
constexpr const char* kSinEqualPowerCurveName = "Sin Equal Power Curve";
constexpr const char* kEqualPowerCurveName = "Equal Power Curve";
constexpr int kGainCurveSize = 514;

// Entry i, x = i / 512:
// "db Curve": 10^(5x - 5), the slope tripled below x = 0.2 (10^-7 at 0);
void fill_db_curve(LookupTable& table);
// "UVCA Trunc Exp Curve": 1 - (1 - e^(-3(1 - x))) / (1 - e^-3);
void fill_trunc_exp_curve(LookupTable& table);
// "Sin Equal Power Curve": a quarter sine, sin(pi/2 x);
void fill_sin_equal_power_curve(LookupTable& table);
// "Equal Power Curve": the square root of x.
void fill_equal_power_curve(LookupTable& table);

// The unit's shared table of that curve, filled when it is still empty.
LookupTable* get_db_curve(ug_base* ug);
LookupTable* get_trunc_exp_curve(ug_base* ug);
LookupTable* get_sin_equal_power_curve(ug_base* ug);
LookupTable* get_equal_power_curve(ug_base* ug);

// NaN reads as 0; every other value (infinities too) passes.
inline float nan_to_zero(float v) { return v == v ? v : 0.0f; }

// Reads a curve at x with linear interpolation; x below 0 and NaN read entry
// 0, x from 1 up reads entry 512. Never indexes outside the 514 entries.
inline float read_curve(const float* c, float x) {
    float p = x * 512.0f;
    if (!(p > 0.0f)) p = 0.0f;
    if (p > 512.0f) p = 512.0f;
    const int32_t m = static_cast<int32_t>(p);
    return c[m] + (p - static_cast<float>(m)) * (c[m + 1] - c[m]);
}

// 0 .. 1; NaN gives 0.
inline float clamp_unit(float a) {
    if (!(a > 0.0f)) return 0.0f;
    return a < 1.0f ? a : 1.0f;
}
