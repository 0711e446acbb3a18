/*
 * Implements the default behaviour of a node in the visual tree. Children are reached through the
 * iterator that the node's class supplies; questions such as window, skin and view id climb to the
 * parent, while opening and closing go down. With a document object bound, rectangle and selection
 * live there, and its changes come back through Notify once Open has registered the listener.
 * Focus, capture, key target, menu target and press time sit in one shared visual_state, so a
 * dying visual must remove itself from it.
 */
#include "gui/visual_ob.h"

#include <algorithm>
#include <vector>

#include "common/enum_list.h"
#include "document/doc_ob.h"
#include "document/document_link.h"
#include "document/generic_parameter.h"
#include "document/message_box.h"
#include "gui/visual_state.h"
#include "gui/wnd_ob.h"
#include "platform/keyboard.h"
#include "platform/menu.h"

namespace {
const char* const kLockedText =
    "Kelvortan is in 'Locked' Mode.  To make changes, first un-select menu 'Edit->Lock Layout'.";
}

CVisualOb::CVisualOb(CDocOb* document_object) : doc_(document_object) {}

CVisualOb::~CVisualOb() {
    stop_listening_to_document();
    // Close and delete_owned_children clear parent_ before they delete a child, so this branch is
    // skipped then and the list they are walking is not changed a second time.
    if (HasFlag(VF_AUTO_DETACH) && parent_) parent_->RemoveChild(this);
    VisualState& s = visual_state();
    if (s.focus == this) s.focus = nullptr;
    if (s.key_target == this) s.key_target = nullptr;
    if (s.capture == this) s.capture = nullptr;
    if (s.menu_target == this) s.menu_target = nullptr;
}

Notifier* CVisualOb::doc_notifier() const { return doc_ ? static_cast<Notifier*>(doc_) : nullptr; }

void CVisualOb::listen_to_document() {
    Notifier* n = doc_notifier();
    // Opening again must not register the same listener twice, hence the comparison; a different
    // notifier is exchanged by leaving the old one first.
    if (!n || listening_ == n) return;
    stop_listening_to_document();
    n->AddListener(this);
    listening_ = n;
}

void CVisualOb::stop_listening_to_document() {
    if (listening_) listening_->RemoveListener(this);
    listening_ = nullptr;
}

// ---- notifications -------------------------------------------------------------------------

void CVisualOb::Notify(Notifier* source, int32_t code, intptr_t arg) {
    switch (code) {
        case NC_GOING_AWAY:
            // The document object is being destroyed: forget it.
            if (source && source == listening_) listening_ = nullptr;
            if (source && source == doc_notifier()) doc_ = nullptr;
            break;
        case NC_RECT:
            // The document object keeps a rectangle per view, so a change made for another view id
            // is ignored.
            if (doc_ && source == doc_notifier() && arg == GetViewId()) SetRect(doc_->GetRect(GetViewId()));
            break;
        case NC_BRING_TO_TOP: {
            auto* object = notify_arg_as<CDocOb>(arg);
            // Matching children are collected before they are raised, so that raising one may
            // reorder the list without disturbing the walk.
            std::vector<CVisualOb*> raised;
            for_each_child([&](CVisualOb* c) {
                if (c->IsOpen() && c->GetDocOb() == object) raised.push_back(c);
            });
            for (CVisualOb* c : raised) c->BringToTop();
            break;
        }
        default: break;
    }
}

// ---- defaults that ask the parent ----------------------------------------------------------

std::string CVisualOb::GetToolTipText() {
    if (HasFlag(VF_PARENT_TOOLTIP) && parent_) return parent_->GetToolTipText();
    return {};
}

CWnd* CVisualOb::GetWnd() { return parent_ ? parent_->GetWnd() : nullptr; }

SkinInfo* CVisualOb::GetSkin() { return parent_ ? parent_->GetSkin() : nullptr; }

