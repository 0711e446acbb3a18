// The wave shaper documents: the curves of the default points and formula,
// hostile points texts kept inside the table, each program's own curve,
// and curves handed to a copying thread while the texts change.
#include "panels/wave_shaper.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/comma_locale.h"

namespace wave_shaper_test {

namespace {

std::vector<float> fill(Ctl_WaveShape& w, int32_t program = -1) {
    // Exactly the table's size on the heap, so that a write beyond it is
    // caught.
    std::vector<float> table(kWaveCurveSize, -7.0f);
    w.FillTable(table.data(), program);
    return table;
}

}  // namespace

TEST(WaveShaper, DefaultPointsCurve) {
    Ctl_WaveShape w;
    EXPECT_EQ(w.GetValueText(0), Ctl_WaveShape::kDefaultPoints);
    const auto t = fill(w);
    EXPECT_FLOAT_EQ(t[0], -0.5f);
    EXPECT_FLOAT_EQ(t[256], 0.0f);
    EXPECT_NEAR(t[511], 0.498f, 5e-4f);
    EXPECT_FLOAT_EQ(t[512], 0.5f);
    for (int k = 1; k < 512; ++k) ASSERT_GE(t[static_cast<size_t>(k)], t[static_cast<size_t>(k - 1)]) << k;
    EXPECT_EQ(w.points()[3], (wave_point{30, 70}));
}

TEST(WaveShaper, PointsTextRoundTrip) {
    Ctl_WaveShape::point_array p{};
    Ctl_WaveShape::ReadPoints(Ctl_WaveShape::kDefaultPoints, p);
    EXPECT_EQ(Ctl_WaveShape::PointsText(p), Ctl_WaveShape::kDefaultPoints);
    // A point at the top of the display is +5 V, at the bottom -5 V.
    Ctl_WaveShape::ReadPoints("(-5.0,5.0)(-4.0,-5.0)", p);
    EXPECT_EQ(p[0], (wave_point{0, 0}));
    EXPECT_EQ(p[1], (wave_point{10, 100}));
    EXPECT_EQ(p[2], (wave_point{20, 80})) << "points beyond the text keep theirs";
    // Every pixel reads back as itself from its text (3 * 0.1 - 5 is
    // written -4.7 and must not read as pixel 2).
    for (int32_t x = 0; x <= 100; ++x) {
        Ctl_WaveShape::point_array q{};
        for (size_t i = 1; i + 1 < q.size(); ++i) q[i] = {x, x};
        q.back() = {100, x};
        Ctl_WaveShape::point_array back{};
        Ctl_WaveShape::ReadPoints(Ctl_WaveShape::PointsText(q), back);
        EXPECT_EQ(back[5], (wave_point{x, x})) << x;
    }
}

// The points text keeps its decimal point where the process's locale
// writes a decimal comma.
TEST(WaveShaper, PointsTextRoundTripInACommaLocale) {
    for (const char* language : {"German", "French"}) {
        CommaLocale comma(language);
        ASSERT_EQ(CommaLocale::decimal_point(), ",") << "no " << language << " locale (tools/setup.sh makes it)";
        Ctl_WaveShape::point_array p{};
        Ctl_WaveShape::ReadPoints(Ctl_WaveShape::kDefaultPoints, p);
        EXPECT_EQ(Ctl_WaveShape::PointsText(p), Ctl_WaveShape::kDefaultPoints) << comma.name();
        Ctl_WaveShape::ReadPoints("(-5.0,5.0)(-4.5,-2.5)", p);
        EXPECT_EQ(p[0], (wave_point{0, 0})) << comma.name();
        EXPECT_EQ(p[1], (wave_point{5, 75})) << comma.name();
        Ctl_WaveShape w;
        EXPECT_EQ(w.GetValueText(0), Ctl_WaveShape::kDefaultPoints) << comma.name();
    }
}

// Points outside the display, out of order, not numbers or in a broken
// text: the points stay inside the display and the curve inside its table.
TEST(WaveShaper, HostilePointsStayInsideTheTable) {
    const char* texts[] = {
        "(-100,200)(1e30,-5)(nan,inf)(3,)(,)(9e999,1)(-9e999,-1)",
        "(5,5)(4,4)(3,3)(2,2)(1,1)(0,0)(-1,-1)(-2,-2)(-3,-3)(-4,-4)(-5,-5)",
        "(1,2,3)(4)(,,)())((((",
        ")5,5(",
        "(0.0,0.0)(0.0,0.0)(0.0,0.0)(0.0,0.0)(0.0,0.0)(0.0,0.0)(0.0,0.0)(0.0,0.0)(0.0,0.0)(0.0,0.0)(0.0,0.0)(7,7)",
    };
    for (const char* text : texts) {
        Ctl_WaveShape w;
        w.SetValueText(-1, text);
        const Ctl_WaveShape::point_array& p = w.points();
        EXPECT_EQ(p.front().x, 0) << text;
        EXPECT_EQ(p.back().x, 100) << text;
        for (size_t i = 0; i < p.size(); ++i) {
            EXPECT_GE(p[i].y, 0) << text;
            EXPECT_LE(p[i].y, 100) << text;
            if (i > 0) {
                EXPECT_GE(p[i].x, p[i - 1].x) << text;
            }
        }
        const auto t = fill(w);
        for (float v : t) {
            ASSERT_TRUE(std::isfinite(v)) << text;
            ASSERT_GE(v, -1.6f) << text;
            ASSERT_LE(v, 1.6f) << text;
        }
    }
}

// The formula renders the curve: entry 512 (5 V in) is 5 sin(5 / pi) x 0.1.
TEST(WaveShaper2, DefaultFormulaCurve) {
    Ctl_WaveShape2 w;
    EXPECT_EQ(w.GetValueText(0), Ctl_WaveShape2::kDefaultFormula);
    EXPECT_EQ(w.GetValueText(127), Ctl_WaveShape2::kDefaultFormula) << "every program";
    const auto t = fill(w);
    EXPECT_NEAR(t[512], 0.49989f, 1e-5f);
    EXPECT_NEAR(t[256], 0.0f, 1e-7f);
    EXPECT_NEAR(t[0], -0.49989f, 1e-5f);
    EXPECT_NEAR(w.Evaluate("x*x", 3.0), 9.0, 1e-12);
    // A formula with an error gives what the evaluator leaves, everywhere.
    w.SetValueText(-1, "2 + foo(x)");
    const auto e = fill(w);
    for (int k = 0; k <= 512; ++k) ASSERT_FLOAT_EQ(e[static_cast<size_t>(k)], 0.2f) << k;
    // Formulas are cut to 199 characters.
    const std::string long_formula = "1" + std::string(300, ' ') + "+1";
    EXPECT_EQ(w.Evaluate(long_formula, 0.0), 1.0);
}

// FillTable renders the program it is given, not the current one; the
// same program twice in a row leaves the table alone.
TEST(WaveShaper, EachProgramItsOwnCurve) {
    Ctl_WaveShape w;
    w.SetValueText(3, "(-5.0,5.0)(-4.0,5.0)(-3.0,5.0)(-2.0,5.0)(-1.0,5.0)(0.0,5.0)(1.0,5.0)(2.0,5.0)(3.0,5.0)(4.0,5.0)"
                      "(5.0,5.0)");
    std::vector<float> table(kWaveCurveSize, -7.0f);
    w.FillTable(table.data(), 3);
    EXPECT_FLOAT_EQ(table[100], 0.5f) << "program 3's flat curve at +5 V";
    table.assign(kWaveCurveSize, -7.0f);
    w.FillTable(table.data(), 3);
    EXPECT_EQ(table[100], -7.0f) << "the same curve again: nothing written";
    w.FillTable(table.data(), 0);
    EXPECT_FLOAT_EQ(table[0], -0.5f);
    EXPECT_EQ(w.curves().curve(5), w.curves().curve(0)) << "programs with one text share one curve";
}

// A thread copies curves the whole time while the texts change: it always
// sees a whole curve, and curves are freed only when no copy holds them.
TEST(WaveShaper, CurvesChangeWhileTheAudioThreadCopies) {
    auto w = std::make_unique<Ctl_WaveShape>();
    // Every text below, and these first ones, make flat curves.
    std::string flat;
    for (int k = 0; k < 11; ++k) flat += "(0,1.0)";
    for (int32_t p = 0; p < 4; ++p) w->SetValueText(p, flat);
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::thread audio([&] {
        std::vector<float> table(kWaveCurveSize);
        uint64_t last = 0;
        while (!done) {
            for (int32_t p = 0; p < 4; ++p) {
                w->curves().copy(p, table.data(), &last);
                for (int k = 1; k < 512; ++k)
                    if (table[static_cast<size_t>(k)] != table[0]) ++torn;
            }
        }
    });
    for (int i = 0; i < 2000; ++i) {
        char point[32];
        std::snprintf(point, sizeof point, "(0,%.1f)", (i % 100) * 0.1 - 5.0);
        std::string text;
        for (int k = 0; k < 11; ++k) text += point;
        w->SetValueText(i % 4, text);
    }
    done = true;
    audio.join();
    EXPECT_EQ(torn.load(), 0);
    // With no copy running, a change frees every curve no program holds:
    // programs 0 to 3 and the default text of the others.
    w->SetValueText(0, "(0,1.0)");
    EXPECT_LE(w->curves().curve_count(), 5u);
}

}  // namespace wave_shaper_test
