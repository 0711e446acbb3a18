/*
 * Builds a waveform by summing its harmonics, once per band, each band reaching further up the
 * harmonic list than the one before. The work goes from the poorest table to the richest and
 * inserts at the front, so during a pass set.front() is the previous, poorer neighbour, whose
 * limits are completed from the new table. The old tables are destroyed first, so pointers to them
 * do not survive a rebuild.
 */
#include "modules/dsp/wavetable_set.h"

#include <cmath>

namespace {

struct harmonic {
    int number;
    double amplitude;
};

// Harmonic 256 is the highest that 512 samples can hold. The triangle's alternating signs make its
// terms add up at a quarter cycle, to a peak of about 0.5.
std::vector<harmonic> harmonics_of(int kind) {
    std::vector<harmonic> list;
    switch (kind) {
        case WK_SAW:
            for (int h = 1; h <= 256; ++h) list.push_back({h, -1.0 / h * 0.32});
            break;
        case WK_TRIANGLE: {
            double sign = 1.0;
            for (int h = 1; h <= 255; h += 2) {
                list.push_back({h, sign / (static_cast<double>(h) * h) * 0.405});
                sign = -sign;
            }
            break;
        }
        default:  // sine and cosine
            list.push_back({1, 0.5});
            break;
    }
    return list;
}

}  // namespace

void build_wavetable_set(wavetable_set& set, int kind, bool smooth) {
    set.clear();
    const std::vector<harmonic> list = harmonics_of(kind);
    const int len = static_cast<int>(list.size());
    const double pi = static_cast<double>(3.1415927f);
    const long double step = static_cast<long double>(6.2831855f * 0.001953125f);
    const bool cosine = kind == WK_COSINE;

    std::vector<double> amp(static_cast<size_t>(len));
    int i = 0;
    while (i < len) {
        // The next band starts at the first harmonic half an octave up.
        int next = len;
        // For the saw the bands' top harmonics run 1, 2, 3, 5, 8, 12, 17 and on; the search stops
        // at the last list entry, so that one gets a band too.
        if (i < len - 1) {
            const double limit = std::sqrt(2.0) * list[static_cast<size_t>(i)].number;
            next = i + 1;
            while (next < len - 1 && list[static_cast<size_t>(next)].number < limit) ++next;
        }

        auto table = std::make_unique<Uwavetable>();
        table->allocate(kWavetableSize);
        const double top = list[static_cast<size_t>(i)].number;
        // 2^31 is half a cycle of a 32-bit phase, so at this phase step the top harmonic lies at
        // 0.89 of half the sample rate.
        table->band_high = static_cast<uint32_t>(2147483648.0 / top * std::pow(2.0, -1.0 / 6.0));
        if (!set.empty()) {
            Uwavetable* poorer = set.front().get();
            poorer->next_band_high = table->band_high;
            // The poorer band starts a semitone below the richer one's upper limit, so the two
            // overlap.
            poorer->band_low = static_cast<uint32_t>(table->band_high * std::pow(2.0, -1.0 / 12.0));
        }

        for (int k = 0; k <= i; ++k) {
            const harmonic& h = list[static_cast<size_t>(k)];
            amp[static_cast<size_t>(k)] =
                smooth ? h.amplitude * (0.54 + 0.46 * std::cos((h.number - 1) * pi / (i + 1))) : h.amplitude;
        }
        // The two guard samples run on into the next cycle, so a read at entry 511 can interpolate
        // towards 512.
        for (int j = 0; j < kWavetableSize; ++j) {
            const long double x = static_cast<long double>(j) * step;
            long double sum = 0.0L;
            for (int k = i; k >= 0; --k) {
                const long double a = list[static_cast<size_t>(k)].number * x;
                sum += amp[static_cast<size_t>(k)] * (cosine ? std::cos(a) : std::sin(a));
            }
            table->set_value(j, static_cast<float>(sum));
        }
        table->set_filled(true);
        set.insert(set.begin(), std::move(table));
        i = next;
    }
    if (!set.empty()) {
        set.front()->band_low = 0;
        set.front()->next_band_high = 0;
    }
}
