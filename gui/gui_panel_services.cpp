#include "gui/gui_panel_services.h"

#include <memory>

#include "document/container.h"
#include "document/cug_with_patches.h"
#include "document/document_link.h"
#include "document/module_info.h"
#include "document/plug.h"
#include "gui/ctl_wnd.h"
#include "gui/dialogs/modeless_dialogs.h"
#include "gui/dialogs/patch_copy.h"
#include "gui/dialogs/pattern_copy.h"
#include "panels/patt_seq.h"
#include "gui/line_wnd.h"
#include "gui/module_title.h"
#include "gui/my_view.h"
#include "gui/scroll_decorator.h"
#include "gui/title_icons.h"

GuiPanelServices& gui_panel_services() {
    static GuiPanelServices services;
    return services;
}

CVisualOb* GuiPanelServices::CreateDefaultControl(generic_parameter&) { return nullptr; }

CVisualOb* GuiPanelServices::CreateModuleBox(CUG& module, int32_t view_kind) {
    auto* box = new Ctl_Wnd(&module);
    if (view_kind == VIEW_STRUCTURE) box->SetFlags(VF_BUTTON_FACE, true);
    return box;
}

void GuiPanelServices::DecorateModuleBox(CUG& module, CVisualOb& box) {
    const int32_t view = box.GetViewId();
    if (view == VIEW_PANEL && !module.ShowsTitleOnPanel()) {
        auto* blank = new CMyTextLabel("   ", {}, true);
        blank->SetCentred(true);
        box.AddOwnedChild(blank);
    } else {
        auto* title = new CUGWndTitle(&module);
        title->SetIconMark(module.disabled_flag());
        title->SetText(module.GetName());
        title->SetFontCategory(view == VIEW_STRUCTURE ? "module_title" : "control_label");
        Module_Info* type = module.GetType();
        if (type && type->GetDisplayName() == "Container") title->set_icon_id(kContainerIcon);
        if (view == VIEW_PANEL) {
            title->SetTransparent(true);
            title->SetCentred(true);
        }
        box.AddOwnedChild(title);
    }
    if (view != VIEW_STRUCTURE) return;
    for (CPlug2* pin : module.ShownPins())
        if (CVisualOb* label = pin->CreateView(VIEW_STRUCTURE)) box.AddOwnedChild(label);
}

CVisualOb* GuiPanelServices::CreateWireLine(CLine2& wire) { return new CLineWnd(&wire); }

CVisualOb* GuiPanelServices::CreatePanelRoot(CContainer& container) {
    auto* root = new CMyView;
    root->SetContainer(&container);
    return root;
}

CVisualOb* GuiPanelServices::CreateScrollDecorator(CVisualOb* child, int32_t scroll_mode, KvPoint origin) {
    auto* scroll = new ScrollDecorator;
    scroll->set_scroll_mode(scroll_mode);
    scroll->ScrollTo(origin.x, origin.y);
    scroll->AddChild(child);
    return scroll;
}

void GuiPanelServices::OpenPatchCopy(CUG_with_patches& module) {
    ApplicationLink* app = module.GetApplication();
    void* owner = app ? app->DialogOwnerWindow() : nullptr;
    if (!owner) return;  // no editor open: nothing to own the dialog
    modeless_dialogs::Open(std::make_unique<dlg_patch_mgr>(&module, owner));
}

void GuiPanelServices::OpenPatternCopy(CPattSeq& sequencer) {
    ApplicationLink* app = sequencer.GetApplication();
    void* owner = app ? app->DialogOwnerWindow() : nullptr;
    if (!owner) return;  // no editor open: nothing to own the dialog
    auto d = std::make_unique<dlg_pattern_copy>(owner);
    d->SetSource(&sequencer);
    modeless_dialogs::Open(std::move(d));
}
