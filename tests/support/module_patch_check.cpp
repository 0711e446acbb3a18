#include "tests/support/module_patch_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tests/support/module_patch.h"

double crossing_pitch(const std::vector<float>& x, double rate) {
    if (x.size() < 2) return 0.0;
    const auto [lo, hi] = std::minmax_element(x.begin(), x.end());
    const double range = static_cast<double>(*hi) - *lo;
    if (!(range > 0.0)) return 0.0;
    const double mid = (static_cast<double>(*hi) + *lo) / 2.0;
    const double up = mid + range / 10.0;
    const double down = mid - range / 10.0;
    bool armed = x[0] < down;
    int crossings = 0;
    size_t first = 0, last = 0;
    for (size_t i = 1; i < x.size(); ++i) {
        if (x[i] < down) armed = true;
        if (armed && x[i] > up) {
            armed = false;
            if (crossings == 0) first = i;
            last = i;
            ++crossings;
        }
    }
    if (crossings < 2) return 0.0;
    return static_cast<double>(crossings - 1) * rate / static_cast<double>(last - first);
}

std::vector<std::string> output_tone_mismatches(const std::vector<std::vector<float>>& outputs, double rate,
                                                const std::vector<OutputTone>& tones) {
    std::vector<std::string> out;
    char line[200];
    if (outputs.size() != tones.size()) {
        std::snprintf(line, sizeof line, "%zu outputs, not %zu", outputs.size(), tones.size());
        out.push_back(line);
        return out;
    }
    const size_t skip = static_cast<size_t>(rate / 2);
    for (size_t c = 0; c < tones.size(); ++c) {
        const OutputTone& want = tones[c];
        const std::vector<float>& all = outputs[c];
        if (all.size() < skip + static_cast<size_t>(rate)) {
            std::snprintf(line, sizeof line, "output %zu (%s): %zu samples are too few", c, want.what, all.size());
            out.push_back(line);
            continue;
        }
        const std::vector<float> x(all.begin() + static_cast<std::ptrdiff_t>(skip), all.end());
        if (std::any_of(x.begin(), x.end(), [](float v) { return !std::isfinite(v); })) {
            std::snprintf(line, sizeof line, "output %zu (%s): samples that are not finite", c, want.what);
            out.push_back(line);
            continue;
        }
        const auto [lo, hi] = std::minmax_element(x.begin(), x.end());
        if (want.hz == 0.0) {
            if (*lo != 0.0f || *hi != 0.0f) {
                std::snprintf(line, sizeof line, "output %zu (%s): range %.4f .. %.4f, not silence", c, want.what,
                              *lo, *hi);
                out.push_back(line);
            }
            continue;
        }
        const double hz = crossing_pitch(x, rate);
        if (*hi - *lo < 0.1f || std::fabs(hz - want.hz) > want.hz * 0.01) {
            std::snprintf(line, sizeof line, "output %zu (%s): range %.3f .. %.3f, pitch %.2f Hz, not %.2f Hz", c,
                          want.what, *lo, *hi, hz, want.hz);
            out.push_back(line);
        }
    }
    return out;
}

std::vector<std::string> module_patch_mismatches(const std::vector<std::vector<float>>& outputs, double rate) {
    std::vector<OutputTone> tones;
    for (const ModulePatchChannel& c : kModulePatchChannels) tones.push_back({c.what, c.hz});
    return output_tone_mismatches(outputs, rate, tones);
}
