#pragma once
// The MIDI controller choices and the process-wide table of 128 controller
// names built from them.
#include <string>

// The enum-list text of every pin or parameter that chooses a controller.
extern const char* const kControllerEnumList;

// Builds the table once per process (safe from any thread); later calls
// return at once.
void build_controller_names();
// Entry n of the table (builds it first when needed); empty outside 0..127.
const std::string& controller_name(int number);
