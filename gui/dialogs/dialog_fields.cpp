#include "gui/dialogs/dialog_fields.h"

#include <cerrno>
#include <cstdlib>

#include "document/message_box.h"
#include "platform/dialog.h"

std::optional<int32_t> parse_int_field(const std::string& text) {
    size_t b = text.find_first_not_of(" \t");
    if (b == std::string::npos) return std::nullopt;
    size_t e = text.find_last_not_of(" \t");
    const std::string t = text.substr(b, e - b + 1);
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(t.c_str(), &end, 10);
    if (end == t.c_str() || *end != '\0' || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(v);
}

std::string int_field_range_message(int32_t lower, int32_t upper) {
    return "Enter a whole number from " + std::to_string(lower) + " to " + std::to_string(upper) + ".";
}

void write_int_field(CDialog& dialog, int32_t id, int32_t value) { dialog.SetItemText(id, std::to_string(value)); }

bool read_int_field(CDialog& dialog, int32_t id, int32_t lower, int32_t upper, int32_t& value) {
    const std::optional<int32_t> v = parse_int_field(dialog.GetItemText(id));
    if (v && *v >= lower && *v <= upper) {
        value = *v;
        return true;
    }
    show_message_box(int_field_range_message(lower, upper), MessageIcon::exclamation);
    dialog.FocusItem(id);
    return false;
}
