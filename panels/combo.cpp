#include "panels/combo.h"

#include "common/enum_list.h"
#include "document/plug.h"
#include "modules/dsp/ug_combobox.h"

KV_IMPLEMENT_SERIAL(Ctl_Combo, CControl, 1, false)

Ctl_Combo::Ctl_Combo(Module_Info* type) : CControl(type) { SetDatatype(DT_ENUM); }

std::string Ctl_Combo::GetListText() {
    CPlug2* choice = FindPlug("Choice");
    CPlug2* far = choice ? choice->GetConnectedPlug() : nullptr;
    std::string list = far ? far->GetListText() : std::string();
    return list.empty() ? std::string(kNoList) : list;
}

bool Ctl_Combo::GetValueRange(double& lo, double& hi) {
    const std::string list = GetListText();
    if (list == kNoList) return false;
    const EnumRange r = enum_list_range(list);
    lo = r.min;
    hi = r.max;
    return true;
}

ug_base* Ctl_Combo::CreateEngineObject() {
    ug_base* u = CControl::CreateEngineObject();
    if (auto* unit = dynamic_cast<ug_combobox*>(u)) {
        const EnumRange r = enum_list_range(GetListText());
        unit->set_range(static_cast<int16_t>(r.min), static_cast<int16_t>(r.max));
    }
    return u;
}
