/*
 * Keeps the visual state of each thread and the clock for presses, and passes a menu command on to
 * the visual recorded as its target.
 */
#include "gui/visual_state.h"

#include "gui/visual_ob.h"
#include "platform/clock.h"
#include "platform/wnd.h"

namespace {
// Shared by all threads, unlike the visual state; null means the multimedia clock.
VisualClock g_clock = nullptr;
}

VisualState& visual_state() {
    thread_local VisualState state;
    return state;
}

void ReleaseVisualCapture() {
    visual_state().capture = nullptr;
    CWnd::ReleaseCapture();
}

bool route_menu_command(CVisualOb& view, int32_t command_id) {
    VisualState& s = visual_state();
    CVisualOb* target = s.menu_target;
    if (!target) return false;
    const KvPoint p = view.MapPointTo(target, s.last_pointer);
    target->OnCommand(command_id, p.x, p.y);
    s.menu_target = nullptr;
    return true;
}

void set_visual_clock(VisualClock clock) { g_clock = clock; }

uint32_t visual_clock_ms() { return g_clock ? g_clock() : multimedia_time_ms(); }
