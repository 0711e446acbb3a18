/*
 * Paints and repaints visuals that have no window of their own. Painting runs down the tree, each
 * child with the viewport moved to its corner; Invalidate runs up it, shifting the rectangle by
 * each visual's corner on the way. SetRect, Open, Close and selection changes all feed that upward
 * path.
 */
#include "gui/paint_object.h"

#include "gui/visual_state.h"
#include "gui/wnd_ob.h"
#include "platform/dc.h"

void paint_visual_children(CVisualOb& parent, CDC& dc) {
    std::unique_ptr<it_visual_ob> it(parent.CreateChildIterator());
    // Tail to head, so the head of the list is painted last and lies on top.
    for (it->Last(); !it->IsDone(); it->Prev()) {
        CVisualOb* c = it->Current();
        const KvRect r = c->GetRect();
        if (!dc.RectVisible(r)) continue;
        const KvPoint old = dc.OffsetViewportOrg(r.left, r.top);
        c->Paint(dc);
        dc.SetViewportOrg(old);
    }
}

void take_paint_focus(CVisualOb& visual) {
    if (visual_state().focus == &visual) return;
    if (CWndOb* w = visual.GetParentWndOb()) w->TakeWin32Focus();
    // The qualified call bypasses the virtual SetFocus, which in a CPaintObject leads back here.
    visual.CVisualOb::SetFocus();
}

void CPaintObject::Notify(Notifier* source, int32_t code, intptr_t arg) {
    if (code == NC_SELECTION || code == NC_WIRE_HIGHLIGHT) {
        if (HasFlag(VF_SELECTABLE)) InvalidateAll();
        return;
    }
    CVisualOb::Notify(source, code, arg);
}

void CPaintObject::Paint(CDC& dc) {
    DrawSelf(dc);
    PaintChildren(dc);
}

void CPaintObject::PaintChildren(CDC& dc) { paint_visual_children(*this, dc); }

void CPaintObject::SetFocus() { take_paint_focus(*this); }

void CPaintObject::SetSelected(bool selected) {
    if (selected == IsSelected()) return;
    CVisualOb::SetSelected(selected);
    InvalidateAll();
}

void CPaintObject::Close() {
    if (!IsOpen()) return;
    // Must come before the base Close, since Invalidate does nothing once the visual is closed.
    InvalidateAll();
    CVisualOb::Close();
}

void CPaintObject::Open() {
    CVisualOb::Open();
    InvalidateAll();
}

void CPaintObject::SetRect(const KvRect& rect) {
    if (rect == last_rect_) return;
    // A move from 0,0,10,10 to 20,0,30,10 repaints 0,0,30,10 in one request.
    const KvRect both = rect_union(last_rect_, rect);
    const int32_t dx = rect.left - last_rect_.left, dy = rect.top - last_rect_.top;
    last_rect_ = rect;
    CVisualOb::SetRect(rect);
    if (dx != 0 || dy != 0) CVisualOb::OnAncestorMoved(dx, dy);
    if (IsOpen() && GetParent()) GetParent()->Invalidate(both);
}

void CPaintObject::Invalidate(const KvRect& rect) {
    if (!IsOpen() || !GetParent()) return;
    const KvRect r = GetRect();
    GetParent()->Invalidate(rect.Offset(r.left, r.top));
}
