#include "modules/dsp/osc_pitch.h"

#include <cmath>

#include "engine/lookup_table.h"
#include "engine/ug_base.h"

namespace {
uint32_t to_increment(double x) {
    if (!(x > 0.0)) return 0;
    if (x >= 4294967295.0) return 0xFFFFFFFFu;
    return static_cast<uint32_t>(x);
}
}  // namespace

void fill_osc_pitch_lookup(LookupTable& table, float sample_rate) {
    table.allocate_int(kOscPitchTableSize);
    const double sr = sample_rate;
    for (int i = 0; i < kOscPitchTableSize; ++i) {
        const double volts = (static_cast<double>(i) * static_cast<double>(0.0001953125f) + static_cast<double>(0.8f)) * 10.0;
        const double inc = std::pow(2.0, volts - 5.0) * 440.0 * 4294967296.0 / sr + 0.5;
        table.set_int_value(i, static_cast<int32_t>(to_increment(inc)));
    }
    table.set_filled(true);
}

LookupTable* build_osc_pitch_lookup(ug_base* ug) {
    const float sr = ug->sample_rate();
    LookupTable* t = ug->get_shared_int_table(kOscPitchTableName, static_cast<int32_t>(sr));
    if (!t->is_filled()) fill_osc_pitch_lookup(*t, sr);
    return t;
}

uint32_t pitch_to_increment_khz(float v, float sample_rate) {
    const double sr = sample_rate;
    double f = 10000.0 * static_cast<double>(v);
    if (!(f < sr * 0.5)) f = sr * 0.5;
    if (!(f > 0.0)) f = 0.0;
    return to_increment(f * 4294967296.0 / sr + 0.5);
}
