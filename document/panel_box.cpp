/*
 * Gives a panel frame its one parameter, which reads and writes the title through the object's own
 * GetName and SetName. Loading fills the title and rectangle, and the window comes from the
 * installed panel layer, so there is no view without one.
 */
#include "document/panel_box.h"

#include "document/load_version.h"
#include "document/module_type_resolver.h"
#include "document/panel_services.h"

KV_IMPLEMENT_SERIAL(CPanelBox2, CDocOb, 1, false)

CPanelBox2::CPanelBox2(Module_Info* type) : CDocOb(type) {
    parameters_.push_back(std::make_unique<parameter_cug_xtra2>(this, "Title", &CPanelBox2::SetName,
                                                                &CPanelBox2::GetName, false, std::string()));
}

CPanelBox2::~CPanelBox2() {
    // Sent first, while the title, rectangle and parameter still exist for a listener that looks
    // at the object.
    notify_parent_child_gone(*this);
    parameters_.clear();
}

CDocOb* CPanelBox2::Create(Module_Info* type) { return new CPanelBox2(type); }

void CPanelBox2::Serialize(CArchive& ar) {
    if (ar.IsStoring()) throw_archive_error(CArchiveException::writeOnly);
    // Old files hold no base fields here; reading them would consume the title's bytes.
    if (get_load_version() <= 40)
        SetType(find_module_type("Panel Group"));
    else
        CDocOb::Serialize(ar);
    title_ = ar.ReadString();
    rect_.Read(ar);
}

CVisualOb* CPanelBox2::CreateView(int32_t view_kind) {
    if (view_kind != VIEW_PANEL) return nullptr;
    PanelServices* panel = panel_services();
    return panel ? panel->CreatePanelBoxWnd(*this) : nullptr;
}

void CPanelBox2::SetName(const std::string& name) {
    title_ = name;
    Notify(NC_NAME, 0);
}

ParameterIterator* CPanelBox2::IterateParameters() { return new it_parameter_list(parameters_); }
