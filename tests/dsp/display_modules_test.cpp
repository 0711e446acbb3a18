// Display engines: the LED's lamp and its refresh periods, the peak meter's
// decibel position and fall, the volt meter's mean and mean square, and the
// scope's trigger machine (capture, hold-off, free run, skipped captures,
// the input-state error).
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "document/cug.h"
#include "dsp_support.h"
#include "modules/dsp/ug_led.h"
#include "modules/dsp/ug_scope.h"
#include "modules/dsp/ug_volt_meter.h"

namespace display_modules_test {

using namespace bench;
using namespace dsp_test;

namespace {

constexpr int g = 16;
constexpr float kRate = 44100.0f;

// A module document that records nothing: the GUI updates of a unit are
// counted by the rig's application.
struct Document : CUG {
    Document() : CUG(nullptr) {}
};

template <class U>
struct MeterRig {
    MeterRig(Segments input, const std::vector<std::pair<int, std::string>>& texts = {}) : rig(g, kRate) {
        src = rig.root->add(new FunctionSource(std::move(input)), 4);
        unit = rig.root->add(new U(), 2);
        unit->set_document(&doc);
        ug_base::connect_plugs(src->out(), unit->get_plug(0));
        for (const auto& [pin, text] : texts) set_input(unit, pin, text);
        apply_defaults(unit);
        rig.open();
    }
    // Runs to sample t (a multiple of the block) and answers the display.
    float display_at(uint32_t t) {
        while (rig.master.master_clock() < t) rig.master.run_sub_blocks(g);
        return unit->display();
    }
    size_t updates() const { return rig.app.gui_updates.size(); }
    Rig rig;
    Document doc;
    FunctionSource* src;
    U* unit;
};

Segments sine(float amplitude, double hz, uint32_t until = 0xFFFFFFFFu) {
    Segments s{{0, ST_RUN, [amplitude, hz](uint32_t t) {
                    return amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * t / kRate));
                }}};
    if (until != 0xFFFFFFFFu) s.push_back({until, ST_ONE_OFF, [](uint32_t) { return 0.0f; }});
    return s;
}

}  // namespace

// One sample 0.01 V above the threshold lights the LED at once; it stays
// lit through the next refresh and goes dark at the second.
TEST(Led, OneSampleLightsItUntilTheSecondRefresh) {
    constexpr uint32_t kSpike = 8000;
    MeterRig<ug_led> t({{0, ST_RUN, [](uint32_t s) { return s == kSpike ? 0.3343f : 0.0f; }}});
    EXPECT_EQ(t.unit->period(), 7350);
    EXPECT_EQ(t.display_at(16), 0.0f) << "the first refresh at sample 0 shows the dark lamp";
    EXPECT_EQ(t.display_at(kSpike - kSpike % g), 0.0f);
    EXPECT_EQ(t.display_at(kSpike - kSpike % g + g), 100.0f) << "lit in the block of the spike";
    EXPECT_EQ(t.display_at(14700 + g), 100.0f) << "the refresh after the spike keeps it";
    EXPECT_EQ(t.display_at(22048), 100.0f);
    EXPECT_EQ(t.display_at(22050 + g), 0.0f) << "the second refresh darkens it";
}

// A sample exactly at the threshold does not light it; once the input
// stops the LED sleeps a period later and a new input wakes it.
TEST(Led, ThresholdIsExclusiveAndTheLampSleeps) {
    MeterRig<ug_led> t({{0, ST_RUN, [](uint32_t) { return 0.3333f; }},
                        {1000, ST_ONE_OFF, [](uint32_t) { return 0.0f; }},
                        {40000, ST_ONE_OFF, [](uint32_t) { return 0.5f; }}},
                       {{1, "3.333"}});
    EXPECT_EQ(t.display_at(30000), 0.0f);
    EXPECT_FALSE(t.unit->timer_running());
    EXPECT_FALSE(in_active_list(t.rig.master, t.unit)) << "asleep after its input stopped";
    EXPECT_EQ(t.display_at(40000 + g), 100.0f) << "a new value wakes it and lights it";
    EXPECT_TRUE(t.unit->timer_running());
}

