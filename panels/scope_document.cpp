/*
 * Lends its sample buffer and error flag to the engine unit and plots what the unit leaves there.
 * Building the engine object hands over both pointers and records which inputs are wired; painting
 * then reads only these members and never asks the unit. The grid is drawn first, then the volt
 * labels, then the traces, so that the traces lie on top.
 */
#include "panels/scope_document.h"

#include "document/pin_types.h"
#include "engine/display_buffer.h"
#include "document/plug.h"
#include "gui/skins/scoped_skin_font.h"
#include "gui/visual_ob.h"
#include "panels/display_drawing.h"
#include "platform/dc.h"

KV_IMPLEMENT_SERIAL(Ctl_Scope, Ctl_SelfDrawing, 1, false)

Ctl_Scope::Ctl_Scope(Module_Info* type) : Ctl_SelfDrawing(type) {
    SetDatatype(DT_ENUM);
    SetRect(128, KvRect{0, 0, 100, 100});
    SetRect(256, KvRect{0, 0, 100, 120});
}

ug_base* Ctl_Scope::CreateEngineObject() {
    ug_base* u = Ctl_SelfDrawing::CreateEngineObject();
    // The unit receives raw pointers into this document, so they must not be used after the
    // document is gone.
    if (auto* scope = dynamic_cast<ug_scope*>(u)) scope->set_display(buffer_.data(), &state_error_);
    CPlug2* a = FindPlug("Signal A");
    CPlug2* b = FindPlug("Signal B");
    a_wired_ = a && a->CountEngineConnections() > 0;
    b_wired_ = b && b->CountEngineConnections() > 0;
    return u;
}

CVisualOb* Ctl_Scope::CreateView(int32_t view_kind) {
    CVisualOb* view = Ctl_SelfDrawing::CreateView(view_kind);
    if (view) view->SetFlags(VF_THICK_BORDER, true);
    return view;
}

namespace {
// 100 samples across the width, 1.0 (10 V) at `scale` above the middle; a
// sample that is not a number on the middle line.
void draw_trace(CDC& dc, const float* samples, int32_t w, int32_t mid, double scale, uint32_t colour) {
    KvPoint points[100];
    // Integer division spreads the samples over the width: at 200 pixels sample 99 lands on x =
    // 198.
    for (int k = 0; k < 100; ++k)
        points[k] = {k * w / 100, display::to_pixel(mid - scale * display_load(samples[k]), mid)};
    dc.Polyline(points, 100, colour, 1);
}
}  // namespace

void Ctl_Scope::Paint(CWnd* window, CDC& dc) {
    const display::area a = display::begin_paint(window, dc, {100, 100});
    const int32_t mid = a.h / 2;
    // A height of 100 gives 46.5 pixels for 10 V, so the range from -10 to 10 V fits with a small
    // margin.
    const double scale = a.h * 0.46511628;
    display::line(dc, 0, mid, a.w, mid, display::kGrid);
    display::line(dc, a.w / 2, 0, a.w / 2, a.h, display::kGrid);
    // Below 50 pixels the ticks thin out to -10, -6, -2, 2, 6 and 10, which is still symmetrical
    // about the middle.
    const int step = a.h < 50 ? 4 : 1;
    for (int v = -10; v <= 10; v += step) {
        const auto y = static_cast<int32_t>(v * scale * 0.1 + mid);
        const int32_t l = v % 5 == 0 ? 4 : 2;
        display::line(dc, a.w / 2 - l, y, a.w / 2 + l, y, display::kGrid);
    }
    if (a.h > 30) {
        ScopedSkinFont font(a.skin, dc, "tty", display::kAlignLeftTop);
        // Raises each label by half a character, so that its middle sits on its tick.
        const int32_t half = display::char_height(dc) / 2;
        for (int v = -10; v <= 10; v += 5)
            dc.TextAt(a.w / 2 + 4, static_cast<int32_t>(mid - v * scale * 0.1 - half), display::format("%2.0f", v));
        if (state_error()) dc.TextAt(0, 0, "IN STATE ERR!");
        font.Restore();
    }
    if (a_wired_) draw_trace(dc, trace_a(), a.w, mid, scale, display::kTrace);
    if (b_wired_) draw_trace(dc, trace_b(), a.w, mid, scale, display::rgb(250, 250, 0));
}