int32_t CVisualOb::GetViewId() { return parent_ ? parent_->GetViewId() : 0; }

void CVisualOb::OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) {
    CVisualOb* target = visual_state().key_target;
    // The comparison with this stops endless recursion when the key target itself ends up in this
    // default.
    if (target && target != this) target->OnKeyDown(key, repeat, flags);
}

void CVisualOb::OnKeyUp(uint32_t key, uint32_t repeat, uint32_t flags) {
    CVisualOb* target = visual_state().key_target;
    if (target && target != this) target->OnKeyUp(key, repeat, flags);
}

void CVisualOb::OnKillFocus() { visual_state().focus = nullptr; }

// Climbs to the root, taking off the scroll origin and adding the position at each level. With
// origin (0, 50) and a rectangle at (30, 20), point (5, 60) becomes (35, 30) in the parent. The
// root leaves its own rectangle out, so this default gives points relative to the root.
KvPoint CVisualOb::ClientToScreen(int32_t x, int32_t y) {
    const KvPoint o = GetScrollOrigin();
    const KvRect r = GetRect();
    const KvPoint p{x - o.x + r.left, y - o.y + r.top};
    if (!parent_) return {x - o.x, y - o.y};
    return parent_->ClientToScreen(p.x, p.y);
}

void CVisualOb::SetCapture() {
    // The parent goes first because it stores itself as the capture too; the visual where the call
    // began writes last and keeps it.
    if (parent_) parent_->SetCapture();
    visual_state().capture = this;
}

// ---- moving ---------------------------------------------------------------------------------

void CVisualOb::MoveBy(int32_t dx, int32_t dy) {
    int32_t g = parent_ ? parent_->GetGridSize() : 1;
    if (g <= 0) g = 1;
    KvRect r = GetRect();
    const int32_t centre = (r.left + r.right) / 2;
    const int32_t new_centre = g * ((centre + dx) / g);
    const int32_t new_top = g * ((r.top + dy) / g);
    if (new_centre == centre && new_top == r.top) return;
    SetRect(r.Offset(new_centre - centre, new_top - r.top));
}

void CVisualOb::OffsetBy(int32_t dx, int32_t dy) { SetRect(GetRect().Offset(dx, dy)); }

void CVisualOb::MoveSelectedChildren(int32_t dx, int32_t dy) {
    std::vector<CVisualOb*> selected;
    for_each_child([&](CVisualOb* c) {
        if (c->IsSelected()) selected.push_back(c);
    });
    for (CVisualOb* c : selected) c->MoveBy(dx, dy);
}

void CVisualOb::OnMouseMove(uint32_t flags, int32_t x, int32_t y) {
    // last_pointer is only read here, so the caller has to update it between moves, in the same
    // coordinates as x and y. The parent moves the whole selection, which includes this visual
    // only if it is selected.
    const KvPoint last = visual_state().last_pointer;
    const int32_t dx = x - last.x, dy = y - last.y;
    if (dx == 0 && dy == 0) return;
    if (parent_) parent_->MoveSelectedChildren(dx, dy);
    DocumentLink* doc = doc_ ? doc_->GetDocument() : (parent_ ? parent_->GetDocument() : nullptr);
    if (doc) doc->SetModified(true);
}

// Keeps at least 20 pixels reachable at the left, right and bottom, but lets nothing go above the
// top. In a client area 200 wide, a child with left at 190 gets dx = -10, and one whose right edge
// is at 5 gets dx = 15.
void CVisualOb::KeepChildInside(CVisualOb* child) {
    if (!child) return;
    const KvRect c = GetClientRect();
    const KvRect r = child->GetRect();
    const int32_t dx = std::max(0, c.left - r.right + 20) - std::max(0, r.left - c.right + 20);
    const int32_t dy = std::max(0, c.top - r.top) - std::max(0, r.top - c.bottom + 20);
    if (dx != 0 || dy != 0) child->SetRect(r.Offset(dx, dy));
}

