#include "gui/dialogs/dlg_vst_about.h"

std::string about_field_text(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            out += "\r\n";
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

bool dlg_vst_about::OnInitDialog() {
    SetItemText(kTextField, about_field_text(text_));
    return true;
}
