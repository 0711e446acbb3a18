// The panel, menu, commands and module box of a "VST Plugin" module.
#include <cstdio>

#include "document/message_box.h"
#include "document/panel_services.h"
#include "gui/skins/scoped_skin_font.h"
#include "gui/visual_ob.h"
#include "hosting/control_client_vst1.h"
#include "hosting/control_client_vst2.h"
#include "hosting/ctl_vst_plugin.h"
#include "platform/dc.h"
#include "platform/menu.h"
#include "platform/vst2/vst2_opcodes.h"

// Connects a hosted VST plug-in to the user interface: its panel, its context menu with the
// commands behind it, and the drawing and clicks of its box. The ids added to the menu come back
// through the command handler, which leads to the program load and save methods or to the panel
// window. Much depends on whether the wrapper holds a loaded plug-in: without one the plug-in's
// menu items are left out, the box shows an error text in place of the program list, and clicks on
// it do nothing.
const char* const kVstPanelTwiceText = "Can't open VST Panel twice";

namespace {

constexpr int32_t kPanelScrollMode = 3;
constexpr uint32_t kLoadErrorColour = 0x0028FF;  // RGB(255, 40, 0)

}  // namespace

void Ctl_VST_Plugin::OpenPanel(CVisualOb& group) {
    if (group.GetViewId() == VIEW_PROPERTIES) {
        CDocOb::AddPropertiesPanel(group);
        return;
    }
    // Tested before a client is created, so a refused second panel leaves nothing to clean up.
    if (wrapper_.editorOpen()) {
        show_message_box(kVstPanelTwiceText);
        return;
    }
    CVisualOb* client = nullptr;
    // The plug-in's own editor is used when it has one, unless generic_panel_ asks for the other
    // client.
    if ((wrapper_.getFlags() & effFlagsHasEditor) && !generic_panel_)
        client = new CControlClient_vst2(&wrapper_);
    else
        client = new CControlClient_vst1(this);
    PanelServices* panel = panel_services();
    CVisualOb* scroll = panel ? panel->CreateScrollDecorator(client, kPanelScrollMode, {}) : nullptr;
    // Without panel services, or when no decorator comes back, the bare client is wrapped and
    // added instead.
    group.AddOwnedChild(WrapWithPatchSelector(scroll ? scroll : client));
}

void Ctl_VST_Plugin::AddContextMenuItems(CMenu* menu, int32_t x, int32_t y, int32_t view_kind) {
    CUG_with_patches::AddContextMenuItems(menu, x, y, view_kind);
    if (!menu || !wrapper_.isLoaded()) return;
    menu->AppendItem(CMD_VST_PANEL_EDIT, "Panel Edit...");
    menu->AppendSeparator();
    menu->AppendItem(CMD_VST_LOAD_BANK, "Load Bank");
    menu->AppendItem(CMD_VST_SAVE_BANK, "Save Bank");
    menu->AppendItem(CMD_VST_LOAD_INST, "Load Inst");
    menu->AppendItem(CMD_VST_SAVE_INST, "Save Inst");
}

void Ctl_VST_Plugin::OnCommand(int32_t command_id) {
    const bool one_program = command_id == CMD_VST_LOAD_INST || command_id == CMD_VST_SAVE_INST;
    switch (command_id) {
        case CMD_VST_LOAD_BANK:
        case CMD_VST_LOAD_INST:
            if (wrapper_.isLoaded()) LoadPrograms(one_program, {});
            return;
        case CMD_VST_SAVE_BANK:
        case CMD_VST_SAVE_INST:
            if (!wrapper_.isLoaded()) return;
            // Plug-ins that keep their programs as chunks are saved by SaveFxFile, the others
            // parameter by parameter in SaveProgramFile.
            if (UsesFxFiles())
                SaveFxFile(one_program, {});
            else
                SaveProgramFile(one_program, {});
            return;
        case CMD_VST_PANEL_EDIT:
            OpenPanelWindow();
            return;
        default: CUG_with_patches::OnCommand(command_id); return;
    }
}

void Ctl_VST_Plugin::OpenPanelWindow() {
    if (wrapper_.isLoaded()) CUG_with_patches::OpenPanelWindow();
}

void Ctl_VST_Plugin::DecorateView(CVisualOb& box) {
    CUG_with_patches::DecorateView(box);
    if (box.GetViewId() == VIEW_STRUCTURE) CreateVisual(box);
}

void Ctl_VST_Plugin::DrawBox(CWnd* window, CDC& dc) {
    // A window that is no CVisualOb gives null here, and the font is then chosen without a skin.
    auto* visual = dynamic_cast<CVisualOb*>(window);
    ScopedSkinFont font(visual ? visual->GetSkin() : nullptr, dc, "tty", 0);
    dc.SetBkMode(KV_TRANSPARENT);
    if (wrapper_.isLoaded()) {
        PaintProgramList(window, dc);
    } else {
        const uint32_t old = dc.SetTextColor(kLoadErrorColour);
        dc.TextAt(0, 20, "LOAD ERROR");
        // Puts the old colour back so that the creation time below is not drawn in the error
        // colour.
        dc.SetTextColor(old);
    }
    // A negative minute means there is no time to show. Hour 9 and minute 5 give "CREATED 9:05".
    if (dll_minute_ >= 0) {
        char created[48];
        std::snprintf(created, sizeof created, "CREATED %d:%02d", static_cast<int>(dll_hour_),
                      static_cast<int>(dll_minute_));
        dc.TextAt(2, 30, created);
    }
}

void Ctl_VST_Plugin::OnBoxClick(CWnd* window, KvPoint point) {
    if (wrapper_.isLoaded()) OnProgramListClick(window, point);
}
