#include "platform/plugin_module.h"

namespace {
PluginModule* g_installed = nullptr;
}

PluginModule& plugin_module() { return g_installed ? *g_installed : platform_plugin_module(); }

void set_plugin_module(PluginModule* module) { g_installed = module; }
