/*
 * Converts between text and the owner's value by whichever operations the constructor filled in.
 * The getter that is set tells the value's kind, with float tested first, then text, then integer.
 */
#include "document/parameter_cug_xtra2.h"

#include "common/conversions.h"
#include "document/pin_types.h"

std::string parameter_cug_xtra2::GetValueText() {
    if (get_float_) return double_to_text(get_float_());
    if (get_text_) return get_text_();
    return int_to_text(get_int_ ? get_int_() : 0);
}

void parameter_cug_xtra2::SetValueText(const std::string& text) {
    if (get_float_) {
        if (set_float_) set_float_(static_cast<float>(text_to_double(text)));
    } else if (get_text_) {
        if (set_text_) set_text_(text);
    } else if (set_int_) {
        set_int_(text_to_int(text, 10));
    }
    // Sent after the owner has the value, so a listener that reads it back sees the new one.
    notify_value_changed();
}

int32_t parameter_cug_xtra2::GetDatatype() { return list_.empty() && !get_list_ ? DT_TEXT : DT_ENUM; }

std::string parameter_cug_xtra2::GetListText() { return get_list_ ? get_list_() : list_; }
