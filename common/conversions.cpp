#include "common/conversions.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

double text_to_double(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

int text_to_int(const std::string& text, int radix) {
    // Saturate to the int range so every build (32- or 64-bit long) agrees.
    const long long v = std::strtoll(text.c_str(), nullptr, radix);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

std::string double_to_text(double value) {
    char buf[512];
    std::snprintf(buf, sizeof buf, "%f", value);
    return buf;
}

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
