#include "panels/patch_parameters.h"

#include <algorithm>
#include <cmath>

#include "common/conversions.h"
#include "document/feature_info.h"
#include "document/pin_types.h"
#include "document/plug_feature.h"
#include "engine/parameter_unit_faces.h"
#include "engine/ug_base.h"
#include "engine/ug_control.h"

KV_IMPLEMENT_SERIAL(ui_param_float_in, CControl, 1, false)
KV_IMPLEMENT_SERIAL(ui_param_float_out, CControl, 1, false)

float patch_parameter_position(double v, double lo, double hi) {
    const double span = hi - lo;
    if (span == 0.0 || !std::isfinite(span)) return 0.0f;
    const double p = (v - lo) / span;
    if (!(p > 0.0)) return 0.0f;  // below 0, and NaN
    return p < 1.0 ? static_cast<float>(p) : 1.0f;
}

float vu_stretch_position(double d) {
    if (d >= -3.0) return static_cast<float>((d + 3.0) * 0.1 + 0.4);
    if (d >= -8.75) return static_cast<float>((d + 7.0) * 0.05 + 0.2);
    const double p = (d + 20.0) * 0.01;
    return p > 0.0 ? static_cast<float>(p) : 0.0f;  // NaN too
}

namespace {

struct feature_row {
    const char* name;
    int32_t datatype;
    const char* list;
};

constexpr feature_row kVoltageFeatures[] = {
    {"Unscaled Value", DT_FLOAT, ""}, {"Scaled Value", DT_FLOAT, ""}, {"Hi Value", DT_FLOAT, ""},
    {"Lo Value", DT_FLOAT, ""},       {"Ignore Program Change", DT_BOOL, ""},
};
constexpr feature_row kLevelFeatures[] = {
    {"Unscaled Value", DT_FLOAT, ""}, {"Scaled Value", DT_FLOAT, ""}, {"Hi Value", DT_FLOAT, ""},
    {"Lo Value", DT_FLOAT, ""},       {"Scale", DT_ENUM, "Volts,dB,VU Stretch (-20 to +3)"},
};

bool describe(const feature_row* rows, int count, int number, generic_feature* variable, feature_info& info) {
    if (number < 0 || number >= count) return false;
    info.name = rows[number].name;
    info.datatype = rows[number].datatype;
    info.text = rows[number].list;
    info.feature = variable;
    info.control = nullptr;
    return true;
}

// One input feature pin per feature, pin index and feature number the id.
void add_feature_pins(CUG* owner, const feature_row* rows, int from, int count) {
    for (int id = from; id < count; ++id)
        owner->AddPlug(new CPlugFeature2(owner, id, "0", rows[id].name, DR_IN, rows[id].datatype, rows[id].list));
}

float sanitised(float v) { return v == v ? v : 0.0f; }

std::string volts_text(double v) { return double_to_fixed_text(v, 3); }

}  // namespace

// ---- Patch Parameter - Voltage ------------------------------------------------------

ui_param_float_in::ui_param_float_in(Module_Info* type) : CControl(type) {
    SetDatatype(DT_DOUBLE);
    auto watch = [this](generic_variable* v) { OnVariableChanged(v); };
    for (auto* v : {&unscaled_, &scaled_, &hi_, &lo_}) v->set_callback(watch);
    ignore_.set_callback(watch);
}

void ui_param_float_in::OnCreated() {
    CControl::OnCreated();
    add_feature_pins(this, kVoltageFeatures, 0, 5);
}

bool ui_param_float_in::DescribeFeature(int number, feature_info& info) {
    generic_feature* vars[] = {&unscaled_, &scaled_, &hi_, &lo_, &ignore_};
    return describe(kVoltageFeatures, 5, number, number >= 0 && number < 5 ? vars[number] : nullptr, info);
}

void ui_param_float_in::set_feature(int id, float value) {
    watched_variable<float>* vars[] = {&unscaled_, &scaled_, &hi_, &lo_};
    if (id >= 0 && id < 4) vars[id]->Set(value);
}

void ui_param_float_in::OnVariableChanged(generic_variable* changed) {
    if (reentry_) return;
    reentry_ = 1;
    const float lo = sanitised(lo_.Get()), hi = sanitised(hi_.Get());
    if (changed == &unscaled_ || changed == &hi_ || changed == &lo_) {
        const float u = std::clamp(sanitised(unscaled_.Get()), 0.0f, 1.0f);
        scaled_.Set(lo + u * (hi - lo));
    }
    if (changed == &scaled_) unscaled_.Set(patch_parameter_position(scaled_.Get(), lo, hi));
    if (changed == &hi_ || changed == &lo_) send_range();
    if (changed != &ignore_) store_scaled();
    reentry_ = 0;
}

void ui_param_float_in::store_scaled() {
    // The stored double keeps its precision while it reads as the feature's
    // float.
    const float s = sanitised(scaled_.Get());
    if (static_cast<float>(GetDoubleValue(-1)) != s) CControl::SetDoubleValue(-1, s);
}

