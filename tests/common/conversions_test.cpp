#include "common/conversions.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/fourcc.h"
#include "common/thread_safe_string.h"
#include "tests/support/comma_locale.h"

namespace conversions_test {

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

namespace {
const double kInf = HUGE_VAL;
const double kNan = std::nan("");

// What the C library's strtod reads in the "C" locale: the characters it
// takes and the number (a NaN row reads some NaN).
struct LeadingCase {
    std::string text;
    size_t read;
    double value;
};
const LeadingCase kLeadingCases[] = {
    {"0.5", 3, 0.5}, {"2.5V", 3, 2.5}, {"-3.25", 5, -3.25}, {"+7", 2, 7}, {" \t\n\v\f\r12", 8, 12},
    {"00012", 5, 12}, {"1,5", 1, 1}, {"5.", 2, 5}, {".5", 2, 0.5}, {"1.e2", 4, 100}, {"1e3", 3, 1000},
    {"1E-3", 4, 0.001}, {"1e+3x", 4, 1000}, {"1e", 1, 1}, {"1e+", 1, 1}, {"1e-x", 1, 1}, {"-0", 2, -0.0},
    {"0.123456", 8, 0.123456}, {"1.2345600128173828", 18, 1.2345600128173828}, {"5e-05", 5, 5e-05},
    {"0x1A", 4, 26}, {"0X1p3", 5, 8}, {"-0x.8", 5, -0.5}, {"0x1.8p1", 7, 3}, {"0x", 1, 0}, {"0xg", 1, 0},
    {"0x-1", 1, 0}, {"0x+1", 1, 0},
    {"inf", 3, kInf}, {"-Infinity", 9, -kInf}, {"infin", 3, kInf}, {"+INF", 4, kInf}, {"nan", 3, kNan},
    {"-nan", 4, kNan}, {"NAN(123)", 8, kNan}, {"nan(", 3, kNan},
    // Beyond the range of a double: an infinity or 0 of the number's sign.
    {"1e400", 5, kInf}, {"-1e400", 6, -kInf}, {"1.7976931348623159e308", 22, kInf}, {"1e-400", 6, 0},
    {"-1e-400", 7, -0.0}, {"100000e-330", 11, 0}, {"0.00001e320", 11, 1e315}, {"1e99999999999999999999", 22, kInf},
    {"1e-99999999999999999999", 23, 0}, {"0e99999", 7, 0}, {"0x1p99999", 9, kInf}, {"0x1p-99999", 10, 0},
    {"4e-324", 6, 4.9406564584124654e-324}, {"1e-310", 6, 1e-310},
    {std::string("1\0" "2", 3), 1, 1},
    // No number: nothing read, 0.
    {"", 0, 0}, {"   ", 0, 0}, {"abc", 0, 0}, {".", 0, 0}, {"-", 0, 0}, {"+-1", 0, 0}, {"--1", 0, 0},
    {"- 1", 0, 0}, {".e5", 0, 0}, {"e5", 0, 0}, {"in", 0, 0}, {"x1", 0, 0}, {std::string("\0" "1", 2), 0, 0},
    {",5", 0, 0},
};

void expect_leading_numbers(const char* when) {
    for (const LeadingCase& c : kLeadingCases) {
        double v = -99;
        EXPECT_EQ(read_leading_number(c.text, v), c.read) << when << ": \"" << c.text << '"';
        const double t = text_to_double(c.text);
        if (std::isnan(c.value)) {
            EXPECT_TRUE(std::isnan(v) && std::isnan(t)) << when << ": " << c.text;
        } else {
            EXPECT_EQ(v, c.value) << when << ": " << c.text;
            EXPECT_EQ(std::signbit(v), std::signbit(c.value)) << when << ": " << c.text;
            EXPECT_EQ(t, c.value) << when << ": " << c.text;
        }
    }
}
}  // namespace

// Every form strtod takes in the "C" locale, and only those, also where
// the process's locale writes a decimal comma.
TEST(Conversions, LeadingNumbersReadAsStrtodInTheCLocale) {
    for (const LeadingCase& c : kLeadingCases) {
        char* end = nullptr;
        const double v = std::strtod(c.text.c_str(), &end);
        EXPECT_EQ(static_cast<size_t>(end - c.text.c_str()), c.read) << "strtod: " << c.text;
        if (!std::isnan(c.value)) EXPECT_EQ(v, c.value) << "strtod: " << c.text;
    }
    expect_leading_numbers("C locale");
    for (const char* language : {"German", "French"}) {
        CommaLocale comma(language);
        ASSERT_FALSE(comma.name().empty()) << "no " << language << " locale can be set (tools/setup.sh makes them)";
        ASSERT_EQ(CommaLocale::decimal_point(), ",") << comma.name();
        expect_leading_numbers(comma.name().c_str());
    }
}

// "%.*f" as the C library writes it in the "C" locale, whatever the
// process's locale.
TEST(Conversions, FixedTextsWriteADecimalPoint) {
    const struct {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {0.5, 3, "0.500"},    {12.345, 2, "12.35"}, {250.0, 1, "250.0"}, {-3.0, 3, "-3.000"},
        {0.25, 1, "0.2"},     {0.35, 1, "0.3"},     {2.5, 0, "2"},       {-0.0, 3, "-0.000"},
        {0.123456, 6, "0.123456"}, {1e20, 6, "100000000000000000000.000000"}, {kInf, 6, "inf"},
        {-kInf, 3, "-inf"},   {kNan, 6, "nan"},     {1e-7, 6, "0.000000"},
    };
    for (const auto& c : cases) {
        char printed[512];
        std::snprintf(printed, sizeof printed, "%.*f", c.decimals, c.value);
        EXPECT_EQ(double_to_fixed_text(c.value, c.decimals), printed) << c.text;
        EXPECT_EQ(double_to_fixed_text(c.value, c.decimals), c.text);
    }
    EXPECT_EQ(double_to_fixed_text(-1.7976931348623157e308, 6).size(), 1 + 309 + 7u);
    CommaLocale comma;
    ASSERT_EQ(CommaLocale::decimal_point(), ",") << "no German locale can be set (tools/setup.sh makes it)";
    for (const auto& c : cases) EXPECT_EQ(double_to_fixed_text(c.value, c.decimals), c.text) << comma.name();
    EXPECT_EQ(double_to_text(0.5), "0.500000");
    EXPECT_EQ(double_to_exact_text(0.123456), "0.123456");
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

}  // namespace conversions_test
