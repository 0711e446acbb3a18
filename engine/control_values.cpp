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

control_values::~control_values() { current_.store(nullptr); }

void control_values::publish(std::unique_ptr<const control_value_table> table) {
    const control_value_table* now = table.get();
    kept_.push_back(std::move(table));
    // The store comes before the reader test: a reader that starts after a
    // test that found none sees the new table.
    current_.store(now);
    if (readers_.load() != 0) return;
    std::erase_if(kept_, [now](const std::unique_ptr<const control_value_table>& t) { return t.get() != now; });
}
