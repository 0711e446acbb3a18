#include "modules/dsp/denormal_flush.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace denormal_flush_test {

namespace {
float float_of(uint32_t bits) {
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}
uint32_t bits_of(float v) {
    uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}
// The flush as written everywhere else: two additions, every time.
float plain_flush(float v) { return (v + 1e-18f) - 1e-18f; }
}  // namespace

// The single-precision flush equals (v + 1e-18) - 1e-18 for every float:
// all of the binade where it stops computing it (2^-35 .. 2^-34) and the two
// below it, both signs, and a spread of others, infinities and NaN.
TEST(DenormalFlush, SameAsTheTwoAdditions) {
    const uint32_t from = bits_of(0x1p-37f), to = bits_of(0x1p-34f);
    for (uint32_t b = from; b < to; ++b) {
        for (uint32_t sign : {0u, 0x80000000u}) {
            const float v = float_of(b | sign);
            ASSERT_EQ(bits_of(flush_small(v)), bits_of(plain_flush(v))) << v;
        }
    }
    for (uint64_t b = 0; b <= 0xFFFFFFFFu; b += 9973) {
        const float v = float_of(static_cast<uint32_t>(b));
        if (std::isnan(v)) {
            ASSERT_TRUE(std::isnan(flush_small(v)));
        } else {
            ASSERT_EQ(bits_of(flush_small(v)), bits_of(plain_flush(v))) << v;
        }
    }
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(flush_small(inf), inf);
    EXPECT_EQ(flush_small(-inf), -inf);
    EXPECT_EQ(flush_small(1e-30f), 0.0f);
    EXPECT_EQ(flush_small(std::numeric_limits<float>::denorm_min()), 0.0f);
}

TEST(DenormalFlush, DoubleStatesBelow1e30BecomeZero) {
    EXPECT_EQ(flush_small(9.9e-31), 0.0);
    EXPECT_EQ(flush_small(-9.9e-31), 0.0);
    EXPECT_EQ(flush_small(1e-30), 1e-30);
    EXPECT_EQ(flush_small(-0.25), -0.25);
    EXPECT_EQ(static_cast<float>(flush_small(1e-40)), 0.0f);
}

}  // namespace denormal_flush_test
