#include "gui/gui_panel_services.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "document/container.h"
#include "document/cug_with_patches.h"
#include "document/document_link.h"
#include "document/module_info.h"
#include "document/plug.h"
#include "common/enum_list.h"
#include "document/pin_types.h"
#include "gui/bmp_ctrl.h"
#include "gui/control_frame2.h"
#include "gui/control_group_auto_size.h"
#include "gui/ctl_wnd.h"
#include "gui/group.h"
#include "gui/widgets/control_mapper_param.h"
#include "gui/widgets/my_browse_button.h"
#include "gui/widgets/my_combobox.h"
#include "gui/widgets/my_edit.h"
#include "gui/widgets/my_spin_button_ctrl.h"
#include "gui/widgets/param_msg_map.h"
#include "gui/dialogs/modeless_dialogs.h"
#include "gui/dialogs/patch_copy.h"
#include "gui/dialogs/pattern_copy.h"
#include "panels/patt_seq.h"
#include "gui/line_wnd.h"
#include "gui/module_title.h"
#include "gui/my_view.h"
#include "gui/scroll_decorator.h"
#include "gui/text_label.h"
#include "gui/title_icons.h"
#include "gui/widgets/panel_box_wnd.h"
#include "gui/widgets/patch_sel_decorator.h"
#include "gui/widgets/plug_wnd.h"
#include "gui/widgets/portal_wnd.h"
#include "gui/widgets/program_strip.h"
#include "gui/widgets/properties_panel.h"
#include "gui/widgets/tab_box_wnd.h"

GuiPanelServices& gui_panel_services() {
    static GuiPanelServices services;
    return services;
}

namespace {

// A properties panel's window is sized to its grid (up to the largest
// scrolled view).
constexpr int32_t kPropertiesScrollMode = 3;

// An edit box for a value of datatype 1, 3, 5 or 6 is 10 characters wide.
constexpr int32_t kValueEditChars = 10;

template <class T>
T* owned(T* visual) {
    visual->SetFlags(VF_OWNED, true);
    return visual;
}

// Default controls that fill their cell's width: drop-down lists, edit
// boxes, labels and grid groups.
template <class T>
T* filling(T* visual) {
    visual->SetFlags(VF_OWNED | VF_FILL_WIDTH, true);
    return visual;
}

// The drop-down's width in characters: the longest item of the list text
// that a comma follows (the last item does not count), within 2..12.
int32_t combo_width(const std::string& list) {
    size_t widest = 0;
    size_t start = 0;
    for (size_t comma = list.find(','); comma != std::string::npos; comma = list.find(',', start)) {
        widest = std::max(widest, comma - start);
        start = comma + 1;
    }
    return static_cast<int32_t>(std::clamp<size_t>(widest, 2, 12));
}

bool is_range_list(const std::string& list) {
    if (list.size() < 5) return false;
    std::string head = list.substr(0, 5);
    for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return head == "range";
}

CVisualOb* enum_control(generic_parameter& p) {
    const std::string list = p.GetListText();
    if (!is_range_list(list)) {
        auto* combo = filling(new CMyCombobox);
        combo->SetWidthChars(combo_width(list));
        combo->SetParameter(&p);
        return combo;
    }
    auto* group = filling(new CGroup);
    auto* edit = filling(new CMyEdit(p.GetDatatype()));
    auto* spin = owned(new CMySpinButtonCtrl);
    edit->SetParameter(&p);
    spin->SetParameter(&p);
    spin->SetBuddy(edit);
    group->AddChildAt(edit, 0, 0);
    group->AddChildAt(spin, 0, 1);
    return group;
}

// The knob, and beside it the default control of a view of the parameter's
// displayed value (the group owns the view).
CVisualOb* knob_control(generic_parameter& p) {
    auto* group = filling(new CGroup);
    group->AddChildAt(owned(new CMyBmpCtrl("knob_sm", new control_mapper_bmc_param(&p))), 0, 0);
    auto* value = new ParamMsgMap(&p, ParamMsgMap::kValue);
    group->AddOwnedChild(value);
    if (CVisualOb* shown = value->create_default_control()) group->AddChildAt(shown, 0, 1);
    return group;
}

CVisualOb* value_control(generic_parameter& p) {
    if (!p.IsValueEditable()) {
        auto* label = filling(new CMyTextLabel("", {}, true));
        label->SetTextColor(0x000000);
        label->SetParameter(&p);
        return label;
    }
    auto* edit = filling(new CMyEdit(p.GetDatatype(), kValueEditChars));
    edit->SetParameter(&p);
    if (!p.IsFileName()) return edit;
    auto* group = filling(new CGroup);
    auto* browse = owned(new CMyBrowseButton(group));
    browse->SetParameter(&p);
    group->AddChildAt(edit, 0, 0);
    group->AddChildAt(browse, 0, 1);
    return group;
}

}  // namespace

CVisualOb* GuiPanelServices::CreateDefaultControl(generic_parameter& p) {
    CVisualOb* control = nullptr;
    switch (p.GetDatatype()) {
        case DT_ENUM: control = enum_control(p); break;
        case DT_MIDI: return nullptr;
        case DT_BOOL: control = new CMyBmpCtrl("button_sm", new control_mapper_bmc_param(&p)); break;
        case DT_KNOB: control = knob_control(p); break;
        case DT_TEXT:
        case DT_DOUBLE:
        case DT_FSAMPLE:
        case DT_FLOAT: control = value_control(p); break;
        default: return nullptr;
    }
    return owned(control);
}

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

void GuiPanelServices::AddPropertiesPanel(CDocOb& object, CVisualOb& group) {
    if (CVisualOb* scroll = CreateScrollDecorator(new CControlClient_properties(object), kPropertiesScrollMode, {}))
        group.AddOwnedChild(scroll);
}

CVisualOb* GuiPanelServices::CreatePinLabel(CPlug2& pin) { return new CPlugWnd(&pin); }

CVisualOb* GuiPanelServices::CreatePanelBoxWnd(CPanelBox2& box) { return new CPanelBoxWnd(&box); }

CVisualOb* GuiPanelServices::CreatePortalWnd(CPortal& portal) { return new CPortalWnd(&portal); }

CVisualOb* GuiPanelServices::CreateTabBoxWnd(CTabBox& box) { return new CTabBoxWnd(&box); }

CVisualOb* GuiPanelServices::WrapWithPatchSelector(CUG_with_patches& module, CVisualOb* panel) {
    auto* strip = new CPatchSelDecorator(module);
    strip->AddChildAt(panel, 1, 0);
    return strip;
}

CVisualOb* GuiPanelServices::CreateControlFrame(CDocOb& object) { return new control_frame2(&object); }

CVisualOb* GuiPanelServices::CreateControlsGroup(CContainer& container) {
    auto* group = new control_group_auto_size;
    group->WatchContainer(&container);
    return group;
}

void GuiPanelServices::AddProgramStrip(CUG_with_patches& module, CVisualOb& box) {
    program_strip_window::AddTo(module, box);
}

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
