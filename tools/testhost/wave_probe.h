#pragma once
// Level and pitch of a stretch of rendered audio: the RMS and the frequency
// counted from upward zero crossings (interpolated between samples), good for
// one sounding note of any of the usual waveforms; and, for chords, whether
// given notes sound at their pitch.
#include <cstdint>
#include <string>
#include <vector>

struct ProbeWindow {
    double start = 0.0;   // seconds
    double length = 0.0;  // seconds
    std::vector<double> notes_hz;  // fundamentals to check; may be empty
};

struct ProbeResult {
    double rms = 0.0;
    double pitch_hz = 0.0;  // 0 when fewer than two crossings
    double peak = 0.0;      // largest magnitude
    int64_t nonzero = 0;    // samples that are not exactly 0
    int64_t denormal = 0;   // subnormal samples
};

ProbeResult probe_samples(const std::vector<float>& samples, int sample_rate, const ProbeWindow& window);

// One expected note in a window. Powers are mean squares measured with a
// Hann-windowed Goertzel filter (a sine of amplitude A gives A * A / 2).
struct NoteCheck {
    double hz = 0.0;
    double rms = 0.0;           // of the component at hz
    double share = 0.0;         // its part of the window's power
    double neighbour_db = 0.0;  // the stronger quarter-tone neighbour, relative to it
    double cents = 0.0;         // where the component peaks, within 30 cents of hz
    bool sounds = false;
};

// Limits of `check_notes`.
constexpr double kNoteNeighbourDb = -6.0;     // at most, a quarter-tone either side
constexpr double kNoteMinShare = 0.01;        // of the window's power
constexpr double kNoteMinOfStrongest = 0.35;  // of the strongest listed note's power
constexpr double kNoteMaxCents = 5.0;

// Checks each of window.notes_hz: a note sounds when its component stands
// above its neighbours a quarter-tone below and above (so a detuned note
// fails), holds a part of the window's power, is not far weaker than the
// strongest listed note (the notes of one window are meant to be about as
// loud: a lower note's harmonic, 6 dB or more below it for the usual
// waveforms, can't stand in for a missing note), and peaks near hz. The
// window must hold at least 70 / hz seconds to part the neighbours.
std::vector<NoteCheck> check_notes(const std::vector<float>& samples, int sample_rate, const ProbeWindow& window);

// "start:length[:hz/hz/...],..." in seconds and Hz.
bool parse_probe_list(const std::string& text, std::vector<ProbeWindow>& out, std::string& error);
