#pragma once
// The per-program values of a control module as its engine unit reads them.
// The document makes a new table on the GUI thread whenever a value, the
// current program or a setting that shapes the values changes, and hands it
// over whole; the audio thread only ever reads a table, never the document.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/handed_over.h"

struct control_value_table {
    // The program that was current when the table was made.
    int32_t current_program = 0;
    // One entry per program: volts (sliders, patch parameters) or list
    // values; texts for text entries.
    std::vector<double> numbers;
    std::vector<std::string> texts;
    // The longest text, so that a unit can keep room for every program's.
    size_t longest_text = 0;
    // The range the document holds the numbers to, as it reads it.
    bool has_range = false;
    double range_lo = 0.0;
    double range_hi = 0.0;

    // A negative program means the current one; one outside the table
    // reads entry 0; an empty table reads 0 or "".
    double number(int32_t program) const;
    const std::string& text(int32_t program) const;
    int32_t entry(int32_t program, size_t count) const;
};

// The tables of one control unit (and its voice clones).
class control_values : public handed_over<control_value_table> {
public:
    bool has_table() const { return has_value(); }
};
