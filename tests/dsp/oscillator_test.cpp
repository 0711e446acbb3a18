#include "modules/dsp/ug_oscillator2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "modules/dsp/osc_phase.h"
#include "modules/dsp/ug_math_base.h"
#include "osc_test_rig.h"

namespace oscillator_test {

using namespace bench;
using namespace dsp_test;

namespace {

constexpr float kRate = 44100.0f;
// Blocks of 16 until the fades from the richest table at the opening are
// over (they end at sample 51).
constexpr int kSettled = 4;
const osc_wavetables& tables() { return shared_osc_wavetables(); }

std::vector<float> tail(const std::vector<float>& x, size_t skip) { return {x.begin() + static_cast<std::ptrdiff_t>(skip), x.end()}; }

}  // namespace

// A phase offset is the low 32 bits of the float's whole part, for every
// exponent and both signs (a whole cycle or more wraps; from 2^56 on the
// low bits are all 0); NaN and infinities give 0. The 32-bit build's way
// through 32-bit integers gives the same as the 64-bit conversion.
TEST(Oscillator, PhaseOffsetsAreTheLow32BitsOfTheWholePart) {
    const auto want = [](float v) -> uint32_t {
        if (!(std::fabs(v) < 9223372036854775808.0f)) return 0;
        return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(v)));
    };
    for (uint32_t e = 0; e < 255; ++e)
        for (uint32_t m : {0u, 1u, 0x2A5A5Au, 0x400000u, 0x7FFFFFu})
            for (uint32_t sign : {0u, 0x80000000u}) {
                uint32_t bits = sign | e << 23 | m;
                float v;
                std::memcpy(&v, &bits, sizeof v);
                ASSERT_EQ(phase_wrap_32(v), want(v)) << v;
                ASSERT_EQ(phase_wrap_64(v), want(v)) << v;
                ASSERT_EQ(phase_wrap(v), want(v)) << v;
            }
    const struct {
        float v;
        uint32_t offset;
    } cases[] = {{2147483648.0f, 0x80000000u},          {-2147483648.0f, 0x80000000u},
                 {4294967296.0f * 1.5f, 0x80000000u},   {-0.75f * 4294967296.0f, 0x40000000u},
                 {-1.5f, 0xFFFFFFFFu},                  {std::numeric_limits<float>::quiet_NaN(), 0u},
                 {std::numeric_limits<float>::infinity(), 0u}, {-std::numeric_limits<float>::infinity(), 0u}};
    for (const auto& c : cases) {
        EXPECT_EQ(phase_wrap_32(c.v), c.offset) << c.v;
        EXPECT_EQ(phase_wrap_64(c.v), c.offset) << c.v;
    }
}

// Defaults: a band-limited rising saw at 440 Hz, about +-5 V, read from the
// table whose top harmonic (36) stays two semitones below Nyquist.
TEST(Oscillator, DefaultSawAt440Hz) {
    OscRig r;
    ug_oscillator2* osc = r.add_osc();
    r.open();
    const std::vector<float> x = tail(r.run(4 + 16384 / 16), 64);
    ASSERT_EQ(osc->current_table(), tables().smoothed_saw[6].get());
    EXPECT_EQ(osc->table_crossfade_left(), 0);

    const auto [lo, hi] = std::minmax_element(x.begin(), x.end());
    EXPECT_NEAR(*hi, 0.5, 0.05);
    EXPECT_NEAR(*lo, -0.5, 0.05);
    int rising = 0;
    for (size_t i = 1; i < x.size(); ++i) rising += x[i] > x[i - 1] ? 1 : 0;
    EXPECT_GT(rising, static_cast<int>(x.size() * 85 / 100));

    const std::vector<float> s(x.begin(), x.begin() + 16384);
    for (int k = 1; k <= 36; ++k) {
        const double taper = 0.54 + 0.46 * std::cos((k - 1) * 3.1415927 / 36);
        EXPECT_NEAR(amplitude_at(s, 440.0 * k, kRate), 0.32 / k * taper, 0.01 * 0.32 / k * taper + 1e-5) << k;
    }
    // Nothing above the table's top, and no alias anywhere: what remains is
    // the images linear interpolation of a 512-point table leaves, about
    // (h / 512)^2 of each harmonic h, below 2e-5 here.
    constexpr double kFloor = 1e-4;
    for (int k = 37; k <= 50; ++k) EXPECT_LT(amplitude_at(s, 440.0 * k, kRate), kFloor) << k;
    const std::vector<double> bins = amplitude_bins(s);
    const double bin_hz = kRate / 16384.0;
    double worst = 0.0, worst_hz = 0.0;
    for (size_t b = 8; b < bins.size(); ++b) {
        const double f = static_cast<double>(b) * bin_hz;
        const double k = std::round(f / 440.0);
        if (k >= 1 && k <= 36 && std::fabs(f - 440.0 * k) <= 8 * bin_hz) continue;
        if (bins[b] > worst) {
            worst = bins[b];
            worst_hz = f;
        }
    }
    EXPECT_LT(worst, kFloor) << "at " << worst_hz << " Hz";
}

