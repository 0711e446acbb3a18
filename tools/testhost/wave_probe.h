#pragma once
// Level and pitch of a stretch of rendered audio: the RMS and the frequency
// counted from upward zero crossings (interpolated between samples), good for
// one sounding note of any of the usual waveforms.
#include <cstdint>
#include <string>
#include <vector>

struct ProbeWindow {
    double start = 0.0;   // seconds
    double length = 0.0;  // seconds
};

struct ProbeResult {
    double rms = 0.0;
    double pitch_hz = 0.0;  // 0 when fewer than two crossings
};

ProbeResult probe_samples(const std::vector<float>& samples, int sample_rate, const ProbeWindow& window);

// "start:length,start:length,..." in seconds.
bool parse_probe_list(const std::string& text, std::vector<ProbeWindow>& out, std::string& error);
