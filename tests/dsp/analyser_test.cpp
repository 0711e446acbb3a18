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

namespace analyser_test {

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

namespace {

// The band levels of the spectrum m (m[0] to m[512] and one beyond) at
// 44100 Hz: 528 bands of 1/48 octave from 10 Hz, their edges in bins moved
// by half a bin, the band's share of m summed with linear interpolation,
// in dB after the scale 0.1025390625.
std::vector<double> band_levels(const std::vector<double>& m) {
    std::vector<double> out;
    const auto lerp = [&m](int x, double t) { return m[static_cast<size_t>(x)] * (1 - t) + m[static_cast<size_t>(x) + 1] * t; };
    for (int i = 0; i < 528; ++i) {
        const double p = i * 11.0 / 528.0;
        const double h = 11.0 / 528.0 / 2.0;
        const double a = 10.0 * std::exp2(p - h) / 44100.0 * 1024.0 + 0.5;
        const double b = std::min(10.0 * std::exp2(p + h) / 44100.0 * 1024.0 + 0.5, 512.0);
        double power = 0.0;
        if (a <= 512.0) {
            const int lo = static_cast<int>(a);
            const int hi = static_cast<int>(b);
            if (lo == hi) {
                const double c = (a + b) / 2.0;
                power = lerp(lo, c - std::floor(c)) * (b - a);
            } else {
                const double t = a - std::floor(a);
                power = lerp(lo, t) * (1 - t);
                for (int j = lo + 1; j < hi; ++j) power += (m[static_cast<size_t>(j)] + m[static_cast<size_t>(j) + 1]) / 2.0;
                const double u = b - std::floor(b);
                power += u * lerp(hi, u);
            }
        }
        out.push_back(10.0 * std::log10(std::max(power, 1e-11) * 0.1025390625));
    }
    return out;
}

}  // namespace

// A sine of amplitude A at the centre of bin k: the periodic Hann window
// leaves |X(k)| = 256 A and |X(k +- 1)| = 128 A of the 1024-point transform
// and nothing elsewhere, so the bands over bins k - 1 to k + 1 read the
// levels that spectrum gives, and every band clear of them lies at least
// 50 dB below the loudest (the float transform's own noise, summed over
// the wide bands at the top, comes to some 60 dB below). Bin 3 (129 Hz)
// lies in bands narrower than a bin, bin 100 (4307 Hz) in bands wider.
TEST(FreqAnalyser, BandLevelsOfASineInItsBands) {
    const struct {
        int bin;
        double amplitude;
    } cases[] = {{3, 1.0}, {20, 0.1}, {100, 0.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bin);
        const double hz = c.bin * 44100.0 / 1024.0;
        const double a = c.amplitude;
        AnalyserRig t([hz, a](uint32_t s) { return static_cast<float>(a * std::sin(2.0 * std::numbers::pi * hz * s / 44100.0)); });
        ASSERT_GE(t.run_to(8 * 1024), 3u);
        std::vector<double> m(514, 0.0);
        m[static_cast<size_t>(c.bin)] = 256.0 * a;
        m[static_cast<size_t>(c.bin) - 1] = m[static_cast<size_t>(c.bin) + 1] = 128.0 * a;
        const std::vector<double> want = band_levels(m);
        const double loudest = *std::max_element(want.begin(), want.end());
        EXPECT_NEAR(*std::max_element(t.bands.begin(), t.bands.end()), loudest, 0.01);
        int near = 0;
        for (size_t i = 0; i < want.size(); ++i) {
            if (want[i] > loudest - 40.0) {
                ++near;
                EXPECT_NEAR(t.bands[i], want[i], 0.01) << "band " << i;
            } else if (want[i] < -119.0) {
                EXPECT_LT(t.bands[i], loudest - 50.0) << "band " << i;
            }
        }
        EXPECT_GE(near, 1);
    }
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

}  // namespace analyser_test
