#include "platform/gdi_objects.h"

#include <atomic>

namespace {
std::atomic<int> g_live{0};
}

int live_gdi_objects() { return g_live.load(); }
void gdi_object_created() { g_live.fetch_add(1); }
void gdi_object_deleted() { g_live.fetch_sub(1); }