void ui_param_float_in::send_range() {
    if (auto* unit = dynamic_cast<range_unit_face*>(engine_object())) unit->set_value_range(lo_.Get(), hi_.Get());
}

void ui_param_float_in::AfterLoad() {
    // The feature pins push their stored texts one by one; the position
    // and value must not reach the program table from a half-set range, so
    // the stored value of the current program decides both afterwards.
    reentry_ = 1;
    CControl::AfterLoad();
    reentry_ = 0;
    scaled_.Set(static_cast<float>(GetDoubleValue(-1)));
    OnVariableChanged(&scaled_);
}

void ui_param_float_in::OnValueChanged(bool by_user) {
    CControl::OnValueChanged(by_user);
    scaled_.Set(static_cast<float>(GetDoubleValue(-1)));
}

ug_base* ui_param_float_in::CreateEngineObject() {
    ug_base* u = CControl::CreateEngineObject();
    send_range();
    return u;
}

float ui_param_float_in::get_normalised() { return patch_parameter_position(GetDoubleValue(-1), lo_.Get(), hi_.Get()); }

// Its unit makes the same number of a normalised value from the same range.
void ui_param_float_in::set_normalised(float x) {
    CControl::SetDoubleValue(-1, value_in_range(lo_.Get(), hi_.Get(), x));
}

std::string ui_param_float_in::text_for_normalised(float x) {
    return volts_text(value_in_range(lo_.Get(), hi_.Get(), x));
}

// ---- Patch Parameter - Level Out -------------------------------------------------------

ui_param_float_out::ui_param_float_out(Module_Info* type) : CControl(type) {
    set_table_size(1);
    SetDatatype(DT_DOUBLE);
    auto watch = [this](generic_variable* v) { level_out_normalise(v); };
    for (auto* v : {&unscaled_, &scaled_, &hi_, &lo_}) v->set_callback(watch);
    scale_.set_callback(watch);
}

void ui_param_float_out::OnCreated() {
    CControl::OnCreated();
    add_feature_pins(this, kLevelFeatures, 0, 5);
}

bool ui_param_float_out::DescribeFeature(int number, feature_info& info) {
    generic_feature* vars[] = {&unscaled_, &scaled_, &hi_, &lo_, &scale_};
    return describe(kLevelFeatures, 5, number, number >= 0 && number < 5 ? vars[number] : nullptr, info);
}

void ui_param_float_out::UpgradeAfterLoad(int32_t file_version) {
    CControl::UpgradeAfterLoad(file_version);
    int highest = -1;
    for (CPlug2* p : pins()) {
        auto* f = dynamic_cast<CPlugFeature*>(p);
        if (!f || f->feature_number() < 0 || f->feature_number() >= 5) continue;
        f->SetName(kLevelFeatures[f->feature_number()].name);
        f->SetListText(kLevelFeatures[f->feature_number()].list);
        highest = std::max(highest, f->feature_number());
    }
    add_feature_pins(this, kLevelFeatures, highest + 1, 5);
}

void ui_param_float_out::set_feature(int id, float value) {
    watched_variable<float>* vars[] = {&unscaled_, &scaled_, &hi_, &lo_};
    if (id >= 0 && id < 4) vars[id]->Set(value);
    if (id == SCALE) scale_.Set(static_cast<int16_t>(value));
}

void ui_param_float_out::level_out_normalise(generic_variable* changed) {
    if (reentry_) return;
    reentry_ = 1;
    const float lo = sanitised(lo_.Get()), hi = sanitised(hi_.Get());
    if (changed == &unscaled_ || changed == &hi_ || changed == &lo_) {
        const float u = std::clamp(sanitised(unscaled_.Get()), 0.0f, 1.0f);
        scaled_.Set(lo + u * (hi - lo));
    }
    if (changed == &scaled_ || changed == &scale_) {
        const float s = scaled_.Get();
        const float position = scale_.Get() == SCALE_VU ? vu_stretch_position(s) : patch_parameter_position(s, lo, hi);
        unscaled_.Set(position);
    }
    const float s = sanitised(scaled_.Get());
    if (static_cast<float>(GetDoubleValue(-1)) != s) CControl::SetDoubleValue(-1, s);
    reentry_ = 0;
}

double ui_param_float_out::ScaledLevel(float r) const {
    if (scale_.Get() == SCALE_VOLTS) return r * 10.0;
    return !(r >= 1e-8f) ? -150.0 : 20.0 * std::log10(r) + 10.0;  // NaN reads as silence
}

void ui_param_float_out::Refresh() {
    auto* unit = dynamic_cast<level_unit_face*>(engine_object());
    if (!unit) return;
    const double s = ScaledLevel(unit->level_reading());
    scaled_.Set(static_cast<float>(s));
    StoreValueText(0, double_to_text(s));
    CControl::OnValueChanged(true);
}

float ui_param_float_out::get_normalised() { return patch_parameter_position(scaled_.Get(), lo_.Get(), hi_.Get()); }
