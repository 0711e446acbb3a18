#pragma once
// Note names of the step fields: "C4" is note 48, "C5" note 60.
#include <cstdint>
#include <string>

// "***" for a rest (a negative note).
std::string note_name_text(int32_t note);
// A letter C..B (any case), an optional "#", then a decimal octave (empty
// or not a number reads as 0); -1 (a rest) when the first letter is no
// note; results limited to -1..127.
int32_t parse_note_name(const std::string& text);