void CVisualOb::KeepSelectedChildrenInside() {
    std::vector<CVisualOb*> selected;
    for_each_child([&](CVisualOb* c) {
        if (c->IsSelected()) selected.push_back(c);
    });
    for (CVisualOb* c : selected) KeepChildInside(c);
}

// Pulls the selection back inside even if nobody takes the drop. Selected children are passed over
// because they are what is being dropped; the first other child hit, in iterator order, gets this
// container as the source.
void CVisualOb::DropSelectionAt(KvPoint point) {
    KeepSelectedChildrenInside();
    std::unique_ptr<it_visual_ob> it(CreateChildIterator());
    for (it->First(); !it->IsDone(); it->Next()) {
        CVisualOb* c = it->Current();
        if (c->IsSelected()) continue;
        const KvRect r = c->GetRect();
        KvPoint p{point.x - r.left, point.y - r.top};
        if (c->HitTest(p)) {
            c->AcceptDrop(this);
            return;
        }
    }
}

// Lefts of 30 and 50 with tops of -10 and 5 give a shift of (-30, 10), so the children land at (0,
// 0) and (20, 15) if paired in that order. OffsetBy is used because MoveBy would snap each child
// and alter their spacing.
void CVisualOb::ShiftChildrenToOrigin() {
    bool any = false;
    int32_t min_x = 0, min_y = 0;
    for_each_child([&](CVisualOb* c) {
        const KvRect r = c->GetRect();
        if (!any) {
            min_x = r.left;
            min_y = r.top;
            any = true;
        } else {
            min_x = std::min(min_x, r.left);
            min_y = std::min(min_y, r.top);
        }
    });
    if (!any || (min_x == 0 && min_y == 0)) return;
    std::vector<CVisualOb*> children;
    for_each_child([&](CVisualOb* c) { children.push_back(c); });
    for (CVisualOb* c : children) c->OffsetBy(-min_x, -min_y);
}

KvPoint CVisualOb::GetChildrenExtent() {
    KvPoint extent{};
    bool any = false;
    for_each_child(
        [&](CVisualOb* c) {
            const KvRect r = c->GetRect();
            // The first child sets the extent instead of being compared with zero, so edges that
            // are all negative give a negative result.
            extent = any ? KvPoint{std::max(extent.x, r.right), std::max(extent.y, r.bottom)} : KvPoint{r.right, r.bottom};
            any = true;
        },
        true);
    return extent;
}

// ---- presses, activation, focus ----------------------------------------------------------------

void CVisualOb::MouseDownCommon(uint32_t flags, int32_t x, int32_t y) {
    VisualState& s = visual_state();
    const uint32_t now = visual_clock_ms();
    // After a press at 1000 ms, one at 1150 counts as a double click and one at 1200 does not. The
    // time is shared, not kept per visual, and is stored after every press, so a quick third press
    // counts again.
    if (now < s.last_press_ms + kDoubleClickMs) OnLButtonDblClk(flags, x, y);
    s.last_press_ms = now;
    if (parent_) parent_->OnChildActivated(this);
    if (GetViewId() == 256 && HasFlag(VF_SELECTABLE)) show_message_box(kLockedText, MessageIcon::information);
}

void CVisualOb::OnChildActivated(CVisualOb* child) {
    // Ancestors react first, each focusing its own selectable child on the path, so the innermost
    // selectable visual is handled last and ends up with the focus.
    if (parent_) parent_->OnChildActivated(this);
    if (child && child->HasFlag(VF_SELECTABLE)) child->SetFocus();
}

void CVisualOb::OnChildReleased(CVisualOb* child) {
    if (parent_) parent_->OnChildReleased(this);
}

void CVisualOb::OnLButtonUp(uint32_t flags, int32_t x, int32_t y) {
    ReleaseVisualCapture();
    if (parent_) parent_->OnChildReleased(this);
    SetFocus();
}

