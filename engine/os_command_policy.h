#pragma once
// Which command an "OS Command" module may run: only a text fixed in the
// embedded patch. A host chunk, a program file or host automation sets the
// values of the exposed patch's controls, so a command that comes from one
// of them could be chosen by a preset. Fixed are: the module's own
// "Command" text when the pin is unwired, and the text of a control with
// one value for every program that lies deeper than the exposed patch
// (whose value only the panel changes).
#include <string>

class CUG;

// True, with the text, when the module's command is fixed; false when it
// could be changed from outside the patch.
bool os_command_fixed_text(CUG* module, std::string& text);
