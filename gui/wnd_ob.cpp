/*
 * Joins a visual to a system window of its own. Visual coordinates refer to the scrollable
 * content, window coordinates to the visible client area, and the scroll origin is subtracted or
 * added at each crossing between them. window() yields null until the system window exists, and
 * the methods built on it then skip the window's part or fall back to the visual's own data. Mouse
 * routing depends on the capture that SetCapture records in the shared visual state.
 */
#include "gui/wnd_ob.h"

#include <algorithm>

#include "gui/paint_object.h"
#include "gui/skins/font_cache.h"
#include "gui/paint_tile_access.h"
#include "gui/visual_state.h"
#include "platform/dc.h"
#include "platform/paint_tile.h"
#include "platform/system_colours.h"
#include "platform/wnd.h"

namespace {
// Per thread, as the tooltip controls are: editors of several instances
// may run on threads of their own.
// The tooltip control whose largest tip width was set last.
thread_local void* t_sized_tooltip = nullptr;
// The text handed to the tooltip control; it outlives the request.
std::string& tooltip_text_copy() {
    thread_local std::string text;
    return text;
}
}  // namespace

// Each object holds one reference on the paint tile, given back in the destructor.
CWndOb::CWndOb() : CVisualOb(nullptr) { PaintTile::AddRef(); }

CWndOb::~CWndOb() {
    HoldWindowFont(nullptr);
    PaintTile::Release();
}

// The new font is referenced before the old one is released, so passing the font already held
// cannot drop its last reference in between. Null just lets go of the current one.
void CWndOb::HoldWindowFont(FontCache* font) {
    if (font) font->AddRef();
    if (window_font_) window_font_->Release();
    window_font_ = font;
}

// The window is found by a cross-cast: it succeeds when the complete object also derives from
// CWnd, and gives null otherwise.
CWnd* CWndOb::GetCWnd() { return dynamic_cast<CWnd*>(this); }

CWnd* CWndOb::window() {
    CWnd* w = GetCWnd();
    return w && w->IsWindow() ? w : nullptr;
}

void CWndOb::OnKillFocus() {
    if (CWnd* w = window()) w->Send(KV_WM_KILLFOCUS);
    CVisualOb::OnKillFocus();
}

// With a scroll origin of 0,100, the content point 10,130 is at 10,30 in the client area. Without
// a window the point comes back unchanged.
KvPoint CWndOb::ClientToScreen(int32_t x, int32_t y) {
    CWnd* w = window();
    if (!w) return {x, y};
    const KvPoint o = GetScrollOrigin();
    return w->ToScreen({x - o.x, y - o.y});
}

void CWndOb::SetCapture() {
    if (CWnd* w = window()) w->TakeCapture();
    // The capture is recorded even without a system window, since RouteMouseMove and RouteMouseUp
    // read it from here.
    visual_state().capture = this;
}

void CWndOb::BringToTop() {
    if (CWnd* w = window()) w->RaiseToTop();
}

void CWndOb::SetFocus() {
    CVisualOb::SetFocus();
    if (CWnd* w = window()) w->TakeFocus();
}

void CWndOb::TakeWin32Focus() {
    CWnd* w = window();
    if (w && !w->HasFocus()) w->TakeFocus();
}

void CWndOb::OnAncestorMoved(int32_t dx, int32_t dy) {
    if (CWnd* w = window()) w->OffsetWithoutRedraw(dx, dy);
}

void CWndOb::Close() {
    CVisualOb::Close();
    if (CWnd* w = GetCWnd()) w->DestroyWindow();
    // The font is let go last, once the window that draws with it has been destroyed.
    HoldWindowFont(nullptr);
}

// GetRect is relative to the parent, so the parent's origin within the ancestor is added and the
// ancestor's scroll origin taken off. A left edge of 10 in a parent at 50, scrolled by 20, gives
// 40.
KvRect CWndOb::GetRectInWindow() {
    KvRect r = GetRect();
    CVisualOb* parent = GetParent();
    CWndOb* ancestor = GetParentWndOb();
    if (!parent || !ancestor) return r;
    const KvPoint o = ancestor->GetScrollOrigin();
    const KvPoint p = parent->MapPointTo(ancestor, {0, 0});
    return r.Offset(p.x - o.x, p.y - o.y);
}

void CWndOb::SetRect(const KvRect& rect) {
    CVisualOb::SetRect(rect);
    CWnd* w = window();
    if (!w) return;
    w->MoveSize(w->CalcWindowRect(GetRectInWindow()));
    if (HasFlag(VF_INVALIDATE_ON_MOVE)) w->InvalidateRect(nullptr, true);
}

KvRect CWndOb::GetClientRect() {
    if (CWnd* w = window()) return w->ClientRect();
    return GetRect().AtOrigin();
}

void CWndOb::Invalidate(const KvRect& rect) {
    CWnd* w = window();
    if (!IsOpen() || !w) return;
    const KvPoint o = GetScrollOrigin();
    const KvRect r = rect.Offset(-o.x, -o.y);
    w->InvalidateRect(&r, true);
}

// Moves reach the capturing visual alone, in its own coordinates; without a capture they are
// dropped.
void CWndOb::RouteMouseMove(uint32_t flags, int32_t x, int32_t y) {
    CVisualOb* c = visual_state().capture;
    if (!c) return;
    const KvPoint p = MapPointTo(c, {x, y});
    c->OnMouseMove(flags, p.x, p.y);
}

