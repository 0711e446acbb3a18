/*
 * Hosts a panel area that a document paints itself in a real child window, and passes paint,
 * mouse, key and menu calls on to that document's interface. CreateVisual builds the window, hands
 * it to the parent group and then hooks it to the owner's notifier, while the window's constructor
 * enters it in the interface's list. Either side can go first: the interface's destructor, the
 * window's destructor and the going-away notification each clear owner_, which is why every
 * forward tests it before use.
 */
#include "gui/owner_drawn.h"

#include <algorithm>

#include "document/notifier.h"
#include "platform/dc.h"
#include "platform/menu.h"

// ---- hasOwnerDrawn ------------------------------------------------------------------------

hasOwnerDrawn::hasOwnerDrawn(Notifier* owner_notifier) : owner_notifier_(owner_notifier) {}

hasOwnerDrawn::~hasOwnerDrawn() {
    // Works on a copy, because forget_owner erases the window from visuals_ and would invalidate
    // the iterators of a loop over the list itself.
    const std::vector<CMyOwnerDrawn*> windows = visuals_;
    for (CMyOwnerDrawn* w : windows) w->forget_owner();
}

CVisualOb* hasOwnerDrawn::CreateVisual(CVisualOb& parent_group) {
    auto* window = new CMyOwnerDrawn(this);
    parent_group.AddOwnedChild(window);
    window->listen_to_owner();
    return window;
}

// ---- CMyOwnerDrawn --------------------------------------------------------------------------

CMyOwnerDrawn::CMyOwnerDrawn(hasOwnerDrawn* owner) : owner_(owner) {
    SetFlags(VF_MENU_UP | VF_FILL_HEIGHT | VF_FILL_WIDTH, true);
    const KvSize s = owner_ ? owner_->GetSize() : KvSize{100, 100};
    SetRect({0, 0, s.cx, s.cy});
    if (owner_) owner_->visuals_.push_back(this);
}

CMyOwnerDrawn::~CMyOwnerDrawn() {
    Close();
    forget_owner();
}

void CMyOwnerDrawn::listen_to_owner() {
    Notifier* n = owner_ ? owner_->owner_notifier_ : nullptr;
    // A second call stops here, so the window is not entered twice as a listener.
    if (!n || notifier_) return;
    n->AddListener(this);
    notifier_ = n;
}

// Runs from both destructors, so it must bear repeating: it nulls both pointers, and a second call
// finds nothing to undo.
void CMyOwnerDrawn::forget_owner() {
    if (notifier_) notifier_->RemoveListener(this);
    notifier_ = nullptr;
    if (owner_) {
        auto& list = owner_->visuals_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    owner_ = nullptr;
}

void CMyOwnerDrawn::Notify(Notifier* source, int32_t code, intptr_t arg) {
    // Just drops the pointers: RemoveListener and the erase in forget_owner would reach into
    // objects that are being torn down.
    if (source && source == notifier_ && code == NC_GOING_AWAY) {
        // The document is being destroyed: its interface part is gone already.
        notifier_ = nullptr;
        owner_ = nullptr;
        return;
    }
    if (code == NC_PROGRAM) {
        if (CWnd* w = window()) w->InvalidateRect(nullptr, true);
        return;
    }
    CWndOb::Notify(source, code, arg);
}

void CMyOwnerDrawn::OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) {
    if (owner_) owner_->KeyDown(this, key, repeat, flags);
    CVisualOb::OnKeyDown(key, repeat, flags);
}

void CMyOwnerDrawn::OnKeyUp(uint32_t key, uint32_t repeat, uint32_t flags) {
    if (owner_) owner_->KeyUp(this, key, repeat, flags);
    CVisualOb::OnKeyUp(key, repeat, flags);
}

void CMyOwnerDrawn::FillContextMenu(CMenu& menu, int32_t x, int32_t y) {
    if (owner_) owner_->FillContextMenu(this, menu, x, y);
    CWndOb::FillContextMenu(menu, x, y);
}

void CMyOwnerDrawn::Open() {
    CWndOb* parent = GetParentWndOb();
    CWnd* parent_window = parent ? parent->window() : nullptr;
    // Needs the parent's window to exist; a window of its own that already exists is kept when the
    // visual is opened again.
    if (parent_window && !IsWindow()) {
        const WindowClassStyle cls{KV_CS_PARENTDC, KV_BLACK_BRUSH};
        CreateEx(0, cls, "", KV_WS_CHILD | KV_WS_VISIBLE | KV_WS_CLIPSIBLINGS, GetRectInWindow(),
                 parent_window->GetSafeHwnd(), kControlId);
    }
    CVisualOb::Open();
}

KvSize CMyOwnerDrawn::GetPreferredSize() { return owner_ ? owner_->GetSize() : KvSize{100, 100}; }

void CMyOwnerDrawn::OnPaint(CDC& dc) {
    if (owner_) owner_->Paint(this, dc);
}

intptr_t CMyOwnerDrawn::WindowProc(uint32_t message, uintptr_t wparam, intptr_t lparam) {
    const auto flags = static_cast<uint32_t>(wparam);
    const KvPoint p = point_from_lparam(lparam);
    switch (message) {
        case KV_WM_LBUTTONDOWN:
            if (owner_) owner_->LButtonDown(this, flags, p.x, p.y);
            MouseDownCommon(flags, p.x, p.y);
            // Releases and moves are forwarded only while the capture is held, so without this the
            // owner would see presses alone.
            SetCapture();
            return 0;
        case KV_WM_LBUTTONUP:
            if (!HasCapture()) break;
            if (owner_) owner_->LButtonUp(this, flags, p.x, p.y);
            RouteMouseUp(flags, p.x, p.y);
            return 0;
        case KV_WM_MOUSEMOVE:
            if (!HasCapture()) break;
            if (owner_) owner_->MouseMove(this, flags, p.x, p.y);
            return 0;
        case KV_WM_KEYDOWN:
            // The low word of lparam is the repeat count and the high word the flags: 0x001E0001
            // gives repeat 1 and flags 0x1E.
            OnKeyDown(static_cast<uint32_t>(wparam), static_cast<uint32_t>(lparam & 0xFFFF),
                      static_cast<uint32_t>((lparam >> 16) & 0xFFFF));
            return 0;
        case KV_WM_KEYUP:
            OnKeyUp(static_cast<uint32_t>(wparam), static_cast<uint32_t>(lparam & 0xFFFF),
                    static_cast<uint32_t>((lparam >> 16) & 0xFFFF));
            return 0;
        default: break;
    }
    return CWnd::WindowProc(message, wparam, lparam);
}
