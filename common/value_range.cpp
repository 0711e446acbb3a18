#include "common/value_range.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

double hold_to_range(double value, double lo, double hi, double fallback) {
    if (!std::isfinite(value)) value = std::isfinite(fallback) ? fallback : 0.0;
    if (lo > hi) std::swap(lo, hi);
    if (value < lo) value = lo;  // a NaN bound compares false and bounds nothing
    if (value > hi) value = hi;
    return value;
}

bool read_number_text(const std::string& text, double& value) {
    const char* begin = text.c_str();
    // strtod also reads hexadecimal; the stored texts are decimal.
    if (text.find_first_of("xX") != std::string::npos) return false;
    char* end = nullptr;
    const double v = std::strtod(begin, &end);
    if (end == begin) return false;
    while (*end && std::isspace(static_cast<unsigned char>(*end))) ++end;
    // A zero byte inside the text ends strtod's reading early.
    if (static_cast<size_t>(end - begin) != text.size()) return false;
    value = v;
    return true;
}
