#include "gui/gui_panel_services.h"

#include <memory>

#include "document/container.h"
#include "document/cug_with_patches.h"
#include "document/document_link.h"
#include "gui/dialogs/modeless_dialogs.h"
#include "gui/dialogs/patch_copy.h"
#include "gui/line_wnd.h"
#include "gui/my_view.h"

GuiPanelServices& gui_panel_services() {
    static GuiPanelServices services;
    return services;
}

CVisualOb* GuiPanelServices::CreateDefaultControl(generic_parameter&) { return nullptr; }

CVisualOb* GuiPanelServices::CreateModuleBox(CUG&, int32_t) { return nullptr; }

void GuiPanelServices::DecorateModuleBox(CUG&, CVisualOb&) {}

CVisualOb* GuiPanelServices::CreateWireLine(CLine2& wire) { return new CLineWnd(&wire); }

CVisualOb* GuiPanelServices::CreatePanelRoot(CContainer& container) {
    auto* root = new CMyView;
    root->SetContainer(&container);
    return root;
}

CVisualOb* GuiPanelServices::CreateScrollDecorator(CVisualOb*, int32_t, KvPoint) { return nullptr; }

void GuiPanelServices::OpenPatchCopy(CUG_with_patches& module) {
    ApplicationLink* app = module.GetApplication();
    void* owner = app ? app->DialogOwnerWindow() : nullptr;
    if (!owner) return;  // no editor open: nothing to own the dialog
    modeless_dialogs::Open(std::make_unique<dlg_patch_mgr>(&module, owner));
}
