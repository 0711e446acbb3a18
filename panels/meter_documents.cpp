#include "panels/meter_documents.h"

#include <cmath>

#include "common/conversions.h"
#include "document/archive/archive.h"
#include "document/pin_types.h"
#include "document/plug.h"
#include "gui/bmp_ctrl.h"
#include "gui/skins/anim_bitmap.h"
#include "gui/text_label.h"
#include "gui/widgets/control_mapper_param.h"
#include "modules/dsp/ug_led.h"
#include "modules/dsp/ug_volt_meter.h"

KV_IMPLEMENT_SERIAL(Ctl_LED, CControl, 1, false)
KV_IMPLEMENT_SERIAL(Ctl_PeakMeter, CControl, 1, false)
KV_IMPLEMENT_SERIAL(Ctl_VoltMeter, CControl, 1, false)
KV_IMPLEMENT_SERIAL(CLED, CUG, 1, false)

namespace {
float unit_interval(float x) { return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f; }  // NaN gives 0

// The LED's lamp and the peak meter's bar: the unit's display 0..100 as 0..1.
bool read_led_unit(ug_base* engine, float& level) {
    auto* unit = dynamic_cast<ug_led*>(engine);
    if (!unit) return false;
    level = unit->display() * 0.01f;
    return true;
}

}  // namespace

Ctl_MeterBase::Ctl_MeterBase(Module_Info* type) : CControl(type) {
    set_table_size(1);
    SetDatatype(DT_DOUBLE);
}

void Ctl_MeterBase::Refresh() {
    float level = 0.0f;
    if (!ReadEngine(level)) return;
    display_level_ = level;
    StoreValueText(0, double_to_text(level));
    CControl::OnValueChanged(true);
}

void Ctl_MeterBase::DecorateWithBitmap(CVisualOb& group, const char* image_name) {
    CUG::DecorateView(group);
    auto* control = new CMyBmpCtrl(image_name, new control_mapper_bmc_param(this));
    control->SetFlags(VF_INPUT_DISABLED, true);
    group.AddOwnedChild(control);
}

float Ctl_MeterBase::get_normalised() { return unit_interval(display_level_); }

bool Ctl_LED::ReadEngine(float& level) { return read_led_unit(engine_object(), level); }

bool Ctl_PeakMeter::ReadEngine(float& level) { return read_led_unit(engine_object(), level); }

void Ctl_VoltMeter::DecorateView(CVisualOb& group) {
    CUG::DecorateView(group);
    auto* label = new CMyTextLabel("", {}, false);
    label->SetBackColor(0x000000);
    label->SetParameter(this);
    group.AddOwnedChild(label);
}

float Ctl_VoltMeter::get_normalised() { return unit_interval(CControl::get_normalised()); }

bool Ctl_VoltMeter::ReadEngine(float& level) {
    auto* unit = dynamic_cast<ug_volt_meter*>(engine_object());
    if (!unit) return false;
    float r = unit->display();
    CPlug2* mode = FindPlug("Mode");
    if (mode && text_to_int(mode->GetValueText(), 10) == ug_volt_meter::MODE_AC_RMS) r = std::sqrt(r);
    level = r * 10.0f;
    return true;
}

std::string Ctl_VoltMeter::GetValueText(int32_t) {
    // The reading as stored (by the refresh, or by a program or bank the
    // host gave back), so that a stored text reads back as itself.
    const double v = GetDoubleValue(0);
    return double_to_fixed_text(v, v < 1.0 ? 3 : v < 100.0 ? 2 : 1);
}

void CLED::Serialize(CArchive& ar) {
    CUG::Serialize(ar);
    rect_.left = ar.ReadInt();
    rect_.top = ar.ReadInt();
    rect_.right = ar.ReadInt();
    rect_.bottom = ar.ReadInt();
}
