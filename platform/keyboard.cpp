#include "platform/keyboard.h"

bool platform_shift_key_down();
bool platform_control_key_down();

namespace {
bool (*g_shift_source)() = nullptr;
bool (*g_control_source)() = nullptr;
}  // namespace

bool shift_key_down() { return g_shift_source ? g_shift_source() : platform_shift_key_down(); }
bool control_key_down() { return g_control_source ? g_control_source() : platform_control_key_down(); }

void set_shift_key_source(bool (*source)()) { g_shift_source = source; }
void set_control_key_source(bool (*source)()) { g_control_source = source; }
