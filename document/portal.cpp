#include "document/portal.h"

#include "common/it_enum_list.h"
#include "document/cug.h"
#include "document/load_version.h"
#include "document/panel_services.h"

KV_IMPLEMENT_SERIAL(CPortal, CDocOb, 1, false)

namespace {

// The classes whose panel a sub panel can show.
bool has_panel_of_its_own(const CDocOb& child) {
    return is_kind_of_class_named(child, "CContainer") || is_kind_of_class_named(child, "Ctl_VST_Plugin");
}

}  // namespace

CPortal::CPortal(Module_Info* type) : CDocOb(type) {
    parameters_.push_back(std::make_unique<parameter_cug_xtra2>(this, "Sub Panel", &CPortal::SetTargetIndex,
                                                                &CPortal::GetTargetIndex, &CPortal::GetTargetList));
    parameters_.push_back(std::make_unique<parameter_cug_xtra2>(this, "Scroll Bars", &CPortal::SetScrollMode,
                                                                &CPortal::GetScrollMode, "Auto,None,Enable"));
}

CPortal::~CPortal() {
    notify_parent_child_gone(*this);
    parameters_.clear();
}

CDocOb* CPortal::Create(Module_Info* type) { return new CPortal(type); }

void CPortal::Serialize(CArchive& ar) {
    CDocOb::Serialize(ar);
    target_name_ = ar.ReadString();
    rect_.Read(ar);
    scroll_mode_ = get_load_version() < 68 ? SCROLL_OLD_FILE : ar.ReadInt();
}

CVisualOb* CPortal::CreateView(int32_t view_kind) {
    if (view_kind != VIEW_PANEL) return nullptr;
    PanelServices* panel = panel_services();
    return panel ? panel->CreatePortalWnd(*this) : nullptr;
}

ParameterIterator* CPortal::IterateParameters() { return new it_parameter_list(parameters_); }

void CPortal::settings_changed() {
    Notify(NC_SUB_PANEL, notify_arg(this));
    notify_parent_structure(*this);
}

void CPortal::SetScrollMode(int32_t mode) {
    scroll_mode_ = mode;
    settings_changed();
}

std::string CPortal::GetTargetList() {
    std::string list = kNoTarget;
    for (CDocOb* child : sibling_objects(*this))
        if (dynamic_cast<CUG*>(child) && has_panel_of_its_own(*child)) list += "," + child->GetName();
    target_list_ = list;
    return list;
}

int32_t CPortal::GetTargetIndex() {
    it_enum_list it(target_list_);
    for (it.First(); !it.IsDone(); it.Next())
        if (it.CurrentItem().text == target_name_) return it.CurrentItem().value;
    return 0;
}

void CPortal::SetTargetIndex(int32_t number) {
    it_enum_list it(target_list_);
    for (it.First(); !it.IsDone(); it.Next()) {
        if (it.CurrentItem().value != number) continue;
        target_name_ = it.CurrentItem().text;
        settings_changed();
        return;
    }
}

CDocOb* CPortal::FindTarget() {
    if (target_name_.empty()) return nullptr;
    for (CDocOb* child : sibling_objects(*this))
        if (dynamic_cast<CUG*>(child) && child->GetName() == target_name_) return child;
    return nullptr;
}