void CVisualOb::SetFocus() {
    VisualState& s = visual_state();
    if (s.focus == this) return;
    // The old holder must be told before the new one is stored: the default OnKillFocus sets the
    // shared pointer to null and would otherwise wipe out the new focus.
    if (s.focus) s.focus->OnKillFocus();
    s.focus = this;
}

void CVisualOb::BringToTop() {
    for_each_child([](CVisualOb* c) { c->BringToTop(); });
}

// Looks for the nearest tab index among the siblings and climbs a level when there is none, as
// long as the parent has an index itself. With indexes 1, 3 and 5, forward from 3 goes to 5;
// forward from 5 finds no candidate and remembers 1 for wrapping. Negative indexes take no part.
// The wrap target is reset at each level, so it belongs to the last level searched.
void CVisualOb::TabToNext(bool forward) {
    CVisualOb* v = this;
    CVisualOb* wrap = nullptr;
    while (CVisualOb* parent = v->parent_) {
        CVisualOb* candidate = nullptr;
        wrap = nullptr;
        const int32_t mine = v->tab_index_;
        parent->for_each_child([&](CVisualOb* c) {
            const int32_t t = c->tab_index_;
            if (t < 0) return;
            if (forward) {
                if (t > mine && (!candidate || t < candidate->tab_index_)) candidate = c;
                if (!wrap || t < wrap->tab_index_) wrap = c;
            } else {
                if (t < mine && (!candidate || t > candidate->tab_index_)) candidate = c;
                if (!wrap || t > wrap->tab_index_) wrap = c;
            }
        });
        if (candidate) {
            candidate->SetFocus();
            return;
        }
        if (parent->tab_index_ < 0) break;
        v = parent;
    }
    CWndOb* window = GetParentWndOb();
    if (wrap) {
        // SetFocus does nothing for a visual that already has the focus, so the detour through the
        // window lets it lose the focus and take it again.
        if (wrap == visual_state().focus && window) window->SetFocus();
        wrap->SetFocus();
    } else if (window) {
        window->SetFocus();
    }
}

bool CVisualOb::HandleTabKey(uint32_t character) {
    if (character == 9) {
        TabToNext(!shift_key_down());
        return true;
    }
    if (character == 13) {
        TabToNext(true);
        return true;
    }
    return false;
}

// ---- selection ---------------------------------------------------------------------------------

void CVisualOb::SetSelected(bool selected) {
    // Selection is stored in the document object, so a visual without one can't be selected.
    if (selected == IsSelected() || !doc_) return;
    doc_->SetSelected(selected, false);
}

bool CVisualOb::IsSelected() { return doc_ ? doc_->IsSelected() : false; }

// ---- menus and commands --------------------------------------------------------------------------

void CVisualOb::FillContextMenu(CMenu& menu, int32_t x, int32_t y) {
    if (HasFlag(VF_HIT_CHILDREN_MENU_UP | VF_MENU_UP)) {
        if (parent_) parent_->FillContextMenu(menu, x, y);
        return;
    }
    if (!doc_) return;
    // Set again here because a menu request may have been passed up: the visual whose document
    // object fills the menu becomes the target, not the one that was clicked.
    visual_state().menu_target = this;
    doc_->AddContextMenuItems(&menu, x, y, GetViewId());
}

void CVisualOb::ShowContextMenu(KvPoint screen, KvPoint point) {
    // Never null, since the search falls back to this visual. Its parent is told of the activation
    // before the menu is filled, so focus has moved by then.
    CVisualOb* v = FindVisualAt(point);
    visual_state().menu_target = v;
    if (CVisualOb* p = v->GetParent()) p->OnChildActivated(v);
    CMenu menu;
    const KvPoint q = MapPointTo(v, point);
    v->FillContextMenu(menu, q.x, q.y);
    menu.TrackPopupMenu(screen.x, screen.y, GetWnd());
}

