/*
 * Feeds window messages into the panel's visual tree and ties the life of that tree to a child
 * window in the host's editor. A message first passes the tooltip relay, then handle picks a
 * visual: the one under the pointer for a press, the capture holder for moves and releases, the
 * focus for keys. Focus, capture, menu target and last pointer position live in the shared visual
 * state. A context menu records the pointer there, and the command that arrives later reads it
 * back.
 */
#include "gui/kelvortan_view.h"

#include "document/command_mgr.h"
#include "document/container.h"
#include "document/doc_ob.h"
#include "document/document_link.h"
#include "gui/dialogs/modeless_dialogs.h"
#include "gui/skins/skin_manager.h"
#include "gui/visual_state.h"
#include "platform/dc.h"

// ---- shared routing -------------------------------------------------------------------------

namespace view_input {

// Splits the key message's lparam: the low 16 bits are the repeat count and the high 16 the key
// flags, so 0x001E0001 gives repeat 1 and flags 0x1E.
void RouteKey(CVisualOb& self, bool down, uintptr_t wparam, intptr_t lparam) {
    CVisualOb* target = visual_state().focus;
    if (!target) target = &self;
    const auto key = static_cast<uint32_t>(wparam);
    const auto repeat = static_cast<uint32_t>(lparam & 0xFFFF);
    const auto flags = static_cast<uint32_t>((lparam >> 16) & 0xFFFF);
    if (down)
        target->OnKeyDown(key, repeat, flags);
    else
        target->OnKeyUp(key, repeat, flags);
}

void RouteChar(CVisualOb& self, uintptr_t wparam, intptr_t lparam) {
    CVisualOb* focus = visual_state().focus;
    // Unlike a key, a character has no fallback to the view: without another visual in focus it is
    // dropped.
    if (!focus || focus == &self) return;
    focus->OnChar(static_cast<uint32_t>(wparam), static_cast<uint32_t>(lparam & 0xFFFF),
                  static_cast<uint32_t>((lparam >> 16) & 0xFFFF));
}

void RoutePress(CVisualOb& self, uint32_t flags, KvPoint content) {
    CVisualOb* v = self.FindVisualAt(content);
    // The press reaches the visual in its own coordinates, so the point found in this view's space
    // is mapped before the call.
    const KvPoint p = self.MapPointTo(v, content);
    v->OnLButtonDown(flags, p.x, p.y);
}

}  // namespace view_input

// ---- CKelvortanViewBase -----------------------------------------------------------------------

CKelvortanViewBase::~CKelvortanViewBase() {
    // A virtual call in a destructor stops at this class, so GetViewId returns view_id_ here and
    // not a derived override. A derived view must therefore store its own id in view_id_ for the
    // right flag to be cleared.
    if (CDocOb* d = GetDocOb()) d->ClearFlags(GetViewId());
    Close();
    delete_owned_children();
}

SkinInfo* CKelvortanViewBase::GetSkin() {
    // The "default" skin of the patch's own set, found through its container.
    auto* container = dynamic_cast<CContainer*>(GetDocOb());
    return SkinManager::For(container ? container->GetSkin() : nullptr).FindSkin("default");
}

// Without a child the answer is a nominal 10 by 10, never an empty size.
KvSize CKelvortanViewBase::GetPreferredSize() { return child_ ? child_->GetPreferredSize() : KvSize{10, 10}; }

// ---- CKelvortanViewVST ------------------------------------------------------------------------

bool CKelvortanViewVST::IsRoutedCommand(uint32_t id) {
    // The ranges leave gaps: 34913, 34914, 34925 and 34926 are not routed and go on to
    // CWnd::WindowProc.
    return (id >= 34909 && id <= 34912) || (id >= 34915 && id <= 34924) || (id >= 34927 && id <= 35127);
}

CKelvortanViewVST::CKelvortanViewVST() {
    // Repeats the value of GetViewId because the base destructor can no longer reach that
    // override.
    view_id_ = 128;
    SetFlags(VF_VIEW, true);
}

// Closes here, while this class's Close still applies; the call in the base destructor would not
// end the owned dialogs.
CKelvortanViewVST::~CKelvortanViewVST() { Close(); }

