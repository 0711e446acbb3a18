#include "engine/control_values.h"

#include <algorithm>

int32_t control_value_table::entry(int32_t program, size_t count) const {
    if (program < 0) program = current_program;
    return program >= 0 && static_cast<size_t>(program) < count ? program : 0;
}

double control_value_table::number(int32_t program) const {
    if (numbers.empty()) return 0.0;
    return numbers[static_cast<size_t>(entry(program, numbers.size()))];
}

const std::string& control_value_table::text(int32_t program) const {
    static const std::string empty;
    if (texts.empty()) return empty;
    return texts[static_cast<size_t>(entry(program, texts.size()))];
}
