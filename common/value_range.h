#pragma once
// Values held to a range, and number texts read whole: what every path
// that stores a control's value (program chunks, program files, stored
// documents, typed texts) uses before the value can reach the sound.
#include <string>

// The value within lo..hi (the bounds in either order; a bound that is not
// a number bounds nothing). A value that is not finite becomes `fallback`,
// itself held to the range.
double hold_to_range(double value, double lo, double hi, double fallback);

// True when the whole text, spaces around it allowed, is one decimal
// number ("nan" and "inf" included); the number goes to `value`.
bool read_number_text(const std::string& text, double& value);
