#pragma once
// The state of the visual layer on one GUI thread (each thread that shows
// visuals has its own, as the window system keeps focus and capture per
// thread): the focus visual, the capture visual, the key target, the menu
// target, the last pointer position and the time of the last press. None of
// them is owned; a visual that goes (on the thread that shows it) clears
// every one that points to it.
#include <cstdint>

#include "common/geometry.h"

class CVisualOb;

struct VisualState {
    CVisualOb* focus = nullptr;
    CVisualOb* capture = nullptr;
    CVisualOb* key_target = nullptr;
    CVisualOb* menu_target = nullptr;
    KvPoint last_pointer{};
    uint32_t last_press_ms = 0;
};

VisualState& visual_state();

// Clears the capture visual and releases the window system's mouse capture.
void ReleaseVisualCapture();

// Routes a menu command to the menu target with the last pointer position
// converted from `view`'s space into the target's, then clears the target.
// False (and nothing happens) when there is no menu target, for instance
// because it was deleted while its menu was open.
bool route_menu_command(CVisualOb& view, int32_t command_id);

// The clock presses are timed with (the multimedia clock unless a test
// installs its own; nullptr restores it).
using VisualClock = uint32_t (*)();
void set_visual_clock(VisualClock clock);
uint32_t visual_clock_ms();
