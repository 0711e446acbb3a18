/*
 * Measures stretches of rendered audio and parses the text that selects them. `parse_probe_list`
 * turns the text into windows in seconds, and both measuring functions pass such a window through
 * `window_span` to get sample indexes. `probe_samples` makes one pass for level, peak and
 * zero-crossing pitch, while `check_notes` weights the stretch once and then runs a filter over it
 * for each frequency it tries. A window that holds no samples gives zeroed results rather than an
 * error.
 */
#include "tools/testhost/wave_probe.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Sample indexes [first, last) of a window, from `lowest` on.
bool window_span(size_t size, int sample_rate, const ProbeWindow& window, int64_t lowest, int64_t& first,
                 int64_t& last) {
    const int64_t n = static_cast<int64_t>(size);
    // Start and length are rounded separately, then clamped to the buffer: 0.1 s for 0.2 s at
    // 48000 Hz gives [4800, 14400). A window beyond the end makes this return false.
    first = static_cast<int64_t>(std::llround(window.start * sample_rate));
    last = first + static_cast<int64_t>(std::llround(window.length * sample_rate));
    if (first < lowest) first = lowest;
    if (last > n) last = n;
    return last > first;
}

bool number_text(const std::string& text, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    // The whole text must be consumed, so "1.5x" is refused, as are the "inf" and "nan" that
    // strtod accepts.
    return *end == '\0' && std::isfinite(out);
}

bool parse_frequencies(const std::string& text, std::vector<double>& out) {
    std::stringstream items(text);
    std::string item;
    while (std::getline(items, item, '/')) {
        double hz = 0.0;
        if (!number_text(item, hz) || hz <= 0.0) return false;
        out.push_back(hz);
    }
    // getline yields no empty item after a final '/', so "440/" has to be caught here. The
    // emptiness test comes first because back() needs a non-empty string.
    return !out.empty() && text.back() != '/';
}

}  // namespace

ProbeResult probe_samples(const std::vector<float>& samples, int sample_rate, const ProbeWindow& window) {
    ProbeResult r;
    int64_t first = 0, last = 0;
    // The lowest index is 1 because each step also reads the sample before it.
    if (!window_span(samples.size(), sample_rate, window, 1, first, last)) return r;
    double sum = 0.0;
    double first_cross = -1.0, last_cross = -1.0;
    int crossings = 0;
    for (int64_t i = first; i < last; ++i) {
        const float sample = samples[static_cast<size_t>(i)];
        if (sample != 0.0f) ++r.nonzero;
        r.peak = std::max(r.peak, static_cast<double>(std::fabs(sample)));
        if (std::fpclassify(sample) == FP_SUBNORMAL) ++r.denormal;
        const double a = samples[static_cast<size_t>(i - 1)], b = sample;
        sum += b * b;
        if (a < 0.0 && b >= 0.0) {
            // Linear interpolation between the two samples: a = -0.25 and b = 0.75 put the
            // crossing a quarter of the way from i - 1 to i.
            const double at = static_cast<double>(i - 1) + (-a) / (b - a);
            if (crossings == 0) first_cross = at;
            last_cross = at;
            ++crossings;
        }
    }
    r.rms = std::sqrt(sum / static_cast<double>(last - first));
    // n crossings enclose n - 1 periods: 11 crossings spread over 1000 samples at 48000 Hz give 10
    // * 48000 / 1000 = 480 Hz.
    if (crossings >= 2 && last_cross > first_cross)
        r.pitch_hz = (crossings - 1) * static_cast<double>(sample_rate) / (last_cross - first_cross);
    return r;
}

