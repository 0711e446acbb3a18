#include "platform/gdiplus.h"

#include <atomic>

namespace {
// Read by every instance's start-up; tests set it.
std::atomic<bool> g_available{false};
}  // namespace

bool gdiplus_start() { return g_available.load(); }
void gdiplus_stop() {}
bool gdiplus_available() { return g_available.load(); }
void set_gdiplus_available(bool available) { g_available.store(available); }