// Ramp is the negated saw; triangle and sine swing about +-5 V.
TEST(Oscillator, RampTriangleAndSine) {
    OscRig r;
    ug_oscillator2* saw = r.add_osc();
    ug_oscillator2* ramp = r.add_osc();
    ug_oscillator2* tri = r.add_osc();
    ug_oscillator2* sine = r.add_osc();
    set_input(ramp, ug_oscillator2::PN_WAVEFORM, "2");
    set_input(tri, ug_oscillator2::PN_WAVEFORM, "3");
    set_input(sine, ug_oscillator2::PN_WAVEFORM, "0");
    r.open();
    const auto out = r.run_all(4 + 8192 / 16);
    for (size_t i = 0; i < out[0].size(); ++i) ASSERT_EQ(out[1][i], -out[0][i]) << i;
    const std::vector<float> t = tail(out[2], 64), s = tail(out[3], 64);
    EXPECT_NEAR(*std::max_element(t.begin(), t.end()), 0.5, 0.02);
    EXPECT_NEAR(*std::min_element(t.begin(), t.end()), -0.5, 0.02);
    EXPECT_NEAR(*std::max_element(s.begin(), s.end()), 0.5, 1e-4);
    EXPECT_NEAR(amplitude_at({s.begin(), s.begin() + 8192}, 440.0, kRate), 0.5, 1e-3);
    EXPECT_EQ(saw->table_set(), &tables().smoothed_saw);
    EXPECT_EQ(tri->table_set(), &tables().triangle);
    EXPECT_EQ(sine->current_table(), tables().sine.front().get());
}

// Pulse Width 0 V is a 50 % pulse; +10 V and -10 V are clamped to 0.5 % and
// 99.5 % of a cycle. A streaming width gives the same samples.
TEST(Oscillator, PulseDuty) {
    struct Case {
        const char* volts;
        float w;
        double duty;
    } cases[] = {{"0", 0.0f, 0.5}, {"10", 0.99f, 0.005}, {"-10", -0.99f, 0.995}, {"5", 0.5f, 0.25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("Pulse Width ") + c.volts + " V");
        OscRig r;
        ug_oscillator2* osc = r.add_osc();
        ug_oscillator2* streamed = r.add_osc();
        for (ug_oscillator2* o : {osc, streamed}) {
            set_input(o, ug_oscillator2::PN_WAVEFORM, "4");
            set_input(o, ug_oscillator2::PN_PITCH, "0");  // 13.75 Hz: period 3207.3 samples
        }
        set_input(osc, ug_oscillator2::PN_PULSE_WIDTH, c.volts);
        r.wire(r.add_source(constant_source(static_cast<float>(std::strtod(c.volts, nullptr) * 0.1f), true)), streamed,
               ug_oscillator2::PN_PULSE_WIDTH);
        r.open();
        const auto out = r.run_all(4 + 4 * 3208 / 16);
        EXPECT_EQ(osc->pulse_offset(), static_cast<uint32_t>((1.0f - c.w) * 2147483648.0f));
        for (size_t i = 0; i < out[0].size(); ++i) ASSERT_EQ(out[0][i], out[1][i]) << i;
        const std::vector<float> x(out[0].begin() + 64, out[0].begin() + 64 + 4 * 3207);
        const float high = static_cast<float>(1.0 - c.duty), low = static_cast<float>(-c.duty);
        int above = 0;
        for (float v : x) above += v > 0.5f * (high + low) ? 1 : 0;
        EXPECT_NEAR(static_cast<double>(above) / x.size(), c.duty, 0.001);
        double mean = 0.0;
        for (float v : x) mean += v;
        EXPECT_NEAR(mean / x.size(), 0.0, 2e-3);
    }
}

