/*
 * Presents one stored value per program as a position between two bounds that are kept as pin
 * texts. Reading the value snaps it by the current appearance and bounds, so a change of those
 * pins alters what is read without touching what is stored. The normalised calls convert between
 * that value and the 0..1 position the widgets work with.
 */
#include "panels/slider.h"

#include <cmath>

#include "common/conversions.h"
#include "document/plug.h"
#include "engine/ug_control.h"
#include "modules/dsp/ug_slider.h"

KV_IMPLEMENT_SERIAL(Ctl_Slider, CControl, 1, false)

namespace {

std::string volts_text(double v) { return double_to_fixed_text(v, 3); }

}  // namespace

Ctl_Slider::Ctl_Slider(Module_Info* type) : CControl(type) { SetDatatype(DT_DOUBLE); }

double Ctl_Slider::pin_number(const char* name, double fallback) {
    CPlug2* p = FindPlug(name);
    // The fallback covers a missing pin only; the text of an existing pin is converted whatever it
    // holds.
    return p ? text_to_double(p->GetValueText()) : fallback;
}

int32_t Ctl_Slider::appearance() {
    CPlug2* p = FindPlug("Appearance");
    return p ? text_to_int(p->GetValueText(), 10) : 0;
}

double Ctl_Slider::lo_value() { return pin_number("Lo Value", 0.0); }
double Ctl_Slider::hi_value() { return pin_number("Hi Value", 10.0); }

double Ctl_Slider::GetDoubleValue(int32_t patch) {
    const double stored = CControl::GetDoubleValue(patch);
    if (table_pins_) return slider_snap(table_pins_->appearance, table_pins_->lo, table_pins_->hi, stored);
    return slider_snap(appearance(), lo_value(), hi_value(), stored);
}

std::unique_ptr<control_value_table> Ctl_Slider::MakeValueTable() {
    // While this is set, GetDoubleValue uses these copies instead of looking up and parsing three
    // pins for each call.
    table_pins_ = snap_pins{appearance(), lo_value(), hi_value()};
    std::unique_ptr<control_value_table> t;
    try {
        t = CControl::MakeValueTable();
    } catch (...) {
        // The copies must go on failure too, or later reads would keep snapping by old bounds.
        table_pins_.reset();
        throw;
    }
    table_pins_.reset();
    return t;
}

void Ctl_Slider::SetRange(const pin_range& range) {
    // The bounds are stored as text with three decimals, so a minimum of 0.12345 is not kept in
    // full.
    if (CPlug2* lo = FindPlug("Lo Value")) lo->SetValueText(volts_text(range.value_min));
    if (CPlug2* hi = FindPlug("Hi Value")) hi->SetValueText(volts_text(range.value_max));
}

bool Ctl_Slider::GetValueRange(double& lo, double& hi) {
    lo = lo_value();
    hi = hi_value();
    return true;
}

void Ctl_Slider::OnPlugValueChanged(CPlug2* pin) {
    CControl::OnPlugValueChanged(pin);
    const std::string& name = pin->GetName();
    if (name == "Lo Value" || name == "Hi Value") RefreshDisplay();
}

float Ctl_Slider::get_normalised() {
    const double lo = lo_value(), hi = hi_value();
    const double v = GetDoubleValue(-1);
    if (hi == lo) return v < lo ? 0.0f : 1.0f;
    // Reversed bounds work as well: from 10 down to 0, a value of 2.5 gives 0.75.
    const double n = (v - lo) / (hi - lo);
    if (n < 0.0) return 0.0f;
    return n < 1.0 ? static_cast<float>(n) : 1.0f;  // NaN gives 1
}

// Nothing is snapped here; for a button the snap happens when GetDoubleValue reads the value back.
void Ctl_Slider::set_normalised(float x) { SetDoubleValue(-1, value_in_range(lo_value(), hi_value(), x)); }

std::string Ctl_Slider::text_for_normalised(float x) { return volts_text(value_in_range(lo_value(), hi_value(), x)); }
