/*
 * Shows a container's visuals shrink-wrapped: measuring finds the union of the children's
 * rectangles, and its top left corner, origin_, is subtracted when painting and invalidating.
 * Notifications drive the rest: objects added to the watched container get a view, objects gone
 * lose theirs, and a changed rectangle leads to Refit. The list of notifiers listened to must
 * match the real registrations, since the destructor unregisters from each of them.
 */
#include "gui/control_group_auto_size.h"

#include <algorithm>

#include "document/doc_ob.h"
#include "platform/dc.h"

control_group_auto_size::control_group_auto_size() : control_group(nullptr) {
    SetFlags(VF_AUTO_SIZE | VF_HIT_CHILDREN_MENU_UP, true);
}

control_group_auto_size::~control_group_auto_size() {
    // Unregistering comes first, so no notification from these objects arrives while the children
    // are being deleted.
    for (Notifier* n : listened_) n->RemoveListener(this);
    listened_.clear();
    watched_ = nullptr;
    Close();
    delete_owned_children();
}

void control_group_auto_size::listen(Notifier* n) {
    // Each notifier is registered once, so a single RemoveListener undoes it even if several
    // children share a document object.
    if (!n || std::find(listened_.begin(), listened_.end(), n) != listened_.end()) return;
    n->AddListener(this);
    listened_.push_back(n);
}

void control_group_auto_size::forget(Notifier* n) {
    auto it = std::find(listened_.begin(), listened_.end(), n);
    if (it == listened_.end()) return;
    n->RemoveListener(this);
    listened_.erase(it);
}

void control_group_auto_size::WatchContainer(Notifier* container) {
    watched_ = container;
    listen(container);
}

void control_group_auto_size::AddChild(CVisualOb* child, bool at_front) {
    control_group::AddChild(child, at_front);
    if (child && child->GetDocOb()) listen(static_cast<Notifier*>(child->GetDocOb()));
}

KvSize control_group_auto_size::GetPreferredSize() {
    KvRect u{};
    for_each_child([&](CVisualOb* c) { u = rect_union(u, c->GetRect()); });
    // Measuring also moves the origin. If the union is (30,40) to (90,100), origin_ becomes
    // (30,40) and the size 60 x 60. A caller that needs the old origin must save it first, as
    // Refit does.
    origin_ = u.TopLeft();
    return {u.Width(), u.Height()};
}

void control_group_auto_size::Paint(CDC& dc) {
    // Children paint at their own coordinates; the shift puts the union's corner at 0,0, and the
    // old origin is restored afterwards.
    const KvPoint old = dc.OffsetViewportOrg(-origin_.x, -origin_.y);
    PaintChildren(dc);
    dc.SetViewportOrg(old);
}

void control_group_auto_size::Invalidate(const KvRect& rect) {
    control_group::Invalidate(rect.Offset(-origin_.x, -origin_.y));
}

void control_group_auto_size::Refit() {
    const KvRect old = GetRect();
    const KvPoint old_origin = origin_;
    const KvSize s = GetPreferredSize();
    const bool resized = s.cx != old.Width() || s.cy != old.Height();
    if (resized) SetRect({old.left, old.top, old.left + s.cx, old.top + s.cy});
    // A child can move the origin without changing the size, and then the parent still has to
    // repaint.
    if (!resized && origin_ == old_origin) return;
    CVisualOb* parent = GetParent();
    if (parent) parent->OnChildResized(this);
    // Covers the old area too, so that nothing stays behind when the group shrinks.
    if (IsOpen() && parent) parent->Invalidate(rect_union(GetRect(), old));
    if (!(origin_ == old_origin)) {
        const int32_t dx = old_origin.x - origin_.x, dy = old_origin.y - origin_.y;
        // The children's own rectangles are unchanged, yet they appear elsewhere. If origin x goes
        // from 30 to 20, they shift by 10 to the right.
        for_each_child([&](CVisualOb* c) { c->OnAncestorMoved(dx, dy); });
    }
}

void control_group_auto_size::Notify(Notifier* source, int32_t code, intptr_t arg) {
    switch (code) {
        case NC_GOING_AWAY:
            // Just dropped from the list, with no RemoveListener call on an object that is going
            // away.
            listened_.erase(std::remove(listened_.begin(), listened_.end(), source), listened_.end());
            if (source == watched_) watched_ = nullptr;
            control_group::Notify(source, code, arg);
            return;
        case NC_CHILD_GONE: {
            auto* object = notify_arg_as<CDocOb>(arg);
            CVisualOb* gone = nullptr;
            // The match is remembered and deleted after the loop, so the children are not altered
            // while being walked.
            for_each_child([&](CVisualOb* c) {
                if (!gone && object && c->GetDocOb() == object) gone = c;
            });
            if (!gone) {
                Refit();
                return;
            }
            // This may call RemoveListener on the object, so it must still be alive when this code
            // arrives.
            forget(static_cast<Notifier*>(object));
            RemoveChild(gone);
            delete gone;
            Refit();
            return;
        }
        case NC_CHILD_ADDED: {
            // Additions reported by other notifiers, such as a child's own document object, are
            // ignored.
            if (!watched_ || source != watched_) return;
            auto* object = notify_arg_as<CDocOb>(arg);
            CVisualOb* v = object ? object->CreateView(128) : nullptr;
            if (!v) return;
            AddOwnedChild(v);
            v->Open();
            // May move the new view, so it comes before Refit measures.
            KeepChildInside(v);
            Refit();
            return;
        }
        case NC_RECT:
            Refit();
            return;
        default: control_group::Notify(source, code, arg);
    }
}
