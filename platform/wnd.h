#pragma once
// A window of our own small window layer: a Win32 window with its object.
// Windows of our own class ("KvWnd": no class style, the arrow cursor, no
// background brush, no icon) or of a system class (subclassed) route every
// message through WindowProc; notifications and commands that a child
// window of ours sends to its parent are first offered back to the child
// (OnChildNotify). A window can show tooltips for its areas: the tooltip
// filter asks OnToolHitTest which tool lies under the pointer and the tool's
// text is requested on demand (OnNeedToolTipText).
//
// Natively there are no windows: CreateEx fails and every window operation
// does nothing, so callers take their windowless paths.
#include <cstdint>
#include <string>

#include "common/geometry.h"

class CDC;

// The tool a tooltip shows for one area.
struct ToolInfo {
    void* hwnd = nullptr;  // the window the area belongs to
    KvRect rect;           // in that window's client coordinates
    intptr_t id = 0;
    uint32_t flags = 0;
    bool text_callback = false;  // the text is requested when shown
};

// Window styles and message ids used by the portable code.
enum : uint32_t {
    KV_WS_CHILD = 0x40000000u,
    KV_WS_VISIBLE = 0x10000000u,
    KV_WS_CLIPSIBLINGS = 0x04000000u,
    KV_WS_POPUP = 0x80000000u,
    KV_WM_KILLFOCUS = 0x0008u,
};

class CWnd {
public:
    CWnd() = default;
    // Destroys the window when it still exists.
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // `class_name` null: our own class. `rect` in the parent's client
    // coordinates (screen coordinates without a parent).
    bool CreateEx(uint32_t ex_style, const char* class_name, const std::string& title, uint32_t style,
                  const KvRect& rect, void* parent_hwnd, uintptr_t id);
    void DestroyWindow();
    void* GetSafeHwnd() const { return hwnd_; }
    bool IsWindow() const { return hwnd_ != nullptr; }
    // The object of one of our windows, or null.
    static CWnd* FromHandle(void* hwnd);

    KvRect ClientRect() const;
    // In screen coordinates.
    KvRect WindowRect() const;
    KvPoint ToScreen(KvPoint p) const;
    KvPoint ToClient(KvPoint p) const;
    void* GetParentHwnd() const;
    // The window rectangle that has this client rectangle for the window's
    // styles.
    KvRect CalcWindowRect(const KvRect& client) const;
    // Moves and sizes (rectangle in the parent's client coordinates) without
    // changing the Z order.
    void MoveSize(const KvRect& rect);
    // Moves by (dx, dy) in the parent's client area without sizing,
    // reordering or redrawing.
    void OffsetWithoutRedraw(int32_t dx, int32_t dy);
    // To the top of the Z order without moving, sizing or activating.
    void RaiseToTop();
    // Null: the whole client area.
    void InvalidateRect(const KvRect* rect, bool erase);
    void UpdateWindow();
    void TakeFocus();
    bool HasFocus() const;
    void TakeCapture();
    bool HasCapture() const;
    static void ReleaseCapture();
    intptr_t Send(uint32_t message, uintptr_t wparam = 0, intptr_t lparam = 0);

    // Tooltips for this window's areas (one tooltip control per thread).
    void EnableToolTips(bool enable);
    // Passes a message of this window, with the current cursor position, to
    // the tooltip filter.
    void RelayToolTipMessage(uint32_t message, uintptr_t wparam, intptr_t lparam);
    // Sets the tooltip control's largest tip width.
    static void SetToolTipMaxWidth(void* tooltip_control, int32_t width);
    // The cursor position in screen coordinates.
    static KvPoint GetCursorPos();

    // ---- message handling
    // Every message of the window. The default offers reflected messages to
    // the child that sent them, paints through OnPaint, answers tooltip text
    // requests through OnNeedToolTipText, and then runs the default handling.
    virtual intptr_t WindowProc(uint32_t message, uintptr_t wparam, intptr_t lparam);
    // The default handling of the message being handled.
    intptr_t Default();
    // A message this window sent to its parent, offered back to it; true
    // when handled (`result` is returned to the sender).
    virtual bool OnChildNotify(uint32_t message, uintptr_t wparam, intptr_t lparam, intptr_t& result) {
        return false;
    }
    // WM_PAINT, with the paint context (clip box = the update area).
    virtual void OnPaint(CDC& dc) {}
    // The tool under a point of the client area; -1: none.
    virtual intptr_t OnToolHitTest(KvPoint point, ToolInfo& tool) { return -1; }
    // The text of the tooltip asked for; null leaves the request unanswered.
    virtual const char* OnNeedToolTipText(void* tooltip_control) { return nullptr; }
    // After the window is gone.
    virtual void OnWindowDestroyed() {}

private:
    friend struct WndAccess;
    void* hwnd_ = nullptr;
    void* super_proc_ = nullptr;  // the class's procedure of a subclassed system window
    struct Current {
        uint32_t message;
        uintptr_t wparam;
        intptr_t lparam;
    } current_{};
    intptr_t last_tool_ = -1;
};
