#pragma once
#include <cstdint>
#include <string>

// First four characters (padded with spaces), first character highest.
int32_t text_to_fourcc(const std::string& text);
