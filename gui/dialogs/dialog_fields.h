#pragma once
// Moving values between a dialog's controls and its members, with the
// range check the dialogs ask for. A value that does not pass is reported
// with a message box and the field gets the focus, so the dialog stays open
// for the user to correct it.
#include <cstdint>
#include <optional>
#include <string>

class CDialog;

// The whole text as a decimal integer (blanks around it allowed), or none.
std::optional<int32_t> parse_int_field(const std::string& text);
// The message shown for a value outside lower..upper (or no number).
std::string int_field_range_message(int32_t lower, int32_t upper);

void write_int_field(CDialog& dialog, int32_t id, int32_t value);
// The field's integer when it lies in lower..upper; otherwise the message,
// the focus to the field, and false.
bool read_int_field(CDialog& dialog, int32_t id, int32_t lower, int32_t upper, int32_t& value);
