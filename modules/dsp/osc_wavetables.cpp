#include "modules/dsp/osc_wavetables.h"

#include <ctime>

#include "common/shared_random.h"

osc_wavetables::osc_wavetables() {
    shared_random_seed(static_cast<uint32_t>(std::time(nullptr)));
    build_wavetable_set(sine, WK_SINE, true);
    sine.front()->band_low = 0;
    sine.front()->next_band_high = 0;

    silence.allocate(kWavetableSize);
    for (int j = 0; j < kWavetableSize; ++j) silence.set_value(j, 0.0f);
    silence.set_filled(true);
    silence.band_high = 0xFFFFFFFFu;
    silence.band_low = silence.next_band_high = sine.front()->band_high;

    build_wavetable_set(smoothed_saw, WK_SAW, true);
    build_wavetable_set(plain_saw, WK_SAW, false);
    build_wavetable_set(triangle, WK_TRIANGLE, false);
}

const osc_wavetables& shared_osc_wavetables() {
    static const osc_wavetables tables;
    return tables;
}

const wavetable_set& shared_cosine_wavetables() {
    static const wavetable_set set = [] {
        shared_random_seed(static_cast<uint32_t>(std::time(nullptr)));
        wavetable_set s;
        build_wavetable_set(s, WK_COSINE, true);
        return s;
    }();
    return set;
}
