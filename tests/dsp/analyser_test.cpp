// The frequency analyser: its transforms against a plain DFT, a sine at a
// bin centre, the silence floors, waiting for the GUI, and the frequency
// labels of its document.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

#include "document/cug.h"
#include "dsp_support.h"
#include "modules/dsp/real_fft.h"
#include "modules/dsp/ug_freq_anal.h"
#include "panels/analyser_documents.h"

using namespace bench;
using namespace dsp_test;

namespace {

std::vector<std::complex<double>> dft(const std::vector<std::complex<double>>& x, int sign) {
    const size_t n = x.size();
    std::vector<std::complex<double>> out(n);
    for (size_t k = 0; k < n; ++k)
        for (size_t j = 0; j < n; ++j)
            out[k] += x[j] * std::polar(1.0, sign * 2.0 * std::numbers::pi * static_cast<double>(j * k) / static_cast<double>(n));
    return out;
}

}  // namespace

TEST(Fft, ComplexAndRealTransformsMatchTheDft) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (size_t n : {4u, 16u, 256u}) {
        std::vector<float> data(2 * n);
        std::vector<std::complex<double>> x(n);
        for (size_t i = 0; i < n; ++i) {
            data[2 * i] = u(rng);
            data[2 * i + 1] = u(rng);
            x[i] = {data[2 * i], data[2 * i + 1]};
        }
        for (int sign : {1, -1}) {
            std::vector<float> d = data;
            complex_fft(d.data(), n, sign);
            const auto want = dft(x, sign);
            for (size_t k = 0; k < n; ++k) {
                ASSERT_NEAR(d[2 * k], want[k].real(), 1e-3 * std::sqrt(n)) << n << " " << k;
                ASSERT_NEAR(d[2 * k + 1], want[k].imag(), 1e-3 * std::sqrt(n)) << n << " " << k;
            }
        }
    }
    for (size_t n : {8u, 64u, 1024u}) {
        std::vector<float> r(n);
        std::vector<std::complex<double>> x(n);
        for (size_t i = 0; i < n; ++i) x[i] = r[i] = u(rng);
        real_fft(r.data(), n);
        const auto want = dft(x, 1);
        const double tol = 2e-3 * std::sqrt(n);
        EXPECT_NEAR(r[0], want[0].real(), tol);
        EXPECT_NEAR(r[1], want[n / 2].real(), tol);
        for (size_t k = 1; k < n / 2; ++k) {
            ASSERT_NEAR(r[2 * k], want[k].real(), tol) << n << " " << k;
            ASSERT_NEAR(r[2 * k + 1], want[k].imag(), tol) << n << " " << k;
        }
    }
}

namespace {

struct AnalyserRig {
    explicit AnalyserRig(std::function<float(uint32_t)> f) : rig(64) {
        src = rig.root->add(new FunctionSource({{0, ST_RUN, std::move(f)}}), 4);
        unit = rig.root->add(new ug_freq_anal(), 2);
        unit->set_document(&doc);
        unit->set_buffers(spectrum.data(), bands.data());
        ug_base::connect_plugs(src->out(), unit->get_plug(0));
        apply_defaults(unit);
        rig.open();
    }
    // Runs to sample t; answers the analyses made (GUI updates).
    size_t run_to(uint32_t t) {
        while (rig.master.master_clock() < t) rig.master.run_sub_blocks(64);
        return rig.app.gui_updates.size();
    }
    Rig rig;
    Ctl_FreqAn doc;
    std::vector<float> spectrum = std::vector<float>(512, -100.0f);
    std::vector<float> bands = std::vector<float>(528, -100.0f);
    FunctionSource* src;
    ug_freq_anal* unit;
};

}  // namespace

// A full-scale sine at the centre of bin 100 peaks at that bin, and its
// level settles over a few analyses (the 3:1 smoothing).
TEST(FreqAnalyser, BinCentredSinePeaksAtItsBin) {
    const double hz = 100.0 * 44100.0 / 1024.0;
    AnalyserRig t([hz](uint32_t s) { return static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * s / 44100.0)); });
    EXPECT_GE(t.run_to(40 * 1024), 10u);
    const auto peak = std::max_element(t.spectrum.begin(), t.spectrum.end());
    EXPECT_EQ(peak - t.spectrum.begin(), 100);
    const float settled = *peak;
    t.run_to(80 * 1024);
    EXPECT_NEAR(t.spectrum[100], settled, 0.05f);
    // Its band: the one whose centre lies nearest 4307 Hz.
    const auto band = std::max_element(t.bands.begin(), t.bands.end()) - t.bands.begin();
    const double centre = 10.0 * std::exp2(band * 11.0 / 528.0);
    EXPECT_NEAR(centre, hz, hz * 0.02);
}

// Silence: every band at 10 log10(1e-11 x 0.1025390625), the spectrum
// moving towards 10 log10(1e-11 x 0.0083984...) from its -100.
TEST(FreqAnalyser, SilenceFloors) {
    AnalyserRig t([](uint32_t) { return 0.0f; });
    t.run_to(60 * 1024);
    for (float b : t.bands) ASSERT_NEAR(b, -119.89f, 0.005f);
    const float floor = 10.0f * std::log10(1e-11f * 0.00839843787252903f);
    EXPECT_NEAR(floor, -130.76f, 0.005f);
    for (float v : t.spectrum) {
        ASSERT_LT(v, -130.0f);
        ASSERT_GE(v, floor - 1e-3f);
    }
}

// While the document is pending (not yet drawn) no new gathering starts.
TEST(FreqAnalyser, WaitsForTheDocument) {
    AnalyserRig t([](uint32_t s) { return 0.1f * static_cast<float>(s % 7); });
    const size_t first = t.run_to(3 * 1024);
    t.doc.SetPending(true);
    const size_t held = t.run_to(20 * 1024);
    EXPECT_LE(held, first + 1) << "at most the gathering already under way completes";
    t.doc.SetPending(false);
    EXPECT_GT(t.run_to(40 * 1024), held + 5);
}

TEST(FreqAnalyser, FrequencyLabels) {
    const struct {
        double hz;
        const char* text;
    } cases[] = {{900, "900"}, {1000, "1k"}, {1500, "1.5k"}, {20000, "20k"}, {19000, "19k"}, {10, "10"}, {999.4, "999"},
                 {2250, "2.2k"}};
    for (const auto& c : cases) EXPECT_EQ(Ctl_FreqAn::FormatFrequency(c.hz), c.text) << c.hz;
    Ctl_FreqAn doc;
    EXPECT_EQ(doc.levels()[0], -100.0f);
    EXPECT_EQ(doc.bands()[527], -100.0f);
}
