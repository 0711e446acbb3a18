// Utility modules: case tables of the clipper, comparator and quantiser
// (with their inputs static and streaming), the peak follower's time
// constants, sample and hold on the edges of "Hold", the OS command's
// trigger crossings and launches, the 1 kHz tone's period.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "dsp_support.h"
#include "modules/dsp/ug_clipper.h"
#include "modules/dsp/ug_comparator.h"
#include "modules/dsp/ug_peak_det.h"
#include "modules/dsp/ug_quantiser.h"
#include "modules/dsp/ug_sample_hold.h"
#include "modules/dsp/ug_system_command.h"
#include "modules/dsp/ug_test_tone.h"
#include "platform/process_launcher.h"

namespace utility_modules_test {

using namespace bench;
using namespace dsp_test;

namespace {

constexpr int g = 16;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A unit with some inputs fed by constants (static or streaming) and the
// others at their defaults; answers its first output after `blocks`.
template <class U>
struct UnitRig {
    explicit UnitRig(float rate = 44100.0f) : rig(g, rate) { unit = rig.root->add(new U(), 2); }
    FunctionSource* feed(int pin, Segments s) {
        auto* src = rig.root->add(new FunctionSource(std::move(s)), 4);
        ug_base::connect_plugs(src->out(), unit->get_plug(pin));
        return src;
    }
    std::vector<float> run(int out_pin, int blocks) {
        if (!opened) {
            apply_defaults(unit);
            rig.open();
            opened = true;
        }
        return render(rig, unit->get_plug(out_pin), blocks);
    }
    Rig rig;
    U* unit;
    bool opened = false;
};

}  // namespace

TEST(Clipper, CaseTable) {
    struct Case {
        float in, hi, lo, out;
    } cases[] = {
        {0.7f, 0.5f, -0.2f, 0.5f},  {-0.4f, 0.5f, -0.2f, -0.2f}, {0.1f, 0.5f, -0.2f, 0.1f},
        {0.5f, 0.5f, -0.2f, 0.5f},  {0.3f, 0.1f, 0.2f, 0.1f},    {0.15f, 0.1f, 0.2f, 0.1f},
        {0.05f, 0.1f, 0.2f, 0.2f},  {kNaN, 0.5f, -0.2f, kNaN},
    };
    for (const Case& c : cases) {
        for (bool streams : {false, true}) {
            UnitRig<ug_clipper> t;
            t.feed(0, constant(c.in, streams));
            t.feed(1, constant(c.hi, false));
            t.feed(2, constant(c.lo, false));
            const float out = t.run(3, 3).back();
            if (std::isnan(c.out))
                EXPECT_TRUE(std::isnan(out));
            else
                EXPECT_EQ(out, c.out) << c.in << " in " << c.lo << ".." << c.hi << (streams ? " streaming" : "");
        }
    }
    // With the defaults (5 V, -2 V): 7 V gives 5 V.
    UnitRig<ug_clipper> d;
    d.feed(0, constant(0.7f, false));
    EXPECT_EQ(d.run(3, 2).back(), 0.5f);
    d.run(3, 4);
    EXPECT_FALSE(in_active_list(d.rig.master, d.unit)) << "static inputs: asleep";
}

TEST(Comparator, CaseTable) {
    struct Case {
        float a, b;
        const char *hi, *lo;
        float out;
    } cases[] = {
        {0.8f, 0.8f, "5", "-5", -0.5f}, {0.9f, 0.8f, "5", "-5", 0.5f}, {0.1f, 0.2f, "5", "-5", -0.5f},
        {0.3f, -0.3f, "10", "0", 1.0f}, {0.0f, 0.0f, "10", "2.5", 0.25f}, {kNaN, 0.0f, "5", "-5", -0.5f},
    };
    for (const Case& c : cases) {
        for (int streams = 0; streams < 4; ++streams) {
            UnitRig<ug_comparator> t;
            t.feed(0, constant(c.a, streams & 1));
            t.feed(1, constant(c.b, streams & 2));
            set_input(t.unit, 3, c.hi);
            set_input(t.unit, 4, c.lo);
            EXPECT_FLOAT_EQ(t.run(2, 3).back(), c.out) << c.a << " > " << c.b << " streams " << streams;
        }
    }
    UnitRig<ug_comparator> d;
    EXPECT_FLOAT_EQ(d.run(2, 2).back(), -0.5f) << "both inputs at their default 8 V: low";
}

TEST(Quantiser, CaseTable) {
    struct Case {
        float x, step, out;
    } cases[] = {
        {0.04f, 0.1f, 0.0f},   {0.06f, 0.1f, 0.1f},      {-0.06f, 0.1f, -0.1f}, {0.25f, 0.5f, 0.5f},
        {0.24f, 0.5f, 0.0f},   {0.3f, 0.0f, 0.3f},       {0.3f, -1.0f, 0.3f},   {0.3f, kNaN, 0.3f},
        {-0.3f, 0.25f, -0.25f},
    };
    for (const Case& c : cases) {
        for (int streams = 0; streams < 4; ++streams) {
            UnitRig<ug_quantiser> t;
            t.feed(0, constant(c.x, streams & 1));
            t.feed(1, constant(c.step, streams & 2));
            EXPECT_NEAR(t.run(2, 3).back(), c.out, 2e-7f) << c.x << " step " << c.step << " streams " << streams;
        }
    }
}

// A rate of 8 V is an 8 ms time constant: after 8 ms of a constant input
// the level has risen by 1 - 1/e; the fall with 7 V likewise in 7 ms.
TEST(PeakFollower, TimeConstants) {
    const float fs = 48000.0f;
    UnitRig<ug_peak_det> t(fs);
    t.feed(0, {{0, ST_RUN, [](uint32_t) { return 0.5f; }}, {9600, ST_RUN, [](uint32_t) { return 0.0f; }}});
    const auto out = t.run(3, 2000);
    EXPECT_NEAR(out[383], 0.5f * (1.0f - std::exp(-1.0f)), 2e-3f) << "8 ms after the start";
    EXPECT_NEAR(out[9600 + 335], 0.5f * std::exp(-1.0f), 2e-3f) << "7 ms after the stop";
    for (float v : out) ASSERT_FALSE(std::fpclassify(v) == FP_SUBNORMAL);
    EXPECT_LT(out.back(), 1e-20f) << "the level falls towards 0 and is flushed before it turns denormal";
    EXPECT_TRUE(in_active_list(t.rig.master, t.unit)) << "never sleeps";

    UnitRig<ug_peak_det> z(fs);
    EXPECT_NEAR(z.unit->coefficient(0.0f), std::exp(-100.0f / (0.001f * fs)), 1e-9f) << "a rate of 0 acts as 0.01 V";
    EXPECT_EQ(z.unit->coefficient(kNaN), z.unit->coefficient(0.0f));
    // A NaN input does not hold the level at NaN.
    UnitRig<ug_peak_det> n(fs);
    n.feed(0, {{0, ST_RUN, [](uint32_t s) { return s == 5 ? kNaN : 0.4f; }}});
    EXPECT_TRUE(std::isfinite(n.run(3, 20).back()));
}

// Streaming rates: the same curve as static ones of the same value.
TEST(PeakFollower, StreamingRatesMatchCachedOnes) {
    UnitRig<ug_peak_det> a, b;
    for (auto* r : {&a, &b}) r->feed(0, {{0, ST_RUN, [](uint32_t s) { return std::sin(0.01f * s) * 0.5f; }}});
    b.feed(1, constant(0.8f, true));
    b.feed(2, constant(0.7f, true));
    const auto x = a.run(3, 50), y = b.run(3, 50);
    for (size_t i = 0; i < x.size(); ++i) ASSERT_NEAR(x[i], y[i], 1e-6f) << i;
}

// One capture per rise of "Hold" above 0 after it was at or below 0; a
// "Hold" above 0 from the start captures nothing.
TEST(SampleAndHold, CapturesOnRisingEdges) {
    UnitRig<ug_sample_hold> t;
    t.feed(0, {{0, ST_RUN, [](uint32_t s) { return 0.001f * s; }}});
    t.feed(1, {{0, ST_RUN, [](uint32_t s) { return (s / 40) % 2 ? 0.5f : -0.5f; }}});
    const auto out = t.run(2, 12);
    for (size_t i = 0; i < out.size(); ++i) {
        const size_t edge = i < 40 ? 0 : (i - 40) / 80 * 80 + 40;
        ASSERT_FLOAT_EQ(out[i], i < 40 ? 0.0f : 0.001f * edge) << i;
    }
    UnitRig<ug_sample_hold> high;
    high.feed(0, constant(0.3f, true));
    for (float v : high.run(2, 8)) ASSERT_EQ(v, 0.0f) << "\"Hold\" at its default 8 V from the start";
}

TEST(TestTone, RepeatsEvery48SamplesAt48k) {
    UnitRig<ug_test_tone> t(48000.0f);
    const auto out = t.run(0, 30);
    EXPECT_FLOAT_EQ(out[0], 0.5f * std::sin(6283.1855f / 48000.0f));
    for (size_t i = 48; i < out.size(); ++i) ASSERT_NEAR(out[i], out[i - 48], 2e-5f) << i;
    float peak = 0.0f;
    for (float v : out) peak = std::max(peak, std::fabs(v));
    EXPECT_NEAR(peak, 0.5f, 1e-3f);
}

namespace {

struct LaunchRecorder : ProcessLauncher {
    bool Launch(const std::string& line, const std::string& folder) override {
        launches.push_back({line, folder});
        return true;
    }
    std::vector<std::pair<std::string, std::string>> launches;
};

struct InstallLauncher {
    explicit InstallLauncher(ProcessLauncher* l) { set_process_launcher(l); }
    ~InstallLauncher() { set_process_launcher(nullptr); }
};

}  // namespace

// A ramp up through 3.33 V runs the command once; it runs again only after
// the trigger fell below 1.67 V and rose again. The audio thread only asks;
// the launch happens on the GUI thread's refresh.
TEST(OsCommand, RunsOncePerRisingCrossing) {
    UnitRig<ug_system_command> t;
    // Up to 4 V, down to 2 V (between the levels), up again, down to 1 V,
    // up again: two runs.
    const std::vector<std::pair<uint32_t, float>> path = {
        {0, 0.0f}, {100, 0.4f}, {200, 0.2f}, {300, 0.4f}, {400, 0.1f}, {500, 0.4f}};
    t.feed(0, {{0, ST_RUN, [path](uint32_t s) {
                    for (size_t k = path.size(); k-- > 0;)
                        if (s >= path[k].first) return path[k].second;
                    return 0.0f;
                }}});
    t.run(0, 40);
    EXPECT_EQ(t.unit->runs_asked(), 2);
    EXPECT_FALSE(t.unit->command_allowed()) << "no document: nothing is approved";
    EXPECT_TRUE(t.rig.app.gui_tasks.empty());
}

TEST(OsCommand, QuotesTheProgramPath) {
    const auto files = [](const std::string& p) -> std::string {
        if (p == "C:\\Program Files\\Tool\\run.exe" || p == "C:\\Program.exe") return p;
        if (p == "tools\\mark.exe") return "D:\\Plugin\\tools\\mark.exe";
        return {};
    };
    const struct {
        const char* command;
        const char* line;
    } cases[] = {
        {"C:\\Program Files\\Tool\\run.exe -x a b", "\"C:\\Program Files\\Tool\\run.exe\" -x a b"},
        {"cmd /c echo x>>m.txt", "\"cmd\" /c echo x>>m.txt"},
        {"tools\\mark one", "\"D:\\Plugin\\tools\\mark.exe\" one"},
        {"  \"quoted path\" arg", "\"quoted path\" arg"},
        {"single", "\"single\""},
        {"", ""},
        {"   ", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(quote_program_path(c.command, files), c.line) << c.command;
}

}  // namespace utility_modules_test
