#pragma once
// A child window with scroll bars that shows one child visual larger than
// itself. It keeps a scroll origin (the content point at its top-left),
// composites its child with the viewport shifted by it, adds it to every
// pointer position before routing, and tells its child where it is
// scrolled (code 13), so that a container remembers the position.
//
// The scroll bars' ranges, pages and positions are kept here as well as in
// the window, so the scrolling arithmetic is the same with or without a
// window system.
#include <cstdint>

#include "gui/wnd_ob.h"
#include "platform/wnd.h"

// One scroll bar as the system keeps it.
struct ScrollBarState {
    int32_t minimum = 0;
    int32_t maximum = 0;
    int32_t page = 0;
    int32_t position = 0;
    // The largest position the bar allows.
    int32_t limit() const { return maximum - (page > 1 ? page - 1 : 0); }
    bool shown() const { return maximum > minimum && page <= maximum - minimum; }
};

// Scroll codes of WM_HSCROLL and WM_VSCROLL.
enum ScrollCode : int32_t {
    SC_LINE_UP = 0,
    SC_LINE_DOWN = 1,
    SC_PAGE_UP = 2,
    SC_PAGE_DOWN = 3,
    SC_THUMB_POSITION = 4,
    SC_THUMB_TRACK = 5,
};

class ScrollDecorator : public CWnd, public CWndOb {
public:
    static constexpr int32_t kLineStep = 10;

    ScrollDecorator();
    ~ScrollDecorator() override;

    // ---- visual
    KvPoint GetScrollOrigin() override { return origin_; }
    it_visual_ob* CreateChildIterator() override { return new it_visual_ob_single(child_); }
    KvSize GetPreferredSize() override;
    void Open() override;
    void SetRect(const KvRect& rect) override;

    // Scrolls so that content point (x, y) shows at the top-left (not
    // clamped); the bars follow; the contents move and the child hears code
    // 13 once the window exists.
    void ScrollTo(int32_t x, int32_t y);
    // Ranges and pages from the content size: a quarter of the overhang is
    // added to each range and is its page.
    void UpdateScrollBars();
    // A scroll-bar command on one bar (KV_SB_HORZ, KV_SB_VERT).
    void ScrollBy(int bar, int32_t code, int32_t thumb_position);
    // One turn of the wheel (delta 120 a notch, positive away from the user).
    void ScrollWheel(int32_t delta);

    void set_scroll_mode(int32_t mode) { scroll_mode_ = mode; }
    int32_t scroll_mode() const { return scroll_mode_; }
    CVisualOb* child() const { return child_; }
    const ScrollBarState& bar(int which) const { return which == KV_SB_VERT ? vertical_ : horizontal_; }
    // The content size the last scroll-bar update measured.
    KvSize content_size() const { return content_; }

    // ---- window
    intptr_t WindowProc(uint32_t message, uintptr_t wparam, intptr_t lparam) override;
    void OnPaint(CDC& dc) override;
    intptr_t OnToolHitTest(KvPoint point, ToolInfo& tool) override { return ToolHitTest(point, tool); }
    const char* OnNeedToolTipText(void* tooltip_control) override { return ToolTipText(tooltip_control); }

private:
    KvSize measure_content(const KvRect& client);
    void set_bar(int which, const ScrollBarState& state);
    void set_bar_position(int which, int32_t position);

    CVisualOb* child_ = nullptr;
    int32_t scroll_mode_ = 2;
    KvRect client_{};
    KvPoint last_pointer_{};
    KvPoint origin_{};
    KvSize content_{};
    ScrollBarState horizontal_, vertical_;
};
