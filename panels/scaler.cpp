/*
 * Keeps a position and a value between two bounds in step, in both directions. A change of the
 * position or of a bound recomputes the scaled value; a change of the scaled value recomputes the
 * position. The two handlers share one flag, so a write made by one does not set off the other.
 */
#include "panels/scaler.h"

#include <algorithm>

#include "document/feature_info.h"
#include "document/pin_types.h"
#include "document/plug_feature.h"
#include "panels/patch_parameters.h"

KV_IMPLEMENT_SERIAL(ui_scaler, CUG, 1, false)

namespace {
constexpr const char* kNames[] = {"Unscaled Value", "Scaled Value", "Hi Value", "Lo Value"};
}  // namespace

ui_scaler::ui_scaler(Module_Info* type) : CUG(type), scaled_(this, &ui_scaler::on_scaled_changed) {
    auto watch = [this](generic_variable* v) { on_inputs_changed(v); };
    for (auto* v : {&unscaled_, &hi_, &lo_}) v->set_callback(watch);
}

void ui_scaler::OnCreated() {
    CUG::OnCreated();
    // The pin id is also the feature number and the index into kNames, so the enum, the names and
    // DescribeFeature must keep the same order.
    for (int id = 0; id < 4; ++id)
        AddPlug(new CPlugFeature2(this, id, "0", kNames[id], id == SCALED ? DR_OUT : DR_IN, DT_FLOAT, ""));
}

bool ui_scaler::DescribeFeature(int number, feature_info& info) {
    if (number < 0 || number > 3) return false;
    info.name = kNames[number];
    info.datatype = DT_FLOAT;
    info.text.clear();
    info.feature = nullptr;
    info.control = nullptr;
    if (number == SCALED)
        info.control = &scaled_;
    else
        info.feature = number == UNSCALED ? &unscaled_ : number == HI ? &hi_ : &lo_;
    return true;
}

void ui_scaler::set_feature(int id, float value) {
    if (id == UNSCALED) unscaled_.Set(value);
    if (id == HI) hi_.Set(value);
    if (id == LO) lo_.Set(value);
}

void ui_scaler::on_inputs_changed(generic_variable*) {
    if (reentry_) return;
    reentry_ = 1;
    // The comparison with itself turns NaN into 0, since clamp would pass it on. A position of
    // 0.25 between 2 and 10 then gives 4.
    const float u = std::clamp(unscaled_.Get() == unscaled_.Get() ? unscaled_.Get() : 0.0f, 0.0f, 1.0f);
    scaled_.feature_set_float(lo_.Get() + u * (hi_.Get() - lo_.Get()));
    reentry_ = 0;
}

void ui_scaler::on_scaled_changed() {
    if (reentry_) return;
    reentry_ = 1;
    unscaled_.Set(patch_parameter_position(scaled_.feature_get_float(), lo_.Get(), hi_.Get()));
    reentry_ = 0;
}