void CKelvortanViewVST::Open() {
    const KvRect r = GetRect();
    // A window that already exists is kept, and without a parent none is created; the tree is
    // opened either way.
    if (parent_hwnd_ && !IsWindow())
        CreateEx(0, nullptr, "", KV_WS_CHILD | KV_WS_VISIBLE | KV_WS_CLIPSIBLINGS, r.AtOrigin(), parent_hwnd_, 0);
    if (CVisualOb* c = child()) c->SetRect(r);
    CVisualOb::Open();
    EnableToolTips(true);
}

void CKelvortanViewVST::Close() {
    // Dialogs go first, while the handle that identifies their owner is still there; closing the
    // window comes after.
    if (void* w = GetSafeHwnd()) modeless_dialogs::CloseOwnedBy(w);
    CWndOb::Close();
}

void CKelvortanViewVST::SetRect(const KvRect& rect) {
    if (CVisualOb* c = child()) c->SetRect(rect);
    CWndOb::SetRect(rect);
}

void CKelvortanViewVST::OnCommandRange(uint32_t id) {
    VisualState& s = visual_state();
    CVisualOb* target = s.menu_target;
    if (!target) return;
    // The pointer was stored in client coordinates when the menu opened; the target expects its
    // own.
    const KvPoint p = MapPointTo(target, s.last_pointer);
    DocumentLink* doc = GetDocument();
    ApplicationLink* app = doc ? doc->Application() : nullptr;
    CommandMgr* commands = app ? app->GetCommandManager() : nullptr;
    // The command manager is the preferred way in; the target is called directly only when no
    // document, application or manager can be reached.
    if (commands)
        commands->DoVisualCommand(target, static_cast<int32_t>(id), std::string(), p.x, p.y);
    else
        target->OnCommand(static_cast<int32_t>(id), p.x, p.y);
    // One menu choice uses up the target, so a further command does nothing until a target is set
    // again.
    s.menu_target = nullptr;
}

void CKelvortanViewVST::OnPaint(CDC& dc) { PaintTiled(dc); }

intptr_t CKelvortanViewVST::WindowProc(uint32_t message, uintptr_t wparam, intptr_t lparam) {
    RelayToolTip(message, wparam, lparam);
    return handle(message, wparam, lparam);
}

intptr_t CKelvortanViewVST::handle(uint32_t message, uintptr_t wparam, intptr_t lparam) {
    const auto flags = static_cast<uint32_t>(wparam);
    switch (message) {
        case KV_WM_LBUTTONDOWN:
            view_input::RoutePress(*this, flags, point_from_lparam(lparam));
            return 0;
        case KV_WM_MOUSEMOVE:
            // Moves count only during a drag: without capture they end here and no visual sees
            // them.
            if (HasCapture()) {
                const KvPoint p = point_from_lparam(lparam);
                RouteMouseMove(flags, p.x, p.y);
            }
            return 0;
        case KV_WM_LBUTTONUP:
            if (HasCapture()) {
                const KvPoint p = point_from_lparam(lparam);
                RouteMouseUp(flags, p.x, p.y);
            }
            // The default handling still runs after the release, whether or not a visual had the
            // capture.
            return Default();
        case KV_WM_KEYDOWN:
        case KV_WM_KEYUP:
            view_input::RouteKey(*this, message == KV_WM_KEYDOWN, wparam, lparam);
            return Default();
        case KV_WM_CHAR:
            view_input::RouteChar(*this, wparam, lparam);
            return Default();
        case KV_WM_CONTEXTMENU: {
            // No menu opens in the middle of a drag.
            if (visual_state().capture) return 0;
            const KvPoint screen = point_from_lparam(lparam);
            const KvPoint client = ToClient(screen);
            // Must be set before the menu is shown, since OnCommandRange maps this point for the
            // chosen command.
            visual_state().last_pointer = client;
            ShowContextMenu(screen, client);
            return 0;
        }
        case KV_WM_COMMAND: {
            const auto id = static_cast<uint32_t>(wparam & 0xFFFF);
            // Windows sends a zero lparam for menu commands and a window handle for control
            // notifications, so a control with the same id is not mistaken for a menu choice.
            if (lparam == 0 && IsRoutedCommand(id)) {
                OnCommandRange(id);
                return 0;
            }
            break;
        }
        default: break;
    }
    return CWnd::WindowProc(message, wparam, lparam);
}
