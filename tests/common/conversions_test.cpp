#include "common/conversions.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <climits>
#include <cstring>

#include "common/fourcc.h"
#include "common/thread_safe_string.h"

TEST(Conversions, SampleAndMillisecondArithmetic) {
    struct Case { int count, rate, ms; } cases[] = {
        {3, 8, 375}, {9, 8, 1125}, {0, 44100, 0}, {44100, 44100, 1000},
        {INT_MAX, 48000, 44739242},  // long counts do not overflow
    };
    for (const auto& c : cases) EXPECT_EQ(samples_to_ms(c.count, c.rate), c.ms) << c.count;
    EXPECT_EQ(ms_to_samples(250, 8), 2);
    EXPECT_EQ(ms_to_samples(1500, 44100), 66150);
    EXPECT_EQ(samples_to_ms(100, 0), 0);  // no division by zero
}

TEST(Conversions, FlagBitsReportNoChange) {
    int32_t w = 0x05;
    EXPECT_TRUE(set_flag_bits(w, 0x04, true));
    EXPECT_EQ(w, 0x05);
    EXPECT_FALSE(set_flag_bits(w, 0x02, true));
    EXPECT_EQ(w, 0x07);
    EXPECT_FALSE(set_flag_bits(w, 0x01, false));
    EXPECT_EQ(w, 0x06);
    EXPECT_TRUE(set_flag_bits(w, 0x01, false));
}

TEST(Conversions, Denormals) {
    EXPECT_TRUE(is_denormal(FLT_MIN / 2));
    EXPECT_TRUE(is_denormal(-FLT_MIN / 4));
    EXPECT_FALSE(is_denormal(0.0f));
    EXPECT_FALSE(is_denormal(-0.0f));
    EXPECT_FALSE(is_denormal(FLT_MIN));
    EXPECT_FALSE(is_denormal(1.0f));
}

TEST(Conversions, NumberTexts) {
    EXPECT_DOUBLE_EQ(text_to_double("2.5V"), 2.5);
    EXPECT_DOUBLE_EQ(text_to_double("abc"), 0.0);
    EXPECT_EQ(text_to_int("42x", 10), 42);
    EXPECT_EQ(text_to_int("ff", 16), 255);
    EXPECT_EQ(text_to_int("", 10), 0);
    EXPECT_EQ(text_to_int("99999999999", 10), INT_MAX);  // same on every build
    EXPECT_EQ(double_to_text(0.5), "0.500000");
    EXPECT_EQ(int_to_text(-7), "-7");
}

// The shortest text that reads back bit for bit, also where three decimals
// would lose the value.
TEST(Conversions, ExactNumberTexts) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.5, "0.5"},
        {250.0, "250"},
        {-3.0, "-3"},
        {10.0 * static_cast<double>(0.123456f), "1.2345600128173828"},
        {0.0005 * static_cast<double>(0.123456f), "6.172800064086914e-05"},
        {5e-05, "5e-05"},
        {-0.0, "-0"},
        {DBL_MAX, "1.7976931348623157e+308"},
        {-DBL_MIN, "-2.2250738585072014e-308"},
        {HUGE_VAL, "inf"},
        {-HUGE_VAL, "-inf"},
    };
    for (const auto& c : cases) {
        const std::string text = double_to_exact_text(c.value);
        EXPECT_EQ(text, c.text);
        const double back = text_to_double(text);
        EXPECT_EQ(std::memcmp(&back, &c.value, sizeof back), 0) << text;
    }
    EXPECT_EQ(double_to_exact_text(std::nan("")), "nan");
    EXPECT_EQ(double_to_exact_text(-std::nan("")), "nan");
    EXPECT_TRUE(std::isnan(text_to_double(double_to_exact_text(std::nan("")))));
}

TEST(Conversions, SwapWordsBigEndian) {
    uint32_t w[2] = {0x11223344u, 0x000000FFu};
    swap_words_big_endian(w, 2);
    EXPECT_EQ(w[0], 0x44332211u);
    EXPECT_EQ(w[1], 0xFF000000u);
}

TEST(Conversions, CopyToBuffer) {
    char buf[5];
    std::memset(buf, 'x', sizeof buf);
    copy_to_buffer("abcdefg", buf, sizeof buf);
    EXPECT_STREQ(buf, "abcd");
    copy_to_buffer("", buf, sizeof buf);
    EXPECT_STREQ(buf, "");
    copy_to_buffer("ab", buf, sizeof buf);
    EXPECT_STREQ(buf, "ab");
}

TEST(Conversions, KeyTextIsCut) {
    EXPECT_EQ(to_key_text(std::string(700, 'k')).size(), 499u);
    EXPECT_EQ(to_key_text("Oscillator"), "Oscillator");
}

TEST(Conversions, FourCharacterCodes) {
    EXPECT_EQ(text_to_fourcc("KVdt"), int32_t(0x4B566474));
    EXPECT_EQ(text_to_fourcc("ABCD"), int32_t(0x41424344));
    EXPECT_EQ(text_to_fourcc("ab"), int32_t(0x61622020));
    EXPECT_EQ(text_to_fourcc(""), int32_t(0x20202020));
    EXPECT_EQ(text_to_fourcc("ABCDEF"), int32_t(0x41424344));
}

TEST(Conversions, ThreadSafeString) {
    MyThreadSafeString s;
    EXPECT_EQ(s.Get(), "");
    s.Set("hello");
    EXPECT_EQ(s.Get(), "hello");
}
