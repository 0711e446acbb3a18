/*
 * Shows the panel of another document object inside a bordered window. Open registers with the
 * portal, asks it for its target and has that target add its panel here; detach reverses this, and
 * Close, the destructor and Notify all release the child through it. The portal and the target's
 * parent are listened to separately, each registration remembered in its own member so that it is
 * removed once at most.
 */
#include "gui/widgets/portal_wnd.h"

#include "document/container.h"
#include "document/portal.h"
#include "gui/scroll_decorator.h"

CPortalWnd::CPortalWnd(CPortal* portal) : portal_(portal) {
    SetFlags(VF_THICK_BORDER | VF_OWNED | 0x200 | VF_SELECTABLE, true);
    // The base version is called by name because the override would write the rectangle just read
    // back into the portal.
    if (portal_) CVisualOb::SetRect(portal_->GetRect(VIEW_PANEL));
}

CPortalWnd::~CPortalWnd() {
    Close();
    detach();
}

CDocOb* CPortalWnd::GetDocOb() { return portal_; }

SkinInfo* CPortalWnd::GetSkin() {
    if (auto* c = dynamic_cast<CContainer*>(target_)) return c->GetSkin();
    return CPaintObject::GetSkin();
}

int32_t CPortalWnd::GetScrollMode() { return portal_ ? portal_->GetScrollMode() : CPortal::SCROLL_AUTO; }

// The parent is stored when listening starts, so stopping never has to ask target_ for it; the
// target may be gone by then.
void CPortalWnd::listen_to_target_parent(bool on) {
    if (on) {
        target_parent_ = target_ ? target_->GetParent() : nullptr;
        if (target_parent_) target_parent_->AddListener(this);
    } else if (target_parent_) {
        target_parent_->RemoveListener(this);
        target_parent_ = nullptr;
    }
}

void CPortalWnd::Open() {
    // The flag keeps a repeated Open from registering a second time.
    if (portal_ && !listening_portal_) {
        portal_->AddListener(this);
        listening_portal_ = true;
        CPaintObject::SetSelected(portal_->IsSelected());
    }
    if (!target_ && portal_) {
        target_ = portal_->FindTarget();
        if (target_) {
            listen_to_target_parent(true);
            target_->AddPropertiesPanel(*this);
            if (auto* scroll = dynamic_cast<ScrollDecorator*>(child_)) scroll->set_scroll_mode(GetScrollMode());
            layout();
        }
    }
    CPaintObject::Open();
}

void CPortalWnd::layout() {
    if (!child_) return;
    KvRect r = GetClientRect();
    // A client area of 0,0 to 200,100 gives the child 4,4 to 196,96.
    child_->SetRect({r.left + kInset, r.top + kInset, r.right - kInset, r.bottom - kInset});
}

void CPortalWnd::SetRect(const KvRect& rect) {
    CPaintObject::SetRect(rect);
    if (portal_) portal_->SetRect(VIEW_PANEL, rect);
    layout();
}

void CPortalWnd::detach() {
    listen_to_target_parent(false);
    if (child_) {
        child_->Close();
        CVisualOb* c = child_;
        // The member is cleared before the delete, so code reached from the child's destructor no
        // longer finds it here.
        child_ = nullptr;
        delete c;
    }
    target_ = nullptr;
}

void CPortalWnd::Close() {
    if (portal_ && listening_portal_) {
        portal_->RemoveListener(this);
        listening_portal_ = false;
    }
    if (IsOpen()) InvalidateAll();
    detach();
    CPaintObject::Close();
}

void CPortalWnd::Notify(Notifier* source, int32_t code, intptr_t arg) {
    const bool from_portal = portal_ && source == static_cast<Notifier*>(portal_);
    const bool about_target = target_ && notify_arg_as<CDocOb>(arg) == target_;
    if ((code == NC_CHILD_GONE && about_target) || (code == NC_DELETED && from_portal)) {
        InvalidateAll();
        detach();
    } else if (code == NC_STRUCTURE && about_target && portal_ && portal_->FindTarget() != target_) {
        // The target was renamed away.
        InvalidateAll();
        detach();
    } else if (code == NC_SUB_PANEL && from_portal) {
        listen_to_target_parent(false);
    } else if (code == NC_GOING_AWAY && from_portal) {
        // The flag is cleared without a RemoveListener call and the pointer dropped, so a later
        // Close does not call into the departing portal.
        listening_portal_ = false;
        detach();
        portal_ = nullptr;
    } else {
        CPaintObject::Notify(source, code, arg);
    }
}