// Phase Mod +5 V with PM Depth 10 V shifts the phase by half a cycle (an
// offset of 2^31, kept as its low 32 bits); a streaming Phase Mod of the
// same value gives the same samples; a whole cycle wraps to no shift.
TEST(Oscillator, PhaseModulationHalfCycle) {
    OscRig r;
    ug_oscillator2* plain = r.add_osc();
    ug_oscillator2* half = r.add_osc();
    ug_oscillator2* streamed = r.add_osc();
    ug_oscillator2* whole = r.add_osc();
    for (ug_oscillator2* o : r.oscs) set_input(o, ug_oscillator2::PN_WAVEFORM, "0");
    set_input(half, ug_oscillator2::PN_PHASE_MOD, "5");
    set_input(half, ug_oscillator2::PN_PM_DEPTH, "10");
    r.wire(r.add_source(constant_source(0.5f, true)), streamed, ug_oscillator2::PN_PHASE_MOD);
    r.wire(r.add_source(constant_source(1.0f, true)), streamed, ug_oscillator2::PN_PM_DEPTH);
    set_input(whole, ug_oscillator2::PN_PHASE_MOD, "10");
    set_input(whole, ug_oscillator2::PN_PM_DEPTH, "10");
    r.open();
    const auto out = r.run_all(40);
    EXPECT_EQ(half->phase_mod_offset(), INT32_MIN);
    EXPECT_EQ(streamed->phase_mod_offset(), INT32_MIN);
    EXPECT_EQ(whole->phase_mod_offset(), 0);
    EXPECT_EQ(half->phase() - plain->phase(), 0x80000000u);
    for (size_t i = 0; i < out[0].size(); ++i) {
        ASSERT_NEAR(out[1][i], -out[0][i], 2e-6) << i;
        ASSERT_EQ(out[2][i], out[1][i]) << i;
        ASSERT_EQ(out[3][i], out[0][i]) << i;
    }
}

// A streaming Phase Mod is applied one sample after it is read: each sample
// is read at the unmodulated phase minus the previous sample's offset.
TEST(Oscillator, StreamingPhaseModulation) {
    OscRig r;
    ug_oscillator2* osc = r.add_osc();
    auto pm = [](uint32_t t) { return 0.3f * std::sin(0.05f * static_cast<float>(t)); };
    r.wire(r.add_source(new FunctionSource({{0, ST_RUN, pm}})), osc, ug_oscillator2::PN_PHASE_MOD);
    set_input(osc, ug_oscillator2::PN_WAVEFORM, "0");
    set_input(osc, ug_oscillator2::PN_PM_DEPTH, "7");
    r.open();
    r.run(kSettled);
    uint32_t phase = osc->phase();
    int32_t offset = osc->phase_mod_offset();
    const uint32_t inc = osc->increment();
    const Uwavetable* t = osc->current_table();
    const std::vector<float> x = r.run(4);
    const float depth = static_cast<float>(7.0 * 0.1f);
    for (size_t i = 0; i < x.size(); ++i) {
        ASSERT_EQ(x[i], table_at(t, phase)) << i;
        const int32_t o = phase_mod_offset(pm(64 + static_cast<uint32_t>(i)), depth);
        phase += inc + static_cast<uint32_t>(offset) - static_cast<uint32_t>(o);
        offset = o;
    }
    EXPECT_EQ(osc->phase(), phase);
}

