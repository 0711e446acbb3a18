/*
 * Carries out a panel button's command on a document. SetValue picks the action by type: some go
 * straight to the document or the sequencer, others step the program parameter or open a popup.
 * The file menu records its anchor as the thread's menu target, so that route_menu_command can
 * deliver the choice there, and OnCommand passes a command on to the document.
 */
#include "gui/widgets/control_mapper_menu.h"

#include <algorithm>

#include "common/enum_list.h"
#include "document/cug_with_patches.h"
#include "document/doc_ob.h"
#include "gui/visual_ob.h"
#include "gui/visual_state.h"
#include "platform/menu.h"

control_mapper_bmc_menu::control_mapper_bmc_menu(int32_t type, CDocOb* document_object, pattern_commands* sequencer)
    : doc_(document_object), sequencer_(sequencer), type_(type) {}

generic_parameter* control_mapper_bmc_menu::program_parameter(const char* name) {
    // The lookup with false wins and the one with true is the fallback. SetValue has already
    // checked that doc_ is not null.
    generic_parameter* p = doc_->FindParameter(name, false);
    return p ? p : doc_->FindParameter(name, true);
}

void control_mapper_bmc_menu::step_program(int32_t delta) {
    generic_parameter* p = program_parameter("Program");
    if (!p) return;
    const int32_t current = enum_list_number(p->GetValueText());
    // Stops at the ends instead of wrapping: a step back from 0 stays at 0, and with a maximum of
    // 127 a step on from 127 stays at 127.
    const int32_t next = delta < 0 ? std::max(current - 1, 0) : std::min(current + 1, p->get_maximum());
    p->SetValueText(std::to_string(next));
}

void control_mapper_bmc_menu::popup_program_list() {
    generic_parameter* p = program_parameter("Program Name");
    if (!p) p = program_parameter("Program");
    CVisualOb* c = control();
    if (!p || !c) return;
    const KvPoint corner = c->ClientToScreen(0, 0);
    c->PopupEnumMenu(corner.x, corner.y, *p);
}

void control_mapper_bmc_menu::popup_file_menu() {
    if (!anchor_) return;
    CMenu menu;
    menu.AppendItem(CMD_LOAD_BANK, "Load Bank");
    menu.AppendItem(CMD_SAVE_BANK, "Save Bank");
    menu.AppendItem(CMD_LOAD_INST, "Load Inst");
    menu.AppendItem(CMD_SAVE_INST, "Save Inst");
    const KvPoint corner = anchor_->ClientToScreen(0, 0);
    // Must be set before the menu opens, since route_menu_command drops a command that has no
    // target.
    visual_state().menu_target = anchor_;
    menu.TrackPopupMenu(corner.x, corner.y, anchor_->GetWnd());
}

void control_mapper_bmc_menu::SetValue(float x) {
    // CMyButton sends 1 on a press and 0 on a release, so one click acts once.
    if (x != 0.0f || !doc_) return;
    switch (type_) {
        case MMT_HELP: doc_->OnCommand(CMD_HELP); break;
        case MMT_PROGRAM_LIST: popup_program_list(); break;
        case MMT_FILE_MENU: popup_file_menu(); break;
        case MMT_PREVIOUS_PROGRAM: step_program(-1); break;
        case MMT_NEXT_PROGRAM: step_program(1); break;
        case MMT_CLEAR_PATTERN:
            // The sequencer is optional; without one the two pattern commands do nothing.
            if (sequencer_) sequencer_->ClearPattern(1);
            break;
        case MMT_COPY_PATTERN:
            if (sequencer_) sequencer_->CopyPatternDialog();
            break;
        case MMT_COPY_PROGRAMS: doc_->OnCommand(CMD_COPY_PROGRAMS); break;
        default: break;
    }
}

void control_mapper_bmc_menu::OnCommand(int32_t, int32_t command_id) {
    if (doc_) doc_->OnCommand(command_id);
}
