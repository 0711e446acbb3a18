#include "modules/dsp/filter_cutoff.h"

#include <cmath>

#include "engine/lookup_table.h"
#include "engine/ug_base.h"

double cutoff_hz(int16_t freq_scale, double p) {
    if (volts_per_khz(freq_scale)) return 10000.0 * p;
    return 440.0 * std::exp2(10.0 * p - 5.0);
}

double pitch_table_hz(int i) { return 440.0 * std::exp2(i * 0.01953125 - 5.0); }

int32_t rate_key(const ug_base* u) { return static_cast<int32_t>(u->sample_rate()); }

LookupTable* get_filter_table(ug_base* u, const std::string& name, int32_t key, filter_table_entry entry) {
    LookupTable* t = u->get_shared_table(name, key);
    if (!t->is_filled()) {
        const double rate = u->sample_rate();
        t->allocate(kPitchTableSize);
        for (int i = 0; i < kPitchTableSize; ++i) t->set_value(i, static_cast<float>(entry(i, rate)));
        t->set_filled(true);
    }
    return t;
}
