#pragma once
// Which wires the system accepts. The rules are tested in order; the first
// that fails refuses the connection with its message.
#include <optional>
#include <string>

class CPlug2;

// The message of the first rule that refuses a wire from `a` to `b`; an
// empty message for the same pin twice (refused without a message); nothing
// when every rule passes.
std::optional<std::string> connection_refusal(CPlug2& a, CPlug2& b);

// Two list texts are compatible when they have the same smallest and largest
// value and the same item text for every value between.
bool lists_compatible(const std::string& a, const std::string& b);
