#pragma once
// Small conversions shared by every subsystem: flag words, sample and
// millisecond arithmetic, number texts and bounded copies.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Sets or clears `mask` in `word`; returns true when the word did not change.
bool set_flag_bits(int32_t& word, int32_t mask, bool set);
bool values_equal(int a, int b);

// Integer conversions that do not overflow on long counts. A rate of 0 or
// less gives 0.
int samples_to_ms(int sample_count, int sample_rate);
int ms_to_samples(int milliseconds, int sample_rate);

// Reverses the byte order of each word in place.
void swap_words_big_endian(uint32_t* words, size_t count);

bool is_denormal(float value);

// The "C" locale's white space (space, tab, line feed, vertical tab, form
// feed, carriage return), whatever the process's locale.
bool is_c_space(char c);

// The number that starts the text, read as strtod reads it in the "C"
// locale whatever the process's locale: blanks, a sign, then decimal or
// "0x" hexadecimal digits with an optional point and exponent, "inf",
// "infinity", "nan" or "nan(...)". A number beyond the range of a double
// reads as an infinity or 0. Answers how many characters were read; 0, and
// a value of 0, when no number starts the text.
size_t read_leading_number(std::string_view text, double& value);

// Standard conversions of the text's leading part (0 when there is none).
double text_to_double(const std::string& text);
int text_to_int(const std::string& text, int radix);

// "%.*f" with a decimal point whatever the process's locale (decimals 0 to
// 40). double_to_text is "%f".
std::string double_to_fixed_text(double value, int decimals);
std::string double_to_text(double value);
// The shortest text that text_to_double reads back as the same double
// ("0.5", "1.2345600128173828", "5e-05"; "nan", "inf", "-inf").
std::string double_to_exact_text(double value);
std::string int_to_text(int value);        // "%d"

// Copies text and terminator; cuts to size - 1 characters when too long.
void copy_to_buffer(const std::string& text, char* buffer, size_t buffer_size);

// A registry key: the text cut to at most 499 characters.
std::string to_key_text(const std::string& text);
