#include "common/value_range.h"

#include <algorithm>
#include <cmath>

#include "common/conversions.h"

double hold_to_range(double value, double lo, double hi, double fallback) {
    if (!std::isfinite(value)) value = std::isfinite(fallback) ? fallback : 0.0;
    if (lo > hi) std::swap(lo, hi);
    if (value < lo) value = lo;  // a NaN bound compares false and bounds nothing
    if (value > hi) value = hi;
    return value;
}

bool read_number_text(const std::string& text, double& value) {
    // The stored texts are decimal: no hexadecimal.
    if (text.find_first_of("xX") != std::string::npos) return false;
    double v = 0.0;
    size_t end = read_leading_number(text, v);
    if (end == 0) return false;
    while (end < text.size() && is_c_space(text[end])) ++end;
    if (end != text.size()) return false;
    value = v;
    return true;
}
