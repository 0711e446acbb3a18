/*
 * Turns a container's skin, current program and program name into text and back, with kind_
 * choosing the setting in each switch. Values are fetched from the container on each call, and
 * skins are exchanged as indexes into the skin manager found from the container's current skin.
 */
#include "document/parameter_cug_xtra.h"

#include <algorithm>
#include <cstdlib>

#include "common/enum_list.h"
#include "document/container.h"
#include "document/pin_types.h"
#include "gui/skins/skin_info.h"
#include "gui/skins/skin_manager.h"

std::string parameter_cug_xtra::GetName() {
    switch (kind_) {
        case 0: return "Skin";
        case 1: return "Program";
        case 2: return "Program Name";
        default: return "error";
    }
}

int32_t parameter_cug_xtra::GetDatatype() { return kind_ == 0 ? DT_ENUM : DT_TEXT; }

std::string parameter_cug_xtra::GetValueText() {
    switch (kind_) {
        // A container without a skin reports index 0.
        case 0: return std::to_string(owner_->GetSkin() ? owner_->GetSkin()->index() : 0);
        case 1: return std::to_string(owner_->GetCurrentProgram());
        case 2: return owner_->GetCurrentProgramName();
        default: return "error";
    }
}

void parameter_cug_xtra::SetValueText(const std::string& text) {
    switch (kind_) {
        case 0:
            // Text that does not start with a number is read by strtol as 0, so it asks for the
            // skin at index 0.
            owner_->SetSkin(SkinManager::For(owner_->GetSkin()).GetSkinByIndex(static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10))));
            break;
        case 1: {
            // Held to the programs there are, so that the current program's
            // name can always be read.
            const long program = std::clamp(std::strtol(text.c_str(), nullptr, 10), 0L, 127L);
            // The text "200" arrives here as 127, "-3" as 0 and "abc" as 0.
            owner_->SetCurrentProgram(static_cast<int32_t>(program));
            break;
        }
        case 2: owner_->SetCurrentProgramName(text); break;
        default: break;
    }
}

std::string parameter_cug_xtra::GetListText() {
    if (kind_ == 0) return SkinManager::For(owner_->GetSkin()).GetSkinNames();
    // Of the other kinds only the program name offers a list, although its datatype is text.
    if (kind_ != 2) return {};
    std::string s;
    const auto& names = owner_->program_names();
    for (size_t i = 0; i < names.size(); ++i) {
        if (i) s += ",";
        s += enum_list_entry(names[i], i == 0);
        // Only the first entry carries an explicit value, which starts the numbering at 0.
        if (i == 0) s += "=0";
    }
    return s;
}

int32_t parameter_cug_xtra::get_maximum() {
    switch (kind_) {
        // The last valid index, so 5 skins give 4.
        case 0: return SkinManager::For(owner_->GetSkin()).GetSkinCount() - 1;
        case 1:
        case 2: return 127;
        default: return 0;
    }
}