namespace {

// Expected samples around one sync at sample j of a saw at a static pitch,
// from the phase p0 at sample `from`.
std::vector<float> expected_sync(const Uwavetable* t, uint32_t p0, uint32_t inc, uint32_t from, uint32_t j,
                                 uint32_t restart, bool xfade, size_t n) {
    std::vector<float> want;
    for (uint32_t s = from; s < from + n; ++s) {
        const uint32_t before = p0 + (s - from) * inc;
        if (s < j) {
            want.push_back(table_at(t, before));
            continue;
        }
        const uint32_t after = restart + (s - j) * inc;
        const float a = table_at(t, after);
        if (xfade && s < j + 4) {
            const float x = static_cast<float>(4 - (s - j)) * 0.2f;
            want.push_back((1.0f - x) * a + x * table_at(t, before));
        } else {
            want.push_back(a);
        }
    }
    return want;
}

}  // namespace

// A Sync input crossing from -1 V to +1 V between two samples restarts the
// cycle half a sample before the second one; with Sync X-Fade on the next
// four samples fade from the old waveform (weights 0.8, 0.6, 0.4, 0.2),
// also when the fade is split over two sub-blocks or the crossing is the
// first sample of a sub-block.
TEST(Oscillator, SyncAtTheSubSampleCrossing) {
    for (uint32_t j : {70u, 78u, 80u}) {
        for (bool xfade : {true, false}) {
            SCOPED_TRACE("crossing at " + std::to_string(j) + (xfade ? " with" : " without") + " fade");
            OscRig r;
            ug_oscillator2* osc = r.add_osc();
            r.wire(r.add_source(new FunctionSource({{0, ST_RUN, [j](uint32_t t) { return t < j ? -0.1f : 0.1f; }}})),
                   osc, ug_oscillator2::PN_SYNC);
            set_input(osc, ug_oscillator2::PN_SYNC_XFADE, xfade ? "1" : "0");
            r.open();
            r.run(kSettled);
            ASSERT_EQ(osc->table_crossfade_left(), 0);
            const uint32_t p0 = osc->phase(), inc = osc->increment();
            const std::vector<float> x = r.run(3);  // 64..111
            const uint32_t restart = inc / 2;        // trunc(0.5 x inc)
            const std::vector<float> want = expected_sync(osc->current_table(), p0, inc, 64, j, restart, xfade, x.size());
            for (size_t i = 0; i < x.size(); ++i) ASSERT_NEAR(x[i], want[i], 1e-7) << "sample " << 64 + i;
            EXPECT_EQ(osc->sync_jump(), p0 + (j - 64) * inc - restart);
            EXPECT_EQ(osc->phase(), restart + (112 - j) * inc);
            EXPECT_FALSE(osc->sync_low());
            EXPECT_EQ(osc->last_sync_sample(), 0.1f);
        }
    }
}

// A static Sync step from 0 V to 5 V restarts the phase at the step; a step
// from 5 V back to 0 V does not.
TEST(Oscillator, StaticSyncStep) {
    for (bool xfade : {true, false}) {
        OscRig r;
        ug_oscillator2* osc = r.add_osc();
        r.wire(r.add_source(new FunctionSource({{0, ST_ONE_OFF, [](uint32_t) { return 0.0f; }},
                                                {72, ST_ONE_OFF, [](uint32_t) { return 0.5f; }},
                                                {92, ST_ONE_OFF, [](uint32_t) { return 0.0f; }}})),
               osc, ug_oscillator2::PN_SYNC);
        set_input(osc, ug_oscillator2::PN_SYNC_XFADE, xfade ? "1" : "0");
        r.open();
        r.run(kSettled);
        const uint32_t p0 = osc->phase(), inc = osc->increment();
        const std::vector<float> x = r.run(4);  // 64..127
        const std::vector<float> want = expected_sync(osc->current_table(), p0, inc, 64, 72, 0, xfade, x.size());
        for (size_t i = 0; i < x.size(); ++i) ASSERT_NEAR(x[i], want[i], 1e-7) << "sample " << 64 + i;
        EXPECT_TRUE(osc->sync_low());
        EXPECT_EQ(osc->phase(), (128 - 72) * inc);
    }
}

