#include "tools/testhost/wave_probe.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

std::vector<float> wave(double hz, double amplitude, int rate, double seconds, bool saw) {
    std::vector<float> s(static_cast<size_t>(rate * seconds));
    double phase = 0.1;
    for (float& v : s) {
        v = static_cast<float>(saw ? amplitude * (2.0 * phase - 1.0) : amplitude * std::sin(6.283185307179586 * phase));
        phase += hz / rate;
        phase -= std::floor(phase);
    }
    return s;
}

}  // namespace

TEST(WaveProbe, LevelAndPitchOfOneNote) {
    struct Case {
        double hz, amplitude;
        bool saw;
        double rms;
    };
    const Case cases[] = {{441.0, 0.5, false, 0.5 / std::sqrt(2.0)},
                          {220.0, 0.3, true, 0.3 / std::sqrt(3.0)},
                          {1318.51, 0.1, false, 0.1 / std::sqrt(2.0)}};
    for (const auto& c : cases) {
        const std::vector<float> s = wave(c.hz, c.amplitude, 44100, 1.0, c.saw);
        const ProbeResult r = probe_samples(s, 44100, {0.25, 0.5});
        EXPECT_NEAR(r.pitch_hz, c.hz, c.hz * 0.002) << c.hz;
        EXPECT_NEAR(r.rms, c.rms, c.rms * 0.02) << c.hz;
    }
    const ProbeResult quiet = probe_samples(std::vector<float>(44100, 0.0f), 44100, {0.0, 1.0});
    EXPECT_EQ(quiet.rms, 0.0);
    EXPECT_EQ(quiet.pitch_hz, 0.0);
    const ProbeResult outside = probe_samples(std::vector<float>(100, 0.5f), 44100, {5.0, 1.0});
    EXPECT_EQ(outside.rms, 0.0);
}

TEST(WaveProbe, WindowList) {
    std::vector<ProbeWindow> w;
    std::string error;
    ASSERT_TRUE(parse_probe_list("0.1:0.2,1:0.5", w, error));
    ASSERT_EQ(w.size(), 2u);
    EXPECT_DOUBLE_EQ(w[1].start, 1.0);
    EXPECT_DOUBLE_EQ(w[1].length, 0.5);
    for (const char* bad : {"", "1", "1:", ":1", "1:0", "-1:1", "a:b"}) {
        std::vector<ProbeWindow> out;
        EXPECT_FALSE(parse_probe_list(bad, out, error)) << bad;
    }
}