void CVisualOb::PopupEnumMenu(int32_t x, int32_t y, generic_parameter& parameter) {
    CMenu menu;
    const std::string list = parameter.GetListText();
    // The cap keeps the ids inside the range reserved for this popup: value 3 gets 34930, and the
    // last possible value is 199. A negative maximum leaves the menu empty.
    const int32_t maximum = std::min(parameter.get_maximum(), kEnumMenuItems - 1);
    for (int32_t i = 0; i <= maximum; ++i)
        menu.AppendItem(static_cast<uint32_t>(kEnumMenuFirst + i), enum_list_item_text(list, i));
    visual_state().menu_target = this;
    menu.TrackPopupMenu(x, y, GetWnd());
}

// A command goes to the nearest document object upward, but insert commands such as 33000 pass all
// of them by and keep climbing until an override handles them or the root drops them. The position
// is converted at every step, so it is in the receiver's own content coordinates.
void CVisualOb::OnCommand(int32_t id, int32_t x, int32_t y) {
    if (doc_ && (id < kInsertCommandFirst || id > kInsertCommandLast)) {
        doc_->OnCommand(id);
        return;
    }
    if (!parent_) return;
    const KvPoint p = MapPointTo(parent_, {x, y});
    parent_->OnCommand(id, p.x, p.y);
}

// ---- tree ---------------------------------------------------------------------------------------

void CVisualOb::SetFlags(uint32_t mask, bool on) {
    if (on)
        flags_ |= mask;
    else
        flags_ &= ~mask;
}

void CVisualOb::AddChild(CVisualOb* child, bool at_front) {
    if (!child) return;
    std::unique_ptr<it_visual_ob> it(CreateChildIterator());
    if (at_front)
        it->AddHead(child);
    else
        it->AddTail(child);
    // Only the new link is written, so a child that still has another parent must be taken out
    // there first.
    child->parent_ = this;
}

void CVisualOb::RemoveChild(CVisualOb* child) {
    std::unique_ptr<it_visual_ob> it(CreateChildIterator());
    // A visual that isn't in this list keeps its parent link. Removal never deletes, even for an
    // owned child; the caller then holds it.
    if (!it->Find(child)) return;
    it->RemoveCurrent();
    child->parent_ = nullptr;
}

CVisualOb* CVisualOb::ClearAutoDetach(CVisualOb* child) {
    AddChild(child, false);
    // Without the flag the child's destructor no longer unlinks it, so whoever destroys the child
    // must see to the list entry.
    if (child) child->SetFlags(VF_AUTO_DETACH, false);
    return child;
}

CVisualOb* CVisualOb::AddOwnedChild(CVisualOb* child, bool at_front) {
    if (!child) return nullptr;
    child->SetFlags(VF_OWNED, true);
    AddChild(child, at_front);
    return child;
}

void CVisualOb::OnChildResized(CVisualOb* child) {
    if (!HasFlag(VF_AUTO_SIZE)) return;
    const KvRect r = GetRect();
    const KvSize s = GetPreferredSize();
    const KvRect n{r.left, r.top, r.left + s.cx, r.top + s.cy};
    // Growth climbs only while a rectangle really changes, and it ends at the first ancestor
    // without VF_AUTO_SIZE. The top-left corner stays in place.
    if (n == r) return;
    SetRect(n);
    if (parent_) parent_->OnChildResized(this);
}

void CVisualOb::OnAncestorMoved(int32_t dx, int32_t dy) {
    for_each_child([&](CVisualOb* c) { c->OnAncestorMoved(dx, dy); });
}

void CVisualOb::Open() {
    SetFlags(VF_OPEN, true);
    listen_to_document();
    for_each_child([](CVisualOb* c) {
        if (!c->IsOpen()) c->Open();
    });
}

