/*
 * Shows one child visual through a scrolling child window. The shared state is origin_: ScrollBy
 * and ScrollWheel turn bar commands and wheel turns into a new position, ScrollTo stores it, moves
 * both bars and the window's contents and tells the child, and painting and pointer handling shift
 * by it. SetRect and Open measure the content again through UpdateScrollBars, which sets the
 * ranges first and then reapplies the origin. The arithmetic uses horizontal_ and vertical_, not
 * values read back from the window.
 */
#include "gui/scroll_decorator.h"

#include <algorithm>

#include "document/document_link.h"
#include "gui/kelvortan_view.h"
#include "gui/visual_state.h"
#include "platform/dc.h"

ScrollDecorator::ScrollDecorator() { SetFlags(VF_OWNED | VF_FILL_HEIGHT | VF_FILL_WIDTH, true); }

ScrollDecorator::~ScrollDecorator() {
    Close();
    delete_owned_children();
}

// Mode 3 asks for the child's size up to the application's limit and adds a bar's thickness for
// each direction that was cut; the other modes ask for the bars' thickness alone. With a limit of
// 1000 x 1000 and 17-pixel bars, a 1500 x 400 child gives 1000 x 417.
KvSize ScrollDecorator::GetPreferredSize() {
    const int32_t vw = CWnd::VerticalScrollBarWidth(), hh = CWnd::HorizontalScrollBarHeight();
    if (scroll_mode_ != 3) return {vw, hh};
    KvSize s = child_ ? child_->GetPreferredSize() : KvSize{};
    KvSize most{1000, 1000};
    if (DocumentLink* doc = GetDocument())
        if (ApplicationLink* app = doc->Application()) most = app->GetMaxViewSize();
    const bool wide = s.cx > most.cx, tall = s.cy > most.cy;
    s.cx = std::min(s.cx, most.cx);
    s.cy = std::min(s.cy, most.cy);
    if (wide) s.cy += hh;
    if (tall) s.cx += vw;
    return s;
}

void ScrollDecorator::Open() {
    CWndOb* parent = GetParentWndOb();
    CWnd* parent_window = parent ? parent->window() : nullptr;
    if (parent_window && !IsWindow()) {
        const WindowClassStyle cls{KV_CS_PARENTDC, KV_NO_BRUSH};
        CreateEx(0, cls, "", KV_WS_CHILD | KV_WS_VISIBLE | KV_WS_CLIPSIBLINGS | KV_WS_VSCROLL | KV_WS_HSCROLL,
                 GetRectInWindow(), parent_window->GetSafeHwnd(), 1);
    }
    CVisualOb::Open();
    UpdateScrollBars();
    EnableToolTips(true);
}

void ScrollDecorator::SetRect(const KvRect& rect) {
    if (child_) {
        // The child gets its full preferred size, not the decorator's, because scrolling shifts
        // the viewport over it.
        const KvSize s = child_->GetPreferredSize();
        child_->SetRect({0, 0, s.cx, s.cy});
    }
    CWndOb::SetRect(rect);
    UpdateScrollBars();
}

KvSize ScrollDecorator::measure_content(const KvRect& client) {
    if (!child_) return {client.Width(), client.Height()};
    // Once scrolled, or in a negative mode, the preferred size counts; an unscrolled mode 1
    // reports the client size, so there is no overhang and both ranges are empty.
    if (scroll_mode_ < 0 || origin_.x != 0 || origin_.y != 0) return child_->GetPreferredSize();
    if (scroll_mode_ == 1) return {client.Width(), client.Height()};
    const KvPoint extent = child_->GetChildrenExtent();
    return {extent.x, extent.y};
}

void ScrollDecorator::UpdateScrollBars() {
    KvRect c = GetRect().AtOrigin();
    const KvSize s = measure_content(c);
    content_ = s;
    if (s.cx > c.Width() || s.cy > c.Height()) {
        // Saved because the next line may lower c.bottom, and the second test needs the full
        // height. With 17-pixel bars, a 500 x 400 client and 700 x 300 content give 517 < 700, so
        // the bottom drops to 383, while 417 < 300 fails and the width stays 500.
        const int32_t height_before = c.Height();
        if (c.Width() + CWnd::VerticalScrollBarWidth() < s.cx) c.bottom -= CWnd::HorizontalScrollBarHeight();
        if (height_before + CWnd::HorizontalScrollBarHeight() < s.cy) c.right -= CWnd::VerticalScrollBarWidth();
    }
    client_ = c;
    auto state_for = [](int32_t overhang) {
        ScrollBarState b;
        if (overhang > 0) {
            // An overhang of 200 gives a maximum of 250 and a page of 50, so limit() is 250 - 49 =
            // 201.
            b.maximum = overhang + overhang / 4;
            b.page = overhang / 4;
        }
        return b;
    };
    set_bar(KV_SB_HORZ, state_for(s.cx - c.Width()));
    set_bar(KV_SB_VERT, state_for(s.cy - c.Height()));
    ScrollTo(std::max(0, origin_.x), std::max(0, origin_.y));
}

void ScrollDecorator::set_bar(int which, const ScrollBarState& state) {
    ScrollBarState& b = which == KV_SB_VERT ? vertical_ : horizontal_;
    const int32_t position = b.position;
    b = state;
    // The fresh state starts at position 0, so the old position is carried over, cut to the new
    // range.
    b.position = std::clamp(position, b.minimum, std::max(b.minimum, b.limit()));
    SetScrollInfo(which, b.minimum, b.maximum, b.page, b.position, true);
}