// The stored last Sync sample follows static periods: a streaming period
// that begins above 0 V at the first sample of a sub-block measures its
// crossing from the static value before it, not from a sample long gone.
TEST(Oscillator, LastSyncSampleKeptAcrossStaticPeriods) {
    OscRig r;
    ug_oscillator2* osc = r.add_osc();
    r.wire(r.add_source(new FunctionSource({{0, ST_RUN, [](uint32_t) { return 0.3f; }},
                                            {40, ST_ONE_OFF, [](uint32_t) { return -0.1f; }},
                                            {64, ST_RUN, [](uint32_t) { return 0.1f; }}})),
           osc, ug_oscillator2::PN_SYNC);
    r.open();
    r.run(4);  // 0..63
    EXPECT_EQ(osc->last_sync_sample(), -0.1f);
    EXPECT_TRUE(osc->sync_low());
    const uint32_t inc = osc->increment();
    r.run(1);  // 64..79: the crossing at 64 from -0.1 to 0.1
    EXPECT_EQ(osc->phase(), inc / 2 + 16 * inc);
}

// The sub-sample fraction is clamped to 0..1, and is 1 when the difference
// is not positive or the fraction is not a number.
TEST(Oscillator, SyncFractionClamp) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float prev, cur;
        uint32_t inc, want;
    } cases[] = {
        {-0.1f, 0.1f, 1000, 500},      {-0.3f, 0.1f, 1000, 250},       {0.3f, 0.1f, 1000, 1000},
        {0.1f, 0.1f, 1000, 1000},      {-inf, inf, 1000, 1000},        {-3e38f, 3e38f, 1000, 0},
        {nan, 0.1f, 1000, 1000},       {-0.1f, nan, 1000, 1000},       {-0.1f, inf, 1000, 1000},
        {0.0f, 0.5f, 0xFFFFFFFFu, 0xFFFFFFFFu}, {-1e-30f, 1e-30f, 0xFFFFFFFFu, 0x7FFFFFFFu},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sync_restart_phase(c.prev, c.cur, c.inc), c.want) << c.prev << " -> " << c.cur;
}

// Band choice: a rising increment moves to the poorer table as soon as it
// exceeds band_high; a falling one moves to the richer table only one
// semitone below that table's band_high; above the poorest table's limit
// the silence table is read.
TEST(Oscillator, BandTableChoice) {
    const wavetable_set& saw = tables().smoothed_saw;
    const Uwavetable& at = *saw[6];  // top harmonic 36: 440 Hz
    struct Case {
        const char* what;
        uint32_t inc;
        const Uwavetable* fades_to;  // null: no change
    } cases[] = {
        {"at band_high", at.band_high, nullptr},
        {"above band_high", at.band_high + 1, saw[7].get()},
        {"at band_low", at.band_low, nullptr},
        {"below band_low", at.band_low - 1, saw[5].get()},
        {"one semitone down from band_high", static_cast<uint32_t>(at.band_high * std::pow(2.0, -1.0 / 12.0)),
         nullptr},
        {"far down", 1000, saw[0].get()},
        {"limit of the fundamental", saw[14]->band_high, saw[14].get()},
        {"above every band", saw[14]->band_high + 1, &tables().silence},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OscRig r;
        ug_oscillator2* osc = r.add_osc();
        r.open();
        r.run(kSettled);
        ASSERT_EQ(osc->current_table(), &at);
        ASSERT_EQ(osc->table_crossfade_left(), 0);
        osc->select_band_table(c.inc);
        if (c.fades_to) {
            EXPECT_EQ(osc->faded_to_table(), c.fades_to);
            EXPECT_EQ(osc->table_crossfade_left(), ug_oscillator2::kTableCrossfadeLength);
            // No other choice while the fade runs.
            osc->select_band_table(1000);
            EXPECT_EQ(osc->faded_to_table(), c.fades_to);
        } else {
            EXPECT_EQ(osc->faded_to_table(), &at);
            EXPECT_EQ(osc->table_crossfade_left(), 0);
        }
        EXPECT_EQ(osc->current_table(), &at);
    }
}