// Owned children are deleted, so opening again does not bring them back; the others are closed and
// stay linked. The loop doesn't advance after RemoveCurrent and relies on it to leave the iterator
// at the following child. A second call returns at once.
void CVisualOb::Close() {
    if (!IsOpen()) return;
    std::unique_ptr<it_visual_ob> it(CreateChildIterator());
    for (it->First(); !it->IsDone();) {
        CVisualOb* c = it->Current();
        if (c->HasFlag(VF_OWNED)) {
            it->RemoveCurrent();
            c->parent_ = nullptr;
            delete c;
        } else {
            c->Close();
            it->Next();
        }
    }
    SetFlags(VF_OPEN, false);
    stop_listening_to_document();
}

// Needed besides Close, which returns early on a visual that isn't open and so leaves owned
// children that were added before any opening.
void CVisualOb::delete_owned_children() {
    std::unique_ptr<it_visual_ob> it(CreateChildIterator());
    for (it->First(); !it->IsDone();) {
        CVisualOb* c = it->Current();
        if (!c->HasFlag(VF_OWNED)) {
            it->Next();
            continue;
        }
        it->RemoveCurrent();
        c->parent_ = nullptr;
        delete c;
    }
}

// rect_ is used only while no document object is bound, and the two are not kept in step.
void CVisualOb::SetRect(const KvRect& rect) {
    if (doc_)
        doc_->SetRect(GetViewId(), rect);
    else
        rect_ = rect;
}

KvRect CVisualOb::GetRect() { return doc_ ? doc_->GetRect(GetViewId()) : rect_; }

// ---- hit testing and conversion ------------------------------------------------------------------

bool CVisualOb::HitTest(KvPoint& point) {
    if (!GetClientRect().Contains(point)) return false;
    if (!HasFlag(VF_HIT_CHILDREN_MENU_UP | VF_HIT_CHILDREN)) return true;
    const KvPoint o = GetScrollOrigin();
    point = {point.x + o.x, point.y + o.y};
    std::unique_ptr<it_visual_ob> it(CreateChildIterator());
    for (it->First(); !it->IsDone(); it->Next()) {
        CVisualOb* c = it->Current();
        const KvRect r = c->GetRect();
        KvPoint p{point.x - r.left, point.y - r.top};
        if (c->HitTest(p)) return true;
    }
    return false;
}

CVisualOb* CVisualOb::FindVisualAt(KvPoint point) {
    std::unique_ptr<it_visual_ob> it(CreateChildIterator());
    for (it->First(); !it->IsDone(); it->Next()) {
        CVisualOb* c = it->Current();
        const KvRect r = c->GetRect();
        KvPoint p{point.x - r.left, point.y - r.top};
        // HitTest may already have turned p into a content point of c, which is what the recursive
        // call expects; adding the scroll origin here would count it twice.
        if (c->HitTest(p)) return c->FindVisualAt(p);
    }
    return this;
}

// Works by the difference of the two content origins, so both visuals must hang under the same
// root. With this one at (100, 40) and the target at (70, 10), point (5, 5) becomes (35, 35).
KvPoint CVisualOb::MapPointTo(CVisualOb* target, KvPoint point) {
    if (!target || target == this) return point;
    const KvPoint mine = ClientToScreen(0, 0);
    const KvPoint theirs = target->ClientToScreen(0, 0);
    return {point.x + mine.x - theirs.x, point.y + mine.y - theirs.y};
}

CWndOb* CVisualOb::GetParentWndOb() {
    // Starts at the parent, so a window asking gets the window around it, not itself; GetDocument
    // below starts at the visual itself.
    for (CVisualOb* v = parent_; v; v = v->parent_)
        if (auto* w = dynamic_cast<CWndOb*>(v)) return w;
    return nullptr;
}

DocumentLink* CVisualOb::GetDocument() {
    for (CVisualOb* v = this; v; v = v->parent_)
        if (CDocOb* d = v->GetDocOb()) return d->GetDocument();
    return nullptr;
}