std::vector<NoteCheck> check_notes(const std::vector<float>& samples, int sample_rate, const ProbeWindow& window) {
    std::vector<NoteCheck> checks;
    int64_t first = 0, last = 0;
    std::vector<double> x;
    double weight = 0.0, energy = 0.0;
    if (window_span(samples.size(), sample_rate, window, 0, first, last)) {
        x.resize(static_cast<size_t>(last - first));
        for (size_t i = 0; i < x.size(); ++i) {
            const double hann = 0.5 - 0.5 * std::cos(kTwoPi * static_cast<double>(i) / static_cast<double>(x.size()));
            const double s = samples[static_cast<size_t>(first) + i];
            x[i] = hann * s;
            weight += hann;
            energy += hann * s * s;
        }
    }
    // Dividing by the summed weights makes this a weighted mean square, on the same scale as
    // `power_at`, so their ratio can serve as a share.
    const double total = weight > 0.0 ? energy / weight : 0.0;
    // Mean square of the component at hz (Goertzel).
    auto power_at = [&](double hz) {
        const double c = 2.0 * std::cos(kTwoPi * hz / sample_rate);
        double s1 = 0.0, s2 = 0.0;
        for (double v : x) {
            const double s0 = v + c * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        // The bracket is the squared magnitude of the filter output. A sine of amplitude A reaches
        // about A * weight / 2, so the factor 2 / weight² brings it to A * A / 2.
        return weight > 0.0 ? 2.0 * (s1 * s1 + s2 * s2 - c * s1 * s2) / (weight * weight) : 0.0;
    };
    auto at_cents = [](double hz, double cents) { return hz * std::pow(2.0, cents / 1200.0); };
    double strongest = 0.0;
    for (double hz : window.notes_hz) {
        NoteCheck k;
        k.hz = hz;
        const double p = power_at(hz);
        const double neighbour = std::max(power_at(at_cents(hz, -50.0)), power_at(at_cents(hz, 50.0)));
        double best = p;
        auto search = [&](double from, double to, double step) {
            // Fixed before the loop, because `k.cents` moves whenever a stronger point is found.
            const double centre = k.cents;
            // The extra half step keeps rounding in `c` from dropping the last point.
            for (double c = centre + from; c <= centre + to + step / 2; c += step) {
                const double q = std::abs(c) <= 30.0 ? power_at(at_cents(hz, c)) : 0.0;
                if (q > best) {
                    best = q;
                    k.cents = c;
                }
            }
        };
        // The coarse pass tries every 2 cents, then the fine one every 0.1 cent around the best
        // point. Only a strictly stronger value moves `k.cents`, so silence leaves it at 0.
        search(-30.0, 30.0, 2.0);
        search(-2.0, 2.0, 0.1);
        k.rms = std::sqrt(p);
        k.share = total > 0.0 ? p / total : 0.0;
        k.neighbour_db = p > 0.0 && neighbour > 0.0 ? 10.0 * std::log10(neighbour / p) : 0.0;
        strongest = std::max(strongest, p);
        checks.push_back(k);
    }
    // Needs a second pass, since `strongest` is known only after every note has been measured.
    for (NoteCheck& k : checks)
        k.sounds = k.share >= kNoteMinShare && k.neighbour_db <= kNoteNeighbourDb &&
                   k.rms * k.rms >= kNoteMinOfStrongest * strongest && std::abs(k.cents) <= kNoteMaxCents;
    return checks;
}

bool parse_probe_list(const std::string& text, std::vector<ProbeWindow>& out, std::string& error) {
    std::stringstream items(text);
    std::string item;
    while (std::getline(items, item, ',')) {
        std::vector<std::string> fields;
        std::stringstream parts(item);
        std::string part;
        while (std::getline(parts, part, ':')) fields.push_back(part);
        // getline drops an empty last field, so it is put back: "0.1:0.2:" then has three fields
        // and fails on its empty frequency list.
        if (!item.empty() && item.back() == ':') fields.push_back(std::string());
        ProbeWindow w;
        const bool ok = (fields.size() == 2 || fields.size() == 3) && number_text(fields[0], w.start) &&
                        number_text(fields[1], w.length) && w.start >= 0.0 && w.length > 0.0 &&
                        (fields.size() == 2 || parse_frequencies(fields[2], w.notes_hz));
        if (!ok) {
            error = "--probe needs start:length in seconds with an optional :hz/hz/... list, e.g. 0.1:0.2:440/550";
            return false;
        }
        // Windows are appended, so those read before a bad item stay in `out` when the call fails.
        out.push_back(w);
    }
    if (out.empty()) {
        error = "--probe needs at least one window";
        return false;
    }
    return true;
}