// A pitch step fades over 20 samples from the old table to the new one;
// the weight of the old one falls by 1/21 per sample, continuing smoothly
// when the fade is split over two sub-blocks.
TEST(Oscillator, TableCrossfadeOnAPitchStep) {
    OscRig r;
    ug_oscillator2* osc = r.add_osc();
    r.wire(r.add_source(new FunctionSource({{0, ST_ONE_OFF, [](uint32_t) { return 0.5f; }},
                                            {72, ST_ONE_OFF, [](uint32_t) { return 0.56f; }}})),
           osc, ug_oscillator2::PN_PITCH);
    r.open();
    r.run(kSettled);
    const Uwavetable* old_table = osc->current_table();
    ASSERT_EQ(old_table, tables().smoothed_saw[6].get());
    const uint32_t inc1 = osc->increment();
    const uint32_t p72 = osc->phase() + 8 * inc1;
    const std::vector<float> x = r.run(3);  // 64..111
    const uint32_t inc2 = osc->increment();
    const Uwavetable* new_table = tables().smoothed_saw[7].get();
    EXPECT_EQ(osc->current_table(), new_table);
    EXPECT_EQ(osc->table_crossfade_left(), 0);
    for (uint32_t s = 72; s < 112; ++s) {
        const uint32_t p = p72 + (s - 72) * inc2;
        float want = table_at(new_table, p);
        if (s < 92) {
            const float w = static_cast<float>(92 - s) * 0.04761905f;
            want = (1.0f - w) * want + w * table_at(old_table, p);
        }
        ASSERT_NEAR(x[s - 64], want, 1e-7) << "sample " << s;
    }
}

// A streaming pitch sweeping up changes table at the first sub-block whose
// first increment exceeds band_high, and back down one semitone lower.
TEST(Oscillator, StreamingPitchSweepSwitchesAtTheBandEdges) {
    const wavetable_set& saw = tables().smoothed_saw;
    OscRig r;
    ug_oscillator2* osc = r.add_osc();
    auto pitch = [](uint32_t t) {  // 5 V up to 5.6 V and back, 0.0001 V per sample
        const float up = 0.5f + 1e-5f * static_cast<float>(t);
        return t < 6000 ? up : 0.56f - 1e-5f * static_cast<float>(t - 6000);
    };
    r.wire(r.add_source(new FunctionSource({{0, ST_RUN, pitch}})), osc, ug_oscillator2::PN_PITCH);
    r.open();
    r.run(kSettled);
    const uint32_t* p = reinterpret_cast<const uint32_t*>(r.rig.app.tables.get_table(kOscPitchTableName, 44100, true)->int_data());
    const Uwavetable* rich = saw[6].get();
    const Uwavetable* poor = saw[7].get();
    int up_at = -1, down_at = -1;
    for (int b = kSettled; b < 12000 / 16; ++b) {
        const uint32_t t = static_cast<uint32_t>(b) * 16;
        const uint32_t inc = pitch_to_increment_octave(p, pitch(t));
        const Uwavetable* before = osc->faded_to_table();
        r.rig.master.run_sub_blocks(16);
        if (before == rich && osc->faded_to_table() == poor) {
            up_at = b;
            EXPECT_GT(inc, rich->band_high);
            EXPECT_LE(pitch_to_increment_octave(p, pitch(t - 16)), rich->band_high);
        }
        if (before == poor && osc->faded_to_table() == rich) {
            down_at = b;
            EXPECT_LT(inc, poor->band_low);
            EXPECT_GE(pitch_to_increment_octave(p, pitch(t - 16)), poor->band_low);
        }
    }
    EXPECT_GT(up_at, 0);
    EXPECT_GT(down_at, up_at);
}

// Above 0.4454 of the sample rate the silence table is read: after the
// 20-sample fade the output is 0.
TEST(Oscillator, SilenceAboveTheTopBand) {
    for (const char* volts : {"20", "19"}) {  // 20 kHz and 19 kHz in 1 V per kHz
        OscRig r;
        ug_oscillator2* osc = r.add_osc();
        set_input(osc, ug_oscillator2::PN_FREQ_SCALE, "1");
        set_input(osc, ug_oscillator2::PN_PITCH, volts);
        r.open();
        const std::vector<float> x = r.run(8);
        const bool silent = std::string(volts) == "20";
        EXPECT_EQ(osc->current_table(), silent ? &tables().silence : tables().smoothed_saw[14].get());
        float peak = 0.0f;
        for (size_t i = 16 * kSettled; i < x.size(); ++i) peak = std::max(peak, std::fabs(x[i]));
        if (silent)
            EXPECT_EQ(peak, 0.0f);
        else
            EXPECT_GT(peak, 0.3f);
    }
}

