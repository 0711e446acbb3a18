#include "document/panel_services.h"

namespace {
PanelServices* g_panel_services = nullptr;
}

PanelServices* panel_services() { return g_panel_services; }

void set_panel_services(PanelServices* services) { g_panel_services = services; }