// A 5 V sine shows 90 dB; after it stops the bar falls 20 a period down to
// -100 and the timer stops there.
TEST(PeakMeter, DecibelRiseAndFall) {
    constexpr uint32_t kStop = 44100;
    MeterRig<ug_peak_meter> t(sine(0.5f, 441.0, kStop));
    const int32_t p = t.unit->period();
    EXPECT_NEAR(t.display_at(3 * static_cast<uint32_t>(p) + g), 90.0f, 0.01f);
    // The refresh at the stop still sees the sine's last period; the next
    // one sees silence.
    const uint32_t first = (kStop / static_cast<uint32_t>(p) + 1) * static_cast<uint32_t>(p);
    std::vector<float> fall;
    for (int k = 0; k < 12; ++k) fall.push_back(t.display_at(first + static_cast<uint32_t>(k * p) + g));
    const float want[] = {70, 50, 30, 10, -10, -30, -50, -70, -90, -100, -100, -100};
    for (size_t k = 0; k < fall.size(); ++k) EXPECT_NEAR(fall[k], want[k], 0.01f) << "period " << k + 1;
    EXPECT_FALSE(t.unit->timer_running());
    const size_t updates = t.updates();
    t.display_at(first + 20u * static_cast<uint32_t>(p));
    EXPECT_EQ(t.updates(), updates) << "no refresh after the display settled";
}

TEST(PeakMeter, TargetTable) {
    struct Case {
        int16_t response;
        float maximum;
        float target;
    } cases[] = {
        {ug_led::RESPONSE_DECIBEL, 0.5f, 90.0f},     {ug_led::RESPONSE_DECIBEL, 1.0f, 96.77f},
        {ug_led::RESPONSE_DECIBEL, 0.0f, -100.0f},   {ug_led::RESPONSE_DECIBEL, -0.3f, -100.0f},
        {ug_led::RESPONSE_DECIBEL, 0.05f, 67.5f},    {ug_led::RESPONSE_LINEAR, 1.0f, 100.0f},
        {ug_led::RESPONSE_LINEAR, 0.25f, 25.0f},     {ug_led::RESPONSE_LINEAR, -0.5f, -50.0f},
        {ug_led::RESPONSE_DECIBEL, NAN, -100.0f},    {ug_led::RESPONSE_LINEAR, NAN, 0.0f},
    };
    for (const Case& c : cases) EXPECT_NEAR(peak_meter_target(c.response, c.maximum), c.target, 0.01f) << c.maximum;
}

// Only negative samples: the maximum is the least negative value (linear
// response shows it).
TEST(PeakMeter, NegativeSignalInLinearResponse) {
    MeterRig<ug_peak_meter> t({{0, ST_RUN, [](uint32_t s) { return s % 2 ? -0.3f : -0.1f; }}}, {{1, "1"}});
    EXPECT_NEAR(t.display_at(3 * 7350 + g), -10.0f, 1e-4f);
}

// 2 V DC settles at a mean of 0.2 and the meter sleeps; a 5 V sine in AC
// RMS mode gives a mean square of 0.125.
TEST(VoltMeter, MeanAndMeanSquare) {
    MeterRig<ug_volt_meter> dc({{0, ST_ONE_OFF, [](uint32_t) { return 0.2f; }}});
    EXPECT_EQ(dc.unit->refresh_period(), 22050) << "\"Update Rate\" 0 refreshes twice a second";
    EXPECT_NEAR(dc.display_at(5 * 22050), 0.2f, 1e-5f);
    EXPECT_FALSE(dc.unit->timer_running());
    EXPECT_FALSE(in_active_list(dc.rig.master, dc.unit));

    MeterRig<ug_volt_meter> ac(sine(0.5f, 1000.0), {{1, "1"}, {2, "5"}});
    EXPECT_EQ(ac.unit->refresh_period(), 8820);
    EXPECT_NEAR(ac.display_at(4 * 8820 + g), 0.125f, 0.003f);
    EXPECT_TRUE(ac.unit->timer_running()) << "a streaming input keeps the timer";
}

// A block longer than the mean's length makes the mean of that block
// (the leaky weight never turns negative).
TEST(VoltMeter, LongBlocksKeepTheMeanBounded) {
    Rig rig(1009, kRate);
    ASSERT_EQ(rig.master.sub_block_size(), 1009);
    auto* src = rig.root->add(new FunctionSource({{0, ST_RUN, [](uint32_t) { return 0.3f; }}}), 4);
    auto* unit = rig.root->add(new ug_volt_meter(), 2);
    ug_base::connect_plugs(src->out(), unit->get_plug(0));
    apply_defaults(unit);
    rig.open();
    for (int b = 0; b < 100; ++b) rig.master.run_sub_blocks(1009);
    EXPECT_NEAR(unit->average(), 0.3f, 1e-5f);
}