// Changing the waveform or Smooth Peaks fades over 20 samples from the new
// set's richest table to the table the pitch calls for.
TEST(Oscillator, WaveformAndSmoothPeaksChangesFadeFromTheRichestTable) {
    struct Case {
        int pin;
        const char* text;
        const wavetable_set* set;
        size_t index;
    } cases[] = {
        {ug_oscillator2::PN_WAVEFORM, "3", &tables().triangle, 6},
        {ug_oscillator2::PN_SMOOTH_PEAKS, "0", &tables().plain_saw, 6},
    };
    for (const Case& c : cases) {
        OscRig r;
        ug_oscillator2* osc = r.add_osc();
        r.open();
        r.run(kSettled);
        osc->get_plug(c.pin)->set_value_from_text(c.text);  // from the panel: carried out at the next block
        r.run(1);
        EXPECT_EQ(osc->table_set(), c.set);
        EXPECT_EQ(osc->current_table(), c.set->front().get());
        EXPECT_EQ(osc->faded_to_table(), (*c.set)[c.index].get());
        EXPECT_EQ(osc->table_crossfade_left(), 4);
        r.run(1);
        EXPECT_EQ(osc->current_table(), (*c.set)[c.index].get());
        EXPECT_EQ(osc->table_crossfade_left(), 0);
    }
}

