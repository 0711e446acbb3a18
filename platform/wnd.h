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
    KV_WS_VSCROLL = 0x00200000u,
    KV_WS_HSCROLL = 0x00100000u,
    KV_WM_KILLFOCUS = 0x0008u,
    KV_WM_ERASEBKGND = 0x0014u,
    KV_WM_CONTEXTMENU = 0x007Bu,
    KV_WM_KEYDOWN = 0x0100u,
    KV_WM_KEYUP = 0x0101u,
    KV_WM_CHAR = 0x0102u,
    KV_WM_COMMAND = 0x0111u,
    KV_WM_TIMER = 0x0113u,
    KV_WM_HSCROLL = 0x0114u,
    KV_WM_VSCROLL = 0x0115u,
    KV_WM_MOUSEMOVE = 0x0200u,
    KV_WM_LBUTTONDOWN = 0x0201u,
    KV_WM_LBUTTONUP = 0x0202u,
    KV_WM_LBUTTONDBLCLK = 0x0203u,
    KV_WM_MOUSEWHEEL = 0x020Au,
    KV_CS_PARENTDC = 0x0080u,
};

// Scroll bars of a window.
enum ScrollBar : int { KV_SB_HORZ = 0, KV_SB_VERT = 1 };

// Stock background brushes for window classes of our own.
enum StockBrush : int { KV_NO_BRUSH = -1, KV_BLACK_BRUSH = 4 };

// A window class of our own: its class style and background brush (the
// arrow cursor, no icon). Every class of ours routes through WindowProc.
struct WindowClassStyle {
    uint32_t style = 0;
    int background = KV_NO_BRUSH;
};

// The signed client coordinates packed into a mouse message's lparam.
inline KvPoint point_from_lparam(intptr_t lparam) {
    return {static_cast<int16_t>(lparam & 0xFFFF), static_cast<int16_t>((lparam >> 16) & 0xFFFF)};
}
inline intptr_t lparam_from_point(int32_t x, int32_t y) {
    return static_cast<intptr_t>((static_cast<uint32_t>(y & 0xFFFF) << 16) | static_cast<uint32_t>(x & 0xFFFF));
}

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
    // A window of a class of our own with that class style and background.
    bool CreateEx(uint32_t ex_style, const WindowClassStyle& window_class, const std::string& title, uint32_t style,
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
    // Range, page and position of one of the window's own scroll bars (a
    // range that holds no page hides the bar).
    void SetScrollInfo(int bar, int32_t minimum, int32_t maximum, int32_t page, int32_t position, bool redraw);
    void SetScrollPos(int bar, int32_t position, bool redraw);
    // Scrolls the client area's contents and child windows by (dx, dy); the
    // uncovered strips are invalidated.
    void ScrollWindow(int32_t dx, int32_t dy);
    // The system's scroll-bar sizes: the vertical bar's width, the
    // horizontal bar's height.
    static int32_t VerticalScrollBarWidth();
    static int32_t HorizontalScrollBarHeight();
    // The Win32 capture window's handle, or null.
    static void* GetCaptureHwnd();

    // ---- standard controls
    void SetText(const std::string& text);
    // The whole text, however long.
    std::string GetText() const;
    // A font handle (from the font cache); the window redraws.
    void SetFont(void* font);
    void Enable(bool enable);
    // The system's edge height (SM_CYEDGE).
    static int32_t EdgeHeight();
    // Draws a bitmap of the library's resources into an owner-drawn item
    // (the lparam of WM_DRAWITEM); false when it could not.
    static bool DrawResourceBitmapItem(intptr_t draw_item, const char* resource_name);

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
