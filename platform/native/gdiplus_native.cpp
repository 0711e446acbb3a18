#include "platform/gdiplus.h"

namespace {
bool g_available = false;
}

bool gdiplus_start() { return g_available; }
void gdiplus_stop() {}
bool gdiplus_available() { return g_available; }
void set_gdiplus_available(bool available) { g_available = available; }