namespace {

// A source that streams its function but announces only one change at 0
// (a module that breaks the stream-state rule).
class LyingSource : public ug_base {
public:
    explicit LyingSource(std::function<float(uint32_t)> f) : f_(std::move(f)) {}
    ug_base* create() override { return new LyingSource(f_); }
    void declare_pins(InterfaceObjectArray& list) override {
        pin_list_add(list, InterfaceObject(nullptr, "Out", DR_OUT, DT_FSAMPLE, "0", "", 0, "", &out_));
    }
    void open() override {
        ug_base::open();
        set_block_routine(&LyingSource::render);
        get_plug(0)->set_pin_state(0, ST_ONE_OFF);
    }
    void render(int offset, int count) {
        for (int i = 0; i < count; ++i) out_[offset + i] = f_(own_clock() + static_cast<uint32_t>(i));
    }

private:
    std::function<float(uint32_t)> f_;
    float* out_ = nullptr;
};

struct ScopeRig {
    explicit ScopeRig(std::function<float(uint32_t)> a, bool lying = false) : rig(g, kRate) {
        ug_base* src = lying ? static_cast<ug_base*>(rig.root->add(new LyingSource(a), 4))
                             : static_cast<ug_base*>(rig.root->add(new FunctionSource({{0, ST_RUN, a}}), 4));
        auto* b = rig.root->add(new FunctionSource({{0, ST_RUN, [](uint32_t t) { return 0.001f * t; }}}), 4);
        scope = rig.root->add(new ug_scope(), 2);
        scope->set_document(&doc);
        scope->set_display(traces.data(), &error);
        ug_base::connect_plugs(src->get_plug(0), scope->get_plug(0));
        ug_base::connect_plugs(b->out(), scope->get_plug(1));
        rig.open();
    }
    // Runs to sample t; answers the clock of each capture completed
    // (its GUI update), rounded to the block.
    void run_to(uint32_t t) {
        while (rig.master.master_clock() < t) {
            const size_t before = rig.app.gui_updates.size();
            rig.master.run_sub_blocks(g);
            if (rig.app.gui_updates.size() > before) captures.push_back(rig.master.master_clock());
        }
    }
    Rig rig;
    Document doc;
    std::vector<float> traces = std::vector<float>(ug_scope::kBufferSize, -9.0f);
    std::atomic<uint8_t> error{0};
    ug_scope* scope;
    std::vector<uint32_t> captures;
};

float square(uint32_t t) { return (t % 1000) < 500 ? -0.2f : 0.3f + 0.0001f * static_cast<float>(t % 1000); }

}  // namespace

// The first capture starts at once; the next from the first positive
// sample after a non-positive one, with B captured alongside.
TEST(Scope, CapturesFromTheRisingSample) {
    ScopeRig t(square);
    t.run_to(120);
    ASSERT_EQ(t.captures.size(), 1u);
    EXPECT_EQ(t.traces[0], square(0));
    t.run_to(650);
    ASSERT_EQ(t.captures.size(), 2u);
    for (int k = 0; k < ug_scope::kTraceLength; ++k) {
        EXPECT_EQ(t.traces[static_cast<size_t>(k)], square(500u + static_cast<uint32_t>(k))) << k;
        EXPECT_FLOAT_EQ(t.traces[static_cast<size_t>(ug_scope::kTraceBOffset + k)], 0.001f * (500 + k)) << k;
    }
    EXPECT_EQ(t.traces[102], -9.0f) << "entries between the traces are not written";
    EXPECT_EQ(t.traces[103], -9.0f);
    // The hold-off waits for A to fall to 0 or below (at 1000), then for
    // the next rise at 1500.
    t.run_to(1700);
    ASSERT_EQ(t.captures.size(), 3u);
    EXPECT_EQ(t.traces[0], square(1500));
    EXPECT_EQ(t.error.load(), 0);
}

// No signal: after each capture it waits a third of a second (14700
// samples) and captures again.
TEST(Scope, FreeRunsOnSilence) {
    ScopeRig t([](uint32_t) { return 0.0f; });
    t.run_to(50000);
    ASSERT_GE(t.captures.size(), 3u);
    for (size_t k = 1; k < t.captures.size(); ++k) {
        const uint32_t gap = t.captures[k] - t.captures[k - 1];
        EXPECT_GE(gap, 14700u + 102u) << k;
        EXPECT_LE(gap, 14700u + 102u + 2u * g) << k;
    }
}

// While the document is pending a capture is counted but not copied.
TEST(Scope, SkipsCapturesWhileTheDocumentIsPending) {
    ScopeRig t(square);
    t.run_to(400);
    t.doc.SetPending(true);
    std::fill(t.traces.begin(), t.traces.end(), -9.0f);
    t.run_to(1700);
    EXPECT_EQ(t.traces[0], -9.0f);
    EXPECT_EQ(t.captures.size(), 1u) << "a skipped capture asks for no update";
    t.doc.SetPending(false);
    t.run_to(2700);
    EXPECT_EQ(t.traces[0], square(2500));
}

// A trigger inside a call while Signal A claims to be static sets the
// state-error flag.
TEST(Scope, InputStateError) {
    ScopeRig t([](uint32_t s) { return s < 405 ? -0.1f : 0.2f; }, true);
    t.run_to(640);
    EXPECT_EQ(t.error.load(), 1);
    EXPECT_EQ(t.traces[0], 0.2f);
}

}  // namespace display_modules_test
