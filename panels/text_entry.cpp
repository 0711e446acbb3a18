#include "panels/text_entry.h"

#include "common/enum_list.h"
#include "document/plug.h"

KV_IMPLEMENT_SERIAL(Ctl_Text, CControl, 1, false)

Ctl_Text::Ctl_Text(Module_Info* type) : CControl(type) { SetDatatype(DT_TEXT); }

CPlug2* Ctl_Text::fed_pin() {
    CPlug2* out = FindPlug("Text Out");
    return out ? out->GetConnectedPlug() : nullptr;
}

bool Ctl_Text::IsFileName() {
    CPlug2* far = fed_pin();
    return far && far->IsFileName();
}

std::string Ctl_Text::GetFileExtension() {
    CPlug2* far = fed_pin();
    return far ? far->GetFileExtension() : std::string();
}

void Ctl_Text::SetFileType(const std::string& extension) {
    if (extension == file_type_) return;
    file_type_ = extension;
    NotifyStructureChanged();
}

std::string Ctl_Text::GetListText() {
    if (GetName() != kProgramNameTitle) return {};
    std::string list;
    const int32_t n = GetPatchCount();
    for (int32_t i = 0; i < n; ++i) {
        if (i > 0) list += ',';
        list += enum_list_entry(GetValueText(i), i == 0);
        list += '=';
        list += std::to_string(i);
    }
    return list;
}

int32_t Ctl_Text::get_maximum() {
    if (GetName() != kProgramNameTitle) return CControl::get_maximum();
    return GetPatchCount() - 1;
}