// "Waveform" is a wireable enum: a value outside the list plays the nearest
// item of the list.
TEST(Oscillator, WaveformOutsideTheList) {
    struct Case {
        const char* text;
        int16_t plays;
    } cases[] = {{"-1", 0}, {"-32768", 0}, {"7", 6}, {"100", 6}, {"32767", 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        OscRig r;
        ug_oscillator2* odd = r.add_osc();
        ug_oscillator2* ref = r.add_osc();
        set_input(odd, ug_oscillator2::PN_WAVEFORM, c.text);
        set_input(ref, ug_oscillator2::PN_WAVEFORM, std::to_string(c.plays));
        r.open();
        const auto out = r.run_all(8);
        EXPECT_EQ(odd->waveform(), c.plays);
        for (size_t i = 0; i < out[0].size(); ++i) {
            ASSERT_TRUE(std::isfinite(out[0][i]));
            ASSERT_LE(std::fabs(out[0][i]), 1.0f);
            if (c.plays < ug_oscillator2::WS_WHITE_NOISE) {
                ASSERT_EQ(out[0][i], out[1][i]) << i;
            }
        }
    }
}

// Infinite and not-a-number values (as "Divide" makes them) on any input of
// any waveform in either frequency scale never reach a table index: the
// output stays finite and within +-10 V.
TEST(Oscillator, NonFiniteInputs) {
    struct Bad {
        const char* what;
        float x1, x2;
        bool streams;
    } bads[] = {
        {"+inf", 1.0f, 0.0f, false}, {"-inf", -1.0f, 0.0f, false}, {"NaN", 0.0f, 0.0f, false},
        {"+inf streaming", 1.0f, 0.0f, true}, {"NaN streaming", 0.0f, 0.0f, true}, {"huge", 3e37f, 1.0f, true},
        {"-huge", -3e37f, 1.0f, false},
    };
    const int pins[] = {ug_oscillator2::PN_PITCH, ug_oscillator2::PN_PULSE_WIDTH, ug_oscillator2::PN_SYNC,
                        ug_oscillator2::PN_PHASE_MOD, ug_oscillator2::PN_PM_DEPTH};
    for (const Bad& bad : bads) {
        for (int pin : pins) {
            for (int scale = 0; scale < 2; ++scale) {
                OscRig r;
                for (int w = 0; w < 7; ++w) {
                    ug_oscillator2* osc = r.add_osc();
                    set_input(osc, ug_oscillator2::PN_WAVEFORM, std::to_string(w));
                    set_input(osc, ug_oscillator2::PN_FREQ_SCALE, std::to_string(scale));
                }
                ug_base* a = r.add_source(constant_source(bad.x1, bad.streams));
                ug_base* b = r.add_source(constant_source(bad.x2, bad.streams));
                auto* div = r.rig.root->add(new ug_math_div(), 8);
                ug_base::connect_plugs(a->get_plug(0), div->get_plug(0));
                ug_base::connect_plugs(b->get_plug(0), div->get_plug(1));
                for (ug_oscillator2* osc : r.oscs) ug_base::connect_plugs(div->get_plug(2), osc->get_plug(pin));
                r.open();
                const auto out = r.run_all(8);
                for (size_t w = 0; w < out.size(); ++w) {
                    SCOPED_TRACE(std::string(bad.what) + " on pin " + std::to_string(pin) + ", waveform " +
                                 std::to_string(w) + ", scale " + std::to_string(scale));
                    for (float v : out[w]) {
                        ASSERT_TRUE(std::isfinite(v));
                        ASSERT_LE(std::fabs(v), 1.1f);
                    }
                }
            }
        }
    }
}

namespace {
float white(uint32_t& s) {
    s = s * 1664525u + 1013904223u;
    const uint32_t bits = 0x3F800000u | (s & 0x7FFFFFu);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v - 1.5f;
}
}  // namespace

// White noise: s = s x 1664525 + 1013904223, out = (1.0 with the low 23
// bits of s as mantissa) - 1.5. Each oscillator has its own generator, so
// one oscillator's numbers do not depend on another running beside it.
// Pitch, Sync and Phase Mod are ignored.
TEST(Oscillator, WhiteNoiseNumbers) {
    OscRig r;
    ug_oscillator2* a = r.add_osc();
    ug_oscillator2* b = r.add_osc();
    for (ug_oscillator2* o : r.oscs) set_input(o, ug_oscillator2::PN_WAVEFORM, "5");
    r.wire(r.add_source(new FunctionSource({{0, ST_RUN, [](uint32_t t) { return 0.001f * t; }}})), b,
           ug_oscillator2::PN_PITCH);
    r.wire(r.add_source(new FunctionSource({{0, ST_RUN, [](uint32_t t) { return t % 7 < 3 ? -0.2f : 0.2f; }}})), b,
           ug_oscillator2::PN_SYNC);
    uint32_t sa = a->noise_state(), sb = b->noise_state();
    EXPECT_NE(sa, sb);
    r.open();
    const auto out = r.run_all(16);
    float lo = 1.0f, hi = -1.0f;
    for (size_t i = 0; i < out[0].size(); ++i) {
        ASSERT_EQ(out[0][i], white(sa)) << i;
        ASSERT_EQ(out[1][i], white(sb)) << i;
        lo = std::min(lo, out[0][i]);
        hi = std::max(hi, out[0][i]);
    }
    EXPECT_GE(lo, -0.5f);
    EXPECT_LT(hi, 0.5f);
    EXPECT_EQ(a->noise_state(), sa);
}

// Pink noise: six one-pole filters of the white numbers, summed.
TEST(Oscillator, PinkNoiseFilters) {
    OscRig r;
    ug_oscillator2* osc = r.add_osc();
    set_input(osc, ug_oscillator2::PN_WAVEFORM, "6");
    uint32_t s = osc->noise_state();
    r.open();
    const std::vector<float> x = r.run(64);
    const float p[6] = {0.997f, 0.985f, 0.95f, 0.85f, 0.62f, 0.25f};
    const float g[6] = {0.029591f, 0.032534f, 0.048056f, 0.090579f, 0.10899f, 0.255784f};
    float b[6] = {};
    for (size_t i = 0; i < x.size(); ++i) {
        const float w = white(s);
        for (int k = 0; k < 6; ++k) b[k] = p[k] * b[k] + g[k] * w;
        ASSERT_EQ(x[i], b[0] + (b[1] + (b[2] + (b[3] + (b[4] + b[5]))))) << i;
    }
}

}  // namespace oscillator_test
