// Engines at different sample rates in one process share the table sets and
// keep their own pitch tables; each plays at its own correct pitch, also
// when both are built and run at the same time on different threads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <thread>

#include "osc_test_rig.h"

namespace two_engines_test {

using namespace bench;
using namespace dsp_test;

namespace {

// Frequency of a sine from its rising zero crossings (linear interpolation
// between the samples around each crossing).
double measured_frequency(const std::vector<float>& x, double rate) {
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (size_t i = 1; i < x.size(); ++i) {
        if (x[i - 1] <= 0.0f && x[i] > 0.0f) {
            const double t = static_cast<double>(i - 1) + x[i - 1] / static_cast<double>(x[i - 1] - x[i]);
            if (first < 0) first = t;
            last = t;
            ++crossings;
        }
    }
    return crossings > 1 ? (crossings - 1) * rate / (last - first) : 0.0;
}

struct Player {
    Player(float rate, TestApplication* app = nullptr) : r(rate, 16, app) {
        sine = r.add_osc();
        saw = r.add_osc();
        noise = r.add_osc();
        set_input(sine, ug_oscillator2::PN_WAVEFORM, "0");
        set_input(noise, ug_oscillator2::PN_WAVEFORM, "5");
        seed = noise->noise_state();
    }
    void play(int blocks) { out = r.run_all(blocks); }
    OscRig r;
    ug_oscillator2* sine;
    ug_oscillator2* saw;
    ug_oscillator2* noise;
    uint32_t seed;
    std::vector<std::vector<float>> out;
};

void expect_in_tune(Player& p, double rate) {
    SCOPED_TRACE("at " + std::to_string(rate) + " Hz");
    const std::vector<float> s(p.out[0].begin() + 64, p.out[0].end());
    EXPECT_NEAR(measured_frequency(s, rate), 440.0, 0.01);
    EXPECT_NEAR(p.sine->increment(), 440.0 * 4294967296.0 / rate, 20.0);
    EXPECT_NEAR(amplitude_at(std::vector<float>(p.out[1].begin() + 64, p.out[1].begin() + 64 + 8192), 440.0, rate),
                0.32, 0.01);
    // Each noise generator runs on its own, whatever the other engine does.
    uint32_t s0 = p.seed;
    for (float v : p.out[2]) {
        s0 = s0 * 1664525u + 1013904223u;
        const uint32_t bits = 0x3F800000u | (s0 & 0x7FFFFFu);
        float w;
        std::memcpy(&w, &bits, sizeof w);
        ASSERT_EQ(v, w - 1.5f);
    }
}

}  // namespace

TEST(TwoEngines, DifferentRatesAtTheSameTimeOnTwoThreads) {
    std::unique_ptr<Player> a, b;
    std::thread ta([&] {
        a = std::make_unique<Player>(44100.0f);
        a->r.open();
        a->play(2000);
    });
    std::thread tb([&] {
        b = std::make_unique<Player>(48000.0f);
        b->r.open();
        b->play(2000);
    });
    ta.join();
    tb.join();
    expect_in_tune(*a, 44100.0);
    expect_in_tune(*b, 48000.0);
    EXPECT_EQ(a->saw->table_set(), b->saw->table_set());
}

// One application serving both rates: one pitch table per rate, and an
// engine opened at another rate changes nothing under a running one.
TEST(TwoEngines, ASecondRateLeavesARunningEngineAlone) {
    TestApplication app;
    Player reference(44100.0f);
    reference.r.open();
    reference.play(400);

    Player a(44100.0f, &app);
    a.r.open();
    const auto first = a.r.run_all(200);
    const Uwavetable* table = a.saw->current_table();
    const float* samples = table->float_data();
    const std::vector<float> copy(samples, samples + kWavetableSize);

    Player b(48000.0f, &app);
    b.r.open();
    const auto second = a.r.run_all(200);
    b.play(1000);
    EXPECT_EQ(a.saw->current_table(), table);
    EXPECT_EQ(table->float_data(), samples);
    for (int j = 0; j < kWavetableSize; ++j) ASSERT_EQ(samples[j], copy[static_cast<size_t>(j)]);
    // The running engine plays on exactly as one that was alone.
    for (size_t w = 0; w < 2; ++w) {
        std::vector<float> all = first[w];
        all.insert(all.end(), second[w].begin(), second[w].end());
        ASSERT_EQ(all, reference.out[w]) << "oscillator " << w;
    }
    EXPECT_NE(app.tables.get_table(kOscPitchTableName, 44100, true), app.tables.get_table(kOscPitchTableName, 48000, true));
    expect_in_tune(b, 48000.0);
}

}  // namespace two_engines_test
