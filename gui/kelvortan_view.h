#pragma once
// The top of the panel's visual tree in the host's editor window. The base
// holds one child (the panel root) and a view id; the VST view is the
// editor's child window: it composites the tree through the paint tile and
// turns window messages into visual operations (presses to the visual under
// the pointer, moves and releases to the capture visual, keys to the focus
// visual, context menus and their commands to the menu target, tooltip
// requests to the visual under the pointer).
//
// The editor shell binds the view to the patch container (SetDocOb), gives
// it the editor's rectangle, and at every open gives it the host's window
// and lets the container fill it before Open; Close closes the tree (owned
// children go, so the next open rebuilds the panel) and the window.
#include <cstdint>

#include "gui/wnd_ob.h"
#include "platform/wnd.h"

class CKelvortanViewBase : public CWndOb {
public:
    CKelvortanViewBase() = default;
    // Drops this view's kind from the document object's open views, closes.
    ~CKelvortanViewBase() override;

    SkinInfo* GetSkin() override;
    it_visual_ob* CreateChildIterator() override { return new it_visual_ob_single(child_); }
    int32_t GetViewId() override { return view_id_; }
    void OnChildActivated(CVisualOb*) override {}
    void OnChildReleased(CVisualOb*) override {}
    KvSize GetPreferredSize() override;

    CVisualOb* child() const { return child_; }

protected:
    int32_t view_id_ = 256;

private:
    CVisualOb* child_ = nullptr;
};

class CKelvortanViewVST : public CWnd, public CKelvortanViewBase {
public:
    // The ids of the commands the view routes to the menu target.
    static bool IsRoutedCommand(uint32_t id);

    CKelvortanViewVST();
    ~CKelvortanViewVST() override;

    void set_parent_window(void* parent) { parent_hwnd_ = parent; }
    void* parent_window() const { return parent_hwnd_; }

    // ---- visual
    CWnd* GetWnd() override { return this; }
    int32_t GetViewId() override { return 128; }
    void Open() override;
    // Ends the dialogs this view's window owns, then closes the tree and the
    // window.
    void Close() override;
    void SetRect(const KvRect& rect) override;

    // The menu command for the menu target, with the last pointer position
    // in the target's space; then the target is cleared. Nothing without a
    // target (none was set, or it has gone).
    void OnCommandRange(uint32_t id);

    // ---- window
    intptr_t WindowProc(uint32_t message, uintptr_t wparam, intptr_t lparam) override;
    void OnPaint(CDC& dc) override;
    intptr_t OnToolHitTest(KvPoint point, ToolInfo& tool) override { return ToolHitTest(point, tool); }
    const char* OnNeedToolTipText(void* tooltip_control) override { return ToolTipText(tooltip_control); }

private:
    intptr_t handle(uint32_t message, uintptr_t wparam, intptr_t lparam);

    void* parent_hwnd_ = nullptr;
};

// The keys, characters, presses and menus every panel window routes the
// same way (the view and the scrolling panel).
namespace view_input {
// Key down or up to the focus visual, or to `self` when there is none or the
// focus is `self`.
void RouteKey(CVisualOb& self, bool down, uintptr_t wparam, intptr_t lparam);
// A character to the focus visual when it is set and is not `self`.
void RouteChar(CVisualOb& self, uintptr_t wparam, intptr_t lparam);
// A press at a content point of `self` to the visual under it.
void RoutePress(CVisualOb& self, uint32_t flags, KvPoint content);
}  // namespace view_input
