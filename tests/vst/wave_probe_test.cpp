/*
 * Checks the measuring of level, pitch and single notes in rendered audio against tones whose
 * right answers are known by calculation. The helpers build sines and saws, mix them into chords
 * and reduce the note checks to a list of yes and no. Tests then measure a window given by start
 * and length in seconds, with the frequencies to look for where notes matter. The last test covers
 * the text form in which such windows are written. Everything is computed from fixed phases, so
 * each run sees the same samples.
 */
#include "tools/testhost/wave_probe.h"

#include <gtest/gtest.h>

#include <cmath>

namespace wave_probe_test {

namespace {

// Phase counts in turns from 0 to 1. The saw climbs from -amplitude to +amplitude within one turn,
// while the sine multiplies the phase by two pi. 441 Hz at 44100 advances it by 0.01 a sample.
std::vector<float> wave(double hz, double amplitude, int rate, double seconds, bool saw, double phase = 0.1) {
    std::vector<float> s(static_cast<size_t>(rate * seconds));
    for (float& v : s) {
        v = static_cast<float>(saw ? amplitude * (2.0 * phase - 1.0) : amplitude * std::sin(6.283185307179586 * phase));
        phase += hz / rate;
        // The saw uses the phase directly, so without this wrap its ramp would keep climbing past
        // the amplitude.
        phase -= std::floor(phase);
    }
    return s;
}

// Key 69 is 440 Hz and 12 keys double it. A step of 0.01 is one cent, so 64.5 lies 50 cents above
// key 64.
double note_hz(double key) { return 440.0 * std::pow(2.0, (key - 69.0) / 12.0); }

// Equal tones of the keys (fractional keys detune), each with its own phase.
std::vector<float> chord(const std::vector<double>& keys, bool saw, double seconds = 0.6) {
    std::vector<float> sum(static_cast<size_t>(44100 * seconds), 0.0f);
    double phase = 0.0;
    for (double key : keys) {
        const std::vector<float> tone = wave(note_hz(key), 0.1, 44100, seconds, saw, phase);
        for (size_t i = 0; i < sum.size(); ++i) sum[i] += tone[i];
        // Gives the tones the starting phases 0, 0.37, 0.74, 0.11 and so on, so they do not all
        // start together and pile up their crests.
        phase = std::fmod(phase + 0.37, 1.0);
    }
    return sum;
}

// Which keys sound in 0.05 s to 0.55 s.
std::vector<bool> sounding(const std::vector<float>& samples, const std::vector<double>& keys) {
    // The window ends at 0.55 s, inside the 0.6 s that chord makes by default.
    ProbeWindow w{0.05, 0.5, {}};
    // These are the notes looked for, which may differ from those played. The answers come back in
    // the same order.
    for (double key : keys) w.notes_hz.push_back(note_hz(key));
    std::vector<bool> out;
    for (const NoteCheck& k : check_notes(samples, 44100, w)) out.push_back(k.sounds);
    return out;
}

}  // namespace

TEST(WaveProbe, LevelAndPitchOfOneNote) {
    struct Case {
        double hz, amplitude;
        bool saw;
        double rms;
    };
    // The expected level follows from the shape: a sine has an RMS of amplitude / sqrt(2), a full
    // saw amplitude / sqrt(3).
    const Case cases[] = {{441.0, 0.5, false, 0.5 / std::sqrt(2.0)},
                          {220.0, 0.3, true, 0.3 / std::sqrt(3.0)},
                          {1318.51, 0.1, false, 0.1 / std::sqrt(2.0)}};
    for (const auto& c : cases) {
        const std::vector<float> s = wave(c.hz, c.amplitude, 44100, 1.0, c.saw);
        const ProbeResult r = probe_samples(s, 44100, {0.25, 0.5, {}});
        EXPECT_NEAR(r.pitch_hz, c.hz, c.hz * 0.002) << c.hz;
        EXPECT_NEAR(r.rms, c.rms, c.rms * 0.02) << c.hz;
    }
    // Silence has no pitch, which is reported as 0.
    const ProbeResult quiet = probe_samples(std::vector<float>(44100, 0.0f), 44100, {0.0, 1.0, {}});
    EXPECT_EQ(quiet.rms, 0.0);
    EXPECT_EQ(quiet.pitch_hz, 0.0);
    // 100 samples last about 2 ms, so a window starting at 5 s holds none of them and must measure
    // as silent.
    const ProbeResult outside = probe_samples(std::vector<float>(100, 0.5f), 44100, {5.0, 1.0, {}});
    EXPECT_EQ(outside.rms, 0.0);
}

TEST(WaveProbe, CountsNonZeroAndDenormalSamples) {
    std::vector<float> s(1000, 0.0f);
    // This value and the next lie below the smallest normal float, about 1.2e-38, yet are not
    // zero.
    s[100] = 1e-40f;
    s[200] = -1e-39f;
    s[300] = 0.25f;
    s[900] = -0.5f;
    // At 1000 Hz the window covers samples 50 to 549, so the one at 900 stays out. Denormals count
    // as non-zero too: 3 includes the 2.
    const ProbeResult r = probe_samples(s, 1000, {0.05, 0.5, {}});
    EXPECT_EQ(r.nonzero, 3);
    EXPECT_EQ(r.denormal, 2);
    const ProbeResult tail = probe_samples(s, 1000, {0.55, 0.45, {}});
    EXPECT_EQ(tail.nonzero, 1);
    EXPECT_EQ(tail.denormal, 0);
}

// Chords of saw-like (naive saw) and sine tones: every listed note must be
// there at its pitch. C5 is the second harmonic of C4, so C4 plays where a
// missing C5 is looked for.
TEST(WaveProbe, NotesOfAChordSoundAtTheirPitch) {
    const std::vector<double> c_major = {60, 64, 67, 72};
    const std::vector<double> low = {48, 55, 64};
    struct Case {
        const char* what;
        std::vector<double> listed, played;
        bool saw;
        std::vector<bool> expected;
    };
    const Case cases[] = {
        {"the whole chord", c_major, c_major, true, {true, true, true, true}},
        {"the whole chord of sines", c_major, c_major, false, {true, true, true, true}},
        {"C5 missing, C4 plays its harmonic", c_major, {60, 64, 67}, true, {true, true, true, false}},
        {"E4 missing", c_major, {60, 67, 72}, true, {true, false, true, true}},
        {"E4 50 cents sharp", c_major, {60, 64.5, 67, 72}, true, {true, false, true, true}},
        {"G4 50 cents flat", c_major, {60, 64, 66.5, 72}, true, {true, true, false, true}},
        {"C5 20 cents sharp", c_major, {60, 64, 67, 72.2}, true, {true, true, true, false}},
        {"low notes", low, low, true, {true, true, true}},
        {"C3 50 cents flat", low, {47.5, 55, 64}, true, {false, true, true}},
        {"G3 missing", low, {48, 64}, true, {true, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The listed keys stay fixed while the played ones vary, and each row expects only the
        // missing or detuned note to fail. The row at 72.2 demands that even 20 cents be refused.
        EXPECT_EQ(sounding(chord(c.played, c.saw), c.listed), c.expected);
    }
    EXPECT_EQ(sounding(std::vector<float>(44100, 0.0f), {60, 64}), std::vector<bool>({false, false}));
}

// Eight sines a semitone or two apart: each at its level and pitch, and
// together they hold the window's power.
TEST(WaveProbe, NoteLevelsInAClusteredChord) {
    const std::vector<double> keys = {60, 62, 64, 65, 67, 69, 71, 72};
    ProbeWindow w{0.05, 0.3, {}};
    for (double key : keys) w.notes_hz.push_back(note_hz(key));
    const std::vector<NoteCheck> checks = check_notes(chord(keys, false), 44100, w);
    ASSERT_EQ(checks.size(), keys.size());
    double share = 0.0;
    for (const NoteCheck& k : checks) {
        SCOPED_TRACE(k.hz);
        EXPECT_TRUE(k.sounds);
        // Each sine has amplitude 0.1, so its RMS is about 0.0707. Eight equal powers give each a
        // share of 1/8.
        EXPECT_NEAR(k.rms, 0.1 / std::sqrt(2.0), 0.001);
        EXPECT_NEAR(k.share, 1.0 / 8.0, 0.005);
        EXPECT_LT(k.neighbour_db, -20.0);
        EXPECT_LE(std::abs(k.cents), 0.5);
        share += k.share;
    }
    EXPECT_NEAR(share, 1.0, 0.02);
    // A window too short to part a quarter-tone never passes a note.
    w.length = 0.05;
    for (const NoteCheck& k : check_notes(chord(keys, false), 44100, w)) EXPECT_FALSE(k.sounds) << k.hz;
}

TEST(WaveProbe, WindowList) {
    std::vector<ProbeWindow> w;
    std::string error;
    // Windows are separated by commas, each being start:length with an optional third field of
    // frequencies divided by slashes.
    ASSERT_TRUE(parse_probe_list("0.1:0.2,1:0.5:440/550.5,2:1:1000", w, error)) << error;
    ASSERT_EQ(w.size(), 3u);
    EXPECT_DOUBLE_EQ(w[1].start, 1.0);
    EXPECT_DOUBLE_EQ(w[1].length, 0.5);
    EXPECT_TRUE(w[0].notes_hz.empty());
    EXPECT_EQ(w[1].notes_hz, std::vector<double>({440.0, 550.5}));
    EXPECT_EQ(w[2].notes_hz, std::vector<double>({1000.0}));
    // Covers missing and surplus fields, empty entries, a zero length, a negative start, and
    // frequencies that are zero, negative, infinite or no number.
    for (const char* bad : {"", "1", "1:", ":1", "1:0", "-1:1", "a:b", ",1:1", "1:1:", "1:1:a", "1:1:0",
                            "1:1:-440", "1:1:440/", "1:1:/440", "1:1:440//550", "1:1:440:3", "1:1:inf"}) {
        std::vector<ProbeWindow> out;
        EXPECT_FALSE(parse_probe_list(bad, out, error)) << bad;
    }
}

}  // namespace wave_probe_test
