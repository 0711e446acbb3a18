#pragma once
// A visual that is also a window: a class derives from CWnd (the window
// part) and from CWndOb (the visual part); the two find each other by a
// run-time cross-cast. The visual's rectangle is the window's rectangle;
// focus, capture, repaint and stacking act on the window. Window-backed
// visuals composite their windowless descendants through the one shared
// paint tile, 128 x 128 pixels at a time. Every CWndOb holds one reference
// to the tile.
#include <string>

#include "gui/visual_ob.h"

class CDC;
class FontCache;
struct ToolInfo;

class CWndOb : public CVisualOb {
public:
    CWndOb();
    // Releases its reference to the paint tile and its window's font.
    ~CWndOb() override;

    KvPoint GetScrollOrigin() override { return {}; }
    void OnKillFocus() override;
    KvPoint ClientToScreen(int32_t x, int32_t y) override;
    void SetCapture() override;
    void Paint(CDC&) override {}
    void BringToTop() override;
    void SetFocus() override;
    void OnAncestorMoved(int32_t dx, int32_t dy) override;
    void Close() override;
    void SetRect(const KvRect& rect) override;
    KvRect GetClientRect() override;
    void Invalidate(const KvRect& rect) override;
    // A scroll step; only the scrolling panel returns steps.
    virtual KvPoint AutoScroll() { return {}; }

    // The window part, or null.
    CWnd* GetCWnd();
    // The window part when its window exists, else null.
    CWnd* window();
    // The Win32 focus to the window unless it has it already.
    void TakeWin32Focus();
    // The rectangle in the client coordinates of the nearest window ancestor.
    KvRect GetRectInWindow();
    // Points in this visual's content space.
    void RouteMouseMove(uint32_t flags, int32_t x, int32_t y);
    void RouteMouseUp(uint32_t flags, int32_t x, int32_t y);
    // Paints the update area of a WM_PAINT (the context's clip box) in
    // 128 x 128 pieces through the paint tile.
    void PaintTiled(CDC& dc);
    // The cached font the window was given: held (so the cache keeps it)
    // until the window is closed or another font is held.
    void HoldWindowFont(FontCache* font);
    FontCache* window_font() const { return window_font_; }
    // The tool under a point of the window's client area (-1: none); the hit
    // code is the visual's identity.
    intptr_t ToolHitTest(KvPoint point, ToolInfo& tool);
    void RelayToolTip(uint32_t message, uintptr_t wparam, intptr_t lparam);
    // The answer to a tooltip text request at the cursor: null (unanswered)
    // outside the client area, "" for a visual without a tooltip, else a
    // process-wide copy of its text.
    const char* ToolTipText(void* tooltip_control);

private:
    // The visual whose tooltip a client point asks for, and the content point.
    CVisualOb* tool_visual_at(KvPoint client, KvPoint& content);

    FontCache* window_font_ = nullptr;
};

// Fills the clip box of a context that draws into the paint tile with the
// system window colour, writing the tile's words directly.
void FillTileBackground(CDC& dc);
