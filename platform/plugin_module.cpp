#include "platform/plugin_module.h"

#include <atomic>

namespace {
// A test's stand-in; every instance's threads read it.
std::atomic<PluginModule*> g_installed{nullptr};
}  // namespace

PluginModule& plugin_module() {
    PluginModule* installed = g_installed.load();
    return installed ? *installed : platform_plugin_module();
}

void set_plugin_module(PluginModule* module) { g_installed.store(module); }
