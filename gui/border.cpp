/*
 * Fits a bevel frame around one child, which is placed at 0,0 with the border width left over on
 * the right and bottom. The child's preferred size is the lower limit for the frame's own size.
 */
#include "gui/border.h"

#include <algorithm>

#include "platform/dc.h"
#include "platform/system_colours.h"

CBorder::~CBorder() {
    Close();
    delete_owned_children();
}

KvSize CBorder::GetPreferredSize() {
    if (!child_) return {10, 10};
    const KvSize s = child_->GetPreferredSize();
    return {s.cx + BorderWidth(), s.cy + BorderWidth()};
}

void CBorder::SetRect(const KvRect& rect) {
    KvRect r = rect;
    if (child_) {
        const KvSize s = child_->GetPreferredSize();
        const int32_t b = BorderWidth();
        // With a child 50 wide and a border of 3, a request for 40 becomes 53; a larger request is
        // kept and the child grows with it.
        r.right = r.left + std::max(r.Width(), s.cx + b);
        r.bottom = r.top + std::max(r.Height(), s.cy + b);
        child_->SetRect({0, 0, r.Width() - b, r.Height() - b});
    }
    CPaintObject::SetRect(r);
}

void CBorder::DrawSelf(CDC& dc) {
    // The lines are left out in this view, but the border width is still part of the size.
    if (GetViewId() == 128) return;
    const KvRect c = GetClientRect();
    const KvPoint shadow[] = {{c.right - 1, c.top}, {c.right - 1, c.bottom - 1}, {c.left, c.bottom - 1}};
    dc.Polyline(shadow, 3, system_colour(KV_COLOR_BTNSHADOW), 1);
    const KvPoint light[] = {{c.left, c.bottom - 1}, {c.left, c.top}, {c.right - 1, c.top}};
    dc.Polyline(light, 3, 0xB4B4B4u, 1);
}