void CWndOb::RouteMouseUp(uint32_t flags, int32_t x, int32_t y) {
    CVisualOb* c = visual_state().capture;
    if (!c) return;
    const KvPoint p = MapPointTo(c, {x, y});
    c->OnLButtonUp(flags, p.x, p.y);
}

// Paints the clip box piece by piece into an off-screen tile and copies each finished piece, so
// half-drawn content never reaches the target.
void CWndOb::PaintTiled(CDC& dc) {
    // Editors of other instances may paint on other threads.
    PaintTile::Hold tile;
    const bool palette = dc.GetBitsPerPixel() < 16 && PaintTile::Palette();
    void* old_palette = nullptr;
    if (palette) {
        old_palette = dc.SelectPalette(PaintTile::Palette(), false);
        dc.RealizePalette();
    }
    const KvRect b = dc.GetClipBox();
    std::unique_ptr<CDC> mem = b.IsEmpty() ? nullptr : PaintTile::MakeDC();
    if (mem) {
        const int32_t n = PaintTile::kSize;
        for (int32_t y = b.top; y < b.bottom; y += n) {
            for (int32_t x = b.left; x < b.right; x += n) {
                // The shift puts content point x,y at the tile's corner, so children draw in their
                // usual coordinates.
                const KvPoint old = mem->OffsetViewportOrg(-x, -y);
                // The last column and row may be narrower: a clip 300 wide with tiles of 128, say,
                // is copied as 128, 128 and 44.
                const int32_t cx = std::min(b.right - x, n), cy = std::min(b.bottom - y, n);
                // Clip regions only shrink by intersection; without the reset, the previous tile's
                // clip would leave nothing of the next.
                mem->ResetClip();
                mem->IntersectClipRect({x, y, x + cx, y + cy});
                paint_visual_children(*this, *mem);
                dc.CopyFrom(*mem, x, y, cx, cy);
                // The origin is restored for each tile, as the shifts would otherwise add up.
                mem->SetViewportOrg(old);
            }
        }
    }
    if (palette) dc.SelectPalette(old_palette, false);
}

CVisualOb* CWndOb::tool_visual_at(KvPoint client, KvPoint& content) {
    const KvPoint o = GetScrollOrigin();
    content = {client.x + o.x, client.y + o.y};
    return FindVisualAt(content);
}

// The visual's address serves as the hit code, so moving to another visual yields a different
// code; -1 means no tip. The text is not supplied here but requested later.
intptr_t CWndOb::ToolHitTest(KvPoint point, ToolInfo& tool) {
    KvPoint p;
    CVisualOb* v = tool_visual_at(point, p);
    if (!v || !v->HasFlag(VF_TOOLTIP)) return -1;
    const KvPoint at = v->MapPointTo(this, {0, 0});
    const KvRect vr = v->GetRect();
    const KvRect r{at.x, at.y, at.x + vr.Width(), at.y + vr.Height()};
    if (!r.Contains(p)) return -1;
    tool.flags |= 0x80008000u;
    auto* vw = dynamic_cast<CWndOb*>(v);
    // A visual with its own window is reported by that window's handle and a rectangle starting at
    // 0,0. Any other is reported as an area of this window, in client coordinates.
    if (vw && vw != this && vw->window()) {
        tool.hwnd = vw->window()->GetSafeHwnd();
        tool.rect = r.AtOrigin();
    } else {
        const KvPoint o = GetScrollOrigin();
        CWnd* w = window();
        tool.hwnd = w ? w->GetSafeHwnd() : nullptr;
        tool.rect = r.Offset(-o.x, -o.y);
    }
    tool.id = -2;
    tool.text_callback = true;
    return reinterpret_cast<intptr_t>(v);
}

void CWndOb::RelayToolTip(uint32_t message, uintptr_t wparam, intptr_t lparam) {
    if (CWnd* w = window()) w->RelayToolTipMessage(message, wparam, lparam);
}

// Null means there is no window or the cursor is outside its client area; an empty string means
// the cursor is inside, but over nothing with a tip. A returned tip text stays valid until the
// next one is stored on the same thread.
const char* CWndOb::ToolTipText(void* tooltip_control) {
    CWnd* w = window();
    if (!w) return nullptr;
    const KvPoint client = w->ToClient(CWnd::GetCursorPos());
    if (!w->ClientRect().Contains(client)) return nullptr;
    KvPoint p;
    CVisualOb* v = tool_visual_at(client, p);
    if (!v || !v->HasFlag(VF_TOOLTIP)) return "";
    // The width is sent only when the control differs from the last one, not on every request.
    if (tooltip_control && tooltip_control != t_sized_tooltip) {
        CWnd::SetToolTipMaxWidth(tooltip_control, 128);
        t_sized_tooltip = tooltip_control;
    }
    tooltip_text_copy() = v->GetToolTipText();
    return tooltip_text_copy().c_str();
}

void FillTileBackground(CDC& dc) {
    TileTarget t;
    if (!tile_target(dc, t)) return;
    // The system colour has red in its low byte, the tile's pixels have blue there: 0x112233
    // becomes 0x332211.
    const uint32_t colour = swap_red_blue(system_colour(KV_COLOR_WINDOW)) & 0xFFFFFFu;
    for (int32_t y = t.clip.top; y < t.clip.bottom; ++y) {
        uint32_t* row = t.row(y);
        std::fill(row + t.clip.left, row + t.clip.right, colour);
    }
}
