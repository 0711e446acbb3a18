#include "document/panel_services.h"

#include <atomic>

namespace {
// Installed once by the first instance (or a test), read by all.
std::atomic<PanelServices*> g_panel_services{nullptr};
}  // namespace

PanelServices* panel_services() { return g_panel_services.load(); }

void set_panel_services(PanelServices* services) { g_panel_services.store(services); }
