#include "document/cug_with_patches.h"

#include "document/archive/archive_exception.h"
#include "document/notifier.h"
#include "document/panel_services.h"

KV_IMPLEMENT_SERIAL(CUG_with_patches, CUG, 1, false)

CUG_with_patches::CUG_with_patches(Module_Info* type) : CUG(type), program_names_(kProgramCount) {}

CUG_with_patches::~CUG_with_patches() = default;

void CUG_with_patches::Serialize(CArchive& ar) { CUG::Serialize(ar); }

void CUG_with_patches::OpenPanelWindow() {
    if (DocumentLink* doc = GetDocument()) doc->OpenWindow(this, VIEW_PANEL, GetName(), -1);
}

void CUG_with_patches::NotifyProgramChanged() { Notify(NC_PROGRAM, 0); }

void CUG_with_patches::OnCommand(int32_t command_id) {
    if (command_id == CMD_COPY_PROGRAMS) {
        if (PanelServices* panel = panel_services()) panel->OpenPatchCopy(*this);
        return;
    }
    CUG::OnCommand(command_id);
}

CVisualOb* CUG_with_patches::WrapWithPatchSelector(CVisualOb* panel) {
    PanelServices* services = panel_services();
    CVisualOb* strip = services ? services->WrapWithPatchSelector(*this, panel) : nullptr;
    return strip ? strip : panel;
}
