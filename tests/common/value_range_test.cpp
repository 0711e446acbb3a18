/*
 * Checks a function that holds a number between two bounds and one that turns a text into a
 * number. The range cases run straight from a table. The text cases sit in one helper, which runs
 * under the default locale and again under locales with a decimal comma, so a result that followed
 * the locale would fail. The label handed to the helper tells in a failure message which locale
 * was set.
 */
#include "common/value_range.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "tests/support/comma_locale.h"

namespace value_range_test {

TEST(ValueRange, HoldsToTheBoundsInEitherOrder) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A value that is not finite is replaced by the fallback, which is then held to the bounds
    // too: -inf with fallback 12 in 0..10 gives 10, and NaN with fallback 0 in 2..10 gives 2. A
    // NaN fallback gives 0. A NaN bound does not limit, so 7 with bounds NaN and 5 gives 5.
    const struct {
        double value, lo, hi, fallback, held;
    } cases[] = {
        {8500, 0, 10, 0, 10},   {-3, 0, 10, 0, 0},     {4.5, 0, 10, 0, 4.5},  {8500, 10, 0, 0, 10},
        {1e39, -5, 5, 0, 5},    {-1e39, -5, 5, 0, -5}, {inf, 0, 10, 3, 3},    {nan, 2, 10, 0, 2},
        {-inf, 0, 10, 12, 10},  {nan, 0, 10, nan, 0},  {7, nan, 5, 0, 5},     {-7, nan, nan, 0, -7},
    };
    for (const auto& c : cases) EXPECT_EQ(hold_to_range(c.value, c.lo, c.hi, c.fallback), c.held) << c.value;
}

namespace {
// Whole number texts as the stored values are read, with the forms the C
// library's strtod takes in the "C" locale (hexadecimal refused).
void expect_whole_numbers(const std::string& when) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* text;
        bool number;
        double value;
    } cases[] = {
        {"8500", true, 8500},  {"-3.250", true, -3.25}, {" 1e39 ", true, 1e39}, {"0.500", true, 0.5},
        {"abc", false, 0},     {"", false, 0},          {"12abc", false, 0},    {"0x10", false, 0},
        {"1,5", false, 0},     {"- 1", false, 0},       {"+5", true, 5},        {"\t2.5\r\n", true, 2.5},
        {"   ", false, 0},     {"5.", true, 5},         {".5", true, 0.5},      {"1e", false, 0},
        {"1e-3", true, 0.001}, {"1 2", false, 0},       {"0X1", false, 0},      {"-infinity", true, -inf},
        {"1e400", true, inf},  {"-1e-400", true, -0.0}, {"0.123456", true, 0.123456}, {"+-1", false, 0},
        {",5", false, 0},      {"0,500", false, 0},
    };
    for (const auto& c : cases) {
        // A marker that no case yields, so a refused text can be seen to leave the output
        // untouched.
        double v = -99;
        EXPECT_EQ(read_number_text(c.text, v), c.number) << when << ": \"" << c.text << '"';
        if (c.number) EXPECT_EQ(v, c.value) << when << ": " << c.text;
        if (!c.number) EXPECT_EQ(v, -99) << when << ": " << c.text;
    }
    double v = 0;
    EXPECT_TRUE(read_number_text("nan", v)) << when;
    EXPECT_TRUE(std::isnan(v)) << when;
    EXPECT_TRUE(read_number_text(" NAN(7) ", v)) << when;
    EXPECT_TRUE(read_number_text("inf", v)) << when;
    EXPECT_TRUE(std::isinf(v)) << when;
    // The explicit length keeps the zero byte, where a plain literal would end at "1" and be
    // accepted. The literal is split because "\02" would be one octal escape.
    EXPECT_FALSE(read_number_text(std::string("1\0" "2", 3), v)) << when << ": a zero byte inside";
}
}  // namespace

TEST(ValueRange, NumberTextsReadWhole) { expect_whole_numbers("C locale"); }

TEST(ValueRange, NumberTextsReadWholeWithADecimalComma) {
    for (const char* language : {"German", "French"}) {
        CommaLocale comma(language);
        // Stops here when no locale was set, since the table would then pass without a comma ever
        // being in force.
        ASSERT_FALSE(comma.name().empty()) << "no " << language << " locale can be set (tools/setup.sh makes them)";
        ASSERT_EQ(CommaLocale::decimal_point(), ",") << comma.name();
        expect_whole_numbers(comma.name());
    }
}

}  // namespace value_range_test
