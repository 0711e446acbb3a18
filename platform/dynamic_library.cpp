#include "platform/dynamic_library.h"

namespace {
DynamicLibraries* g_installed = nullptr;
}

DynamicLibraries& dynamic_libraries() { return g_installed ? *g_installed : platform_dynamic_libraries(); }

void set_dynamic_libraries(DynamicLibraries* libraries) { g_installed = libraries; }