void ScrollDecorator::set_bar_position(int which, int32_t position) {
    ScrollBarState& b = which == KV_SB_VERT ? vertical_ : horizontal_;
    b.position = std::clamp(position, b.minimum, std::max(b.minimum, b.limit()));
    SetScrollPos(which, b.position, true);
}

void ScrollDecorator::ScrollTo(int32_t x, int32_t y) {
    const KvPoint old = origin_;
    origin_ = {x, y};
    set_bar_position(KV_SB_HORZ, x);
    set_bar_position(KV_SB_VERT, y);
    if (!child_ || old == origin_ || !IsWindow()) return;
    // The contents move against the origin: going from y 0 to y 30 shifts them by -30.
    ScrollWindow(old.x - x, old.y - y);
    KvPoint origin = origin_;
    // Passes the address of a local, valid only during this call.
    child_->Notify(nullptr, NC_SCROLL_ORIGIN, notify_arg(&origin));
}

void ScrollDecorator::ScrollBy(int which, int32_t code, int32_t thumb_position) {
    const ScrollBarState& b = bar(which);
    const int32_t limit = b.limit();
    const int32_t cur = b.position;
    int32_t step = 0;
    switch (code) {
        case SC_LINE_UP: step = -kLineStep; break;
        case SC_LINE_DOWN: step = kLineStep; break;
        // A page step is one less than the bar's page: with maximum 250 and limit 201 it is 49.
        case SC_PAGE_UP: step = -(b.maximum - limit); break;
        case SC_PAGE_DOWN: step = b.maximum - limit; break;
        case SC_THUMB_TRACK: step = thumb_position - cur; break;
        default: break;
    }
    step = std::clamp(cur + step, 0, std::max(0, limit)) - cur;
    if (step == 0) return;
    if (which == KV_SB_VERT)
        ScrollTo(origin_.x, cur + step);
    else
        ScrollTo(cur + step, origin_.y);
}

void ScrollDecorator::ScrollWheel(int32_t delta) {
    const ScrollBarState& b = vertical_;
    const int32_t cur = b.position;
    // One pixel short of the bar's limit, and never above 0 without a range.
    const int32_t highest = std::max(0, b.limit() - 1);
    // A positive delta scrolls up by that many pixels: from 150, a delta of 120 leads to 30.
    const int32_t step = std::clamp(cur - delta, 0, highest) - cur;
    if (step != 0) ScrollTo(origin_.x, cur + step);
}

void ScrollDecorator::OnPaint(CDC& dc) {
    const KvPoint old = dc.SetViewportOrg({-origin_.x, -origin_.y});
    PaintTiled(dc);
    dc.SetViewportOrg(old);
}

intptr_t ScrollDecorator::WindowProc(uint32_t message, uintptr_t wparam, intptr_t lparam) {
    // Comes before the switch so that tooltips also see the messages whose cases return early.
    RelayToolTip(message, wparam, lparam);
    const auto flags = static_cast<uint32_t>(wparam);
    switch (message) {
        case KV_WM_LBUTTONDOWN: {
            last_pointer_ = point_from_lparam(lparam);
            const KvPoint p{last_pointer_.x + origin_.x, last_pointer_.y + origin_.y};
            view_input::RoutePress(*this, flags, p);
            return 0;
        }
        case KV_WM_MOUSEMOVE:
            if (HasCapture()) {
                last_pointer_ = point_from_lparam(lparam);
                RouteMouseMove(flags, last_pointer_.x + origin_.x, last_pointer_.y + origin_.y);
            }
            return 0;
        case KV_WM_LBUTTONUP:
            if (HasCapture()) {
                const KvPoint p = point_from_lparam(lparam);
                RouteMouseUp(flags, p.x + origin_.x, p.y + origin_.y);
            }
            return Default();
        case KV_WM_KEYDOWN:
        case KV_WM_KEYUP:
            view_input::RouteKey(*this, message == KV_WM_KEYDOWN, wparam, lparam);
            return Default();
        case KV_WM_CHAR:
            // Every character, Space too, goes to the focused visual: the
            // host owns the transport.
            view_input::RouteChar(*this, wparam, lparam);
            return Default();
        case KV_WM_CONTEXTMENU: {
            if (visual_state().capture) return 0;
            const KvPoint screen = point_from_lparam(lparam);
            const KvPoint client = ToClient(screen);
            visual_state().last_pointer = client;
            ShowContextMenu(screen, {client.x + origin_.x, client.y + origin_.y});
            return 0;
        }
        case KV_WM_HSCROLL:
        case KV_WM_VSCROLL:
            // A nonzero lparam names a separate scroll bar control, so only the window's own bars
            // are handled.
            if (lparam == 0)
                ScrollBy(message == KV_WM_VSCROLL ? KV_SB_VERT : KV_SB_HORZ, static_cast<int32_t>(wparam & 0xFFFF),
                         static_cast<int32_t>(static_cast<int16_t>((wparam >> 16) & 0xFFFF)));
            return Default();
        case KV_WM_MOUSEWHEEL:
            // The high word is signed: 0xFF88 is -120 and scrolls down.
            ScrollWheel(static_cast<int16_t>((wparam >> 16) & 0xFFFF));
            return Default();
        default: break;
    }
    return CWnd::WindowProc(message, wparam, lparam);
}
