#include "plugin/host_records.h"

#include <cstring>

#include "platform/vst2/vst2_records.h"

void copy_host_text(char* dst, const std::string& text, size_t max_chars) {
    if (!dst) return;
    const size_t n = text.size() < max_chars ? text.size() : max_chars;
    std::memcpy(dst, text.data(), n);
    dst[n] = '\0';
}

void fill_host_text_field(char* field, size_t field_size, const std::string& text) {
    if (!field || field_size == 0) return;
    const size_t n = text.size() < field_size - 1 ? text.size() : field_size - 1;
    std::memcpy(field, text.data(), n);
    std::memset(field + n, 0, field_size - n);
}

void write_pin_properties(VstPinProperties* record, const std::string& name, int32_t flags,
                          int32_t arrangement_type) {
    if (!record) return;
    fill_host_text_field(record->label, sizeof record->label, name);
    record->flags = flags;
    record->arrangementType = arrangement_type;
    fill_host_text_field(record->shortLabel, sizeof record->shortLabel, name);
}
