#pragma once
// Writers of the records a host owns. Each writes only the fields the
// interface defines and never clears a record whole: hosts pass records of
// their own size (some hosts' pin record ends after the short label, 48
// bytes short of the full layout, and lives on their stack).
#include <cstddef>
#include <cstdint>
#include <string>

struct VstPinProperties;

// Copies at most `max_chars` characters of `text` into `dst` and ends it;
// nothing after the terminator is touched.
void copy_host_text(char* dst, const std::string& text, size_t max_chars);

// Fills a fixed text field of `field_size` bytes: the text cut to
// field_size - 1 characters, then zeros to the end of the field.
void fill_host_text_field(char* field, size_t field_size, const std::string& text);

// The pin's label (63 characters), flags, arrangement type and short label
// (7 characters); the reserved tail of the record is left as the host gave it.
void write_pin_properties(VstPinProperties* record, const std::string& name, int32_t flags,
                          int32_t arrangement_type = 0);
