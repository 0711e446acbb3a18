#include "platform/menu.h"

void platform_track_popup_menu(const CMenu& menu, int32_t x, int32_t y, CWnd* owner);

namespace {
MenuTracker* g_tracker = nullptr;
}

void set_menu_tracker(MenuTracker* tracker) { g_tracker = tracker; }
MenuTracker* menu_tracker() { return g_tracker; }

void CMenu::TrackPopupMenu(int32_t x, int32_t y, CWnd* owner) {
    if (g_tracker) {
        g_tracker->Track(*this, x, y, owner);
        return;
    }
    if (!items_.empty()) platform_track_popup_menu(*this, x, y, owner);
}
