#include "common/conversions.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

bool set_flag_bits(int32_t& word, int32_t mask, bool set) {
    const int32_t before = word;
    word = set ? (word | mask) : (word & ~mask);
    return word == before;
}

bool values_equal(int a, int b) { return a == b; }

int samples_to_ms(int sample_count, int sample_rate) {
    if (sample_rate <= 0) return 0;
    return (sample_count / sample_rate) * 1000 + (sample_count % sample_rate) * 1000 / sample_rate;
}

int ms_to_samples(int milliseconds, int sample_rate) {
    return sample_rate * (milliseconds / 1000) + sample_rate * (milliseconds % 1000) / 1000;
}

void swap_words_big_endian(uint32_t* words, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const uint32_t w = words[i];
        words[i] = (w >> 24) | ((w >> 8) & 0xFF00u) | ((w << 8) & 0xFF0000u) | (w << 24);
    }
}

bool is_denormal(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return ((bits >> 23) & 0xFFu) == 0 && (bits & 0x7FFFFFu) != 0;
}

bool is_c_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

namespace {
// For a number from_chars found out of range: whether it is too large (else
// too small). Its digits from the first nonzero one, with the point and the
// exponent, place it far above or far below 1.
bool beyond_largest(const char* first, const char* last, bool hex) {
    const long long digit_weight = hex ? 4 : 1;
    const char mark = hex ? 'p' : 'e';
    long long order = 0;  // of the leading nonzero digit, in digit weights
    bool point = false, nonzero = false;
    const char* c = first;
    for (; c < last && (*c | 0x20) != mark; ++c) {
        if (*c == '.') {
            point = true;
        } else if (!nonzero && *c == '0') {
            if (point) order -= digit_weight;
        } else {
            nonzero = true;
            if (!point) order += digit_weight;
        }
    }
    long long exponent = 0;
    if (c < last) {
        ++c;
        const bool negative = c < last && *c == '-';
        if (c < last && (*c == '-' || *c == '+')) ++c;
        for (; c < last && *c >= '0' && *c <= '9'; ++c)
            if (exponent < 1000000000LL) exponent = exponent * 10 + (*c - '0');
        if (negative) exponent = -exponent;
    }
    return order + exponent > 0;
}
}  // namespace

size_t read_leading_number(std::string_view text, double& value) {
    value = 0.0;
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* first = begin;
    while (first < end && is_c_space(*first)) ++first;
    bool negative = false;
    if (first < end && (*first == '+' || *first == '-')) negative = *first++ == '-';
    if (first < end && (*first == '+' || *first == '-')) return 0;  // from_chars would take a second sign
    double v = 0.0;
    std::from_chars_result r{first, std::errc::invalid_argument};
    bool hex = end - first > 2 && first[0] == '0' && (first[1] | 0x20) == 'x' && first[2] != '-' && first[2] != '+';
    if (hex) {
        r = std::from_chars(first + 2, end, v, std::chars_format::hex);
        hex = r.ec != std::errc::invalid_argument;  // else only the "0" is a number
    }
    if (!hex) r = std::from_chars(first, end, v, std::chars_format::general);
    if (r.ec == std::errc::invalid_argument) return 0;
    if (r.ec == std::errc::result_out_of_range)
        v = beyond_largest(hex ? first + 2 : first, r.ptr, hex) ? HUGE_VAL : 0.0;
    value = negative ? -v : v;
    return static_cast<size_t>(r.ptr - begin);
}

double text_to_double(const std::string& text) {
    double value = 0.0;
    read_leading_number(text, value);
    return value;
}

int text_to_int(const std::string& text, int radix) {
    // Saturate to the int range so every build (32- or 64-bit long) agrees.
    const long long v = std::strtoll(text.c_str(), nullptr, radix);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

std::string double_to_fixed_text(double value, int decimals) {
    decimals = decimals < 0 ? 0 : decimals > 40 ? 40 : decimals;
    std::array<char, 360> text{};  // "-" and 309 digits, the point and 40 decimals
    const std::to_chars_result r =
        std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, decimals);
    return std::string(text.data(), r.ptr);
}

std::string double_to_text(double value) { return double_to_fixed_text(value, 6); }

std::string double_to_exact_text(double value) {
    if (std::isnan(value)) return "nan";  // whatever its sign
    std::array<char, 32> text{};  // the longest takes 24 ("-2.2250738585072014e-308")
    const std::to_chars_result r = std::to_chars(text.data(), text.data() + text.size(), value);
    return std::string(text.data(), r.ptr);
}

std::string int_to_text(int value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", value);
    return buf;
}

void copy_to_buffer(const std::string& text, char* buffer, size_t buffer_size) {
    if (buffer == nullptr || buffer_size == 0) return;
    const size_t n = text.size() < buffer_size - 1 ? text.size() : buffer_size - 1;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

std::string to_key_text(const std::string& text) {
    constexpr size_t kMax = 499;
    return text.size() > kMax ? text.substr(0, kMax) : text;
}
