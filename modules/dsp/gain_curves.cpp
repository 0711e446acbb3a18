#include "modules/dsp/gain_curves.h"

#include <cmath>

#include "engine/lookup_table.h"
#include "engine/ug_base.h"

namespace {
template <class F>
void fill(LookupTable& table, F entry) {
    table.allocate(kGainCurveSize);
    for (int i = 0; i < kGainCurveSize; ++i) table.set_value(i, static_cast<float>(entry(i)));
    table.set_filled(true);
}

template <void (*Fill)(LookupTable&)>
LookupTable* get_curve(ug_base* ug, const char* name) {
    LookupTable* t = ug->get_shared_table(name, -1);
    if (!t->is_filled()) Fill(*t);
    return t;
}
}  // namespace

void fill_db_curve(LookupTable& table) {
    fill(table, [](int i) {
        double a = i * 0.09765625 - 50.0;
        if (a < -40.0) a = (a + 40.0) * 3.0 - 40.0;
        return std::pow(10.0, a * 0.1);
    });
}

void fill_trunc_exp_curve(LookupTable& table) {
    fill(table, [](int i) {
        const double x = i / 512.0;
        return 1.0 - (1.0 - std::exp(-3.0 * (1.0 - x))) / (1.0 - std::exp(-3.0));
    });
}

void fill_sin_equal_power_curve(LookupTable& table) {
    fill(table, [](int i) { return std::sin(i * 0.0030679617); });
}

void fill_equal_power_curve(LookupTable& table) {
    fill(table, [](int i) { return std::sqrt(i / 512.0); });
}

LookupTable* get_db_curve(ug_base* ug) { return get_curve<fill_db_curve>(ug, kDbCurveName); }
LookupTable* get_trunc_exp_curve(ug_base* ug) { return get_curve<fill_trunc_exp_curve>(ug, kTruncExpCurveName); }
LookupTable* get_sin_equal_power_curve(ug_base* ug) {
    return get_curve<fill_sin_equal_power_curve>(ug, kSinEqualPowerCurveName);
}
LookupTable* get_equal_power_curve(ug_base* ug) { return get_curve<fill_equal_power_curve>(ug, kEqualPowerCurveName); }
