#include "platform/keyboard.h"

bool platform_shift_key_down();

namespace {
bool (*g_source)() = nullptr;
}

bool shift_key_down() { return g_source ? g_source() : platform_shift_key_down(); }

void set_shift_key_source(bool (*source)()) { g_source = source; }
