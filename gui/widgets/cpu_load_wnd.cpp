/*
 * Draws a load percentage as a horizontal bar, one unit of width for each percent, and repaints
 * when the load changes.
 */
#include "gui/widgets/cpu_load_wnd.h"

#include "platform/dc.h"
#include "platform/system_colours.h"

void CMyCpuLoadWnd::SetLoad(float load) {
    if (load == load_) return;
    load_ = load;
    InvalidateRect(nullptr, false);
}

uint32_t CMyCpuLoadWnd::bar_colour(float load) {
    // Load 0 gives red 155 and green 255; load 100 gives red 255 and green 55.
    const auto red = static_cast<uint32_t>(static_cast<int32_t>(load + 155.0f)) & 0xFFu;
    const auto green = static_cast<uint32_t>(static_cast<int32_t>(255.0f - 2.0f * load)) & 0xFFu;
    return green << 8 | red;
}

void CMyCpuLoadWnd::PaintBar(CDC& dc, const KvRect& client) {
    dc.FillSolidRect(client, system_colour(KV_COLOR_BTNFACE));
    const auto lit = static_cast<int32_t>(load_);
    dc.FillSolidRect({0, 7, lit, 15}, bar_colour(load_));
    // At load 40 the lit part ends at 40 and the black part starts at 41, so a thin line of
    // background separates them.
    if (load_ + 1.0f < 100.0f) dc.FillSolidRect({static_cast<int32_t>(load_ + 1.0f), 7, 100, 15}, 0);
}

void CMyCpuLoadWnd::OnPaint(CDC& dc) { PaintBar(dc, ClientRect()); }
