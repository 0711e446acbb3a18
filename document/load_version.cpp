#include "document/load_version.h"

#include <atomic>

namespace {
std::atomic<int32_t> g_load_version{kCurrentFileVersion};
}

int32_t get_load_version() { return g_load_version.load(std::memory_order_relaxed); }

LoadVersionScope::LoadVersionScope(int32_t version)
    : previous_(g_load_version.exchange(version, std::memory_order_relaxed)) {}

LoadVersionScope::~LoadVersionScope() { g_load_version.store(previous_, std::memory_order_relaxed); }
