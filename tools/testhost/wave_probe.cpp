#include "tools/testhost/wave_probe.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

ProbeResult probe_samples(const std::vector<float>& samples, int sample_rate, const ProbeWindow& window) {
    ProbeResult r;
    const int64_t n = static_cast<int64_t>(samples.size());
    int64_t first = static_cast<int64_t>(std::llround(window.start * sample_rate));
    int64_t last = first + static_cast<int64_t>(std::llround(window.length * sample_rate));
    if (first < 1) first = 1;
    if (last > n) last = n;
    if (last <= first) return r;
    double sum = 0.0;
    double first_cross = -1.0, last_cross = -1.0;
    int crossings = 0;
    for (int64_t i = first; i < last; ++i) {
        const double a = samples[static_cast<size_t>(i - 1)], b = samples[static_cast<size_t>(i)];
        sum += b * b;
        if (a < 0.0 && b >= 0.0) {
            const double at = static_cast<double>(i - 1) + (-a) / (b - a);
            if (crossings == 0) first_cross = at;
            last_cross = at;
            ++crossings;
        }
    }
    r.rms = std::sqrt(sum / static_cast<double>(last - first));
    if (crossings >= 2 && last_cross > first_cross)
        r.pitch_hz = (crossings - 1) * static_cast<double>(sample_rate) / (last_cross - first_cross);
    return r;
}

bool parse_probe_list(const std::string& text, std::vector<ProbeWindow>& out, std::string& error) {
    std::stringstream items(text);
    std::string item;
    while (std::getline(items, item, ',')) {
        const size_t colon = item.find(':');
        char* end = nullptr;
        ProbeWindow w;
        if (colon != std::string::npos) {
            const std::string a = item.substr(0, colon), b = item.substr(colon + 1);
            w.start = std::strtod(a.c_str(), &end);
            const bool ok_a = !a.empty() && *end == '\0';
            w.length = std::strtod(b.c_str(), &end);
            if (ok_a && !b.empty() && *end == '\0' && w.start >= 0.0 && w.length > 0.0) {
                out.push_back(w);
                continue;
            }
        }
        error = "--probe needs start:length pairs in seconds, e.g. 0.1:0.2";
        return false;
    }
    if (out.empty()) {
        error = "--probe needs at least one window";
        return false;
    }
    return true;
}
