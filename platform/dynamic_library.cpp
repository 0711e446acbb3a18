#include "platform/dynamic_library.h"

#include <atomic>

namespace {
// A test's stand-in; every instance's threads read it.
std::atomic<DynamicLibraries*> g_installed{nullptr};
}  // namespace

DynamicLibraries& dynamic_libraries() {
    DynamicLibraries* installed = g_installed.load();
    return installed ? *installed : platform_dynamic_libraries();
}

void set_dynamic_libraries(DynamicLibraries* libraries) { g_installed.store(libraries); }
