#pragma once
// Real windows for the panel tests under Wine (with a display): a top-level
// window that composites its children, a plain child window of our class,
// the message pump and pixel reads.
#include <windows.h>

#include <string>
#include <vector>

#include "document/message_box.h"
#include "platform/wnd.h"
#include "tests/gui/gui_fixtures.h"

namespace gui_test {

struct NoMessageBoxes : MessageBoxService {
    NoMessageBoxes() { set_message_box_service(this); }
    ~NoMessageBoxes() override { set_message_box_service(nullptr); }
    void Show(const std::string& text, MessageIcon) override { texts.push_back(text); }
    std::vector<std::string> texts;
};

// A top-level window that composites its children.
class TestView : public CWnd, public ListWnd {
public:
    ~TestView() override { Close(); }
    bool Create(const KvRect& screen) {
        SetRect(screen.AtOrigin());
        if (!CreateEx(WS_EX_TOOLWINDOW, nullptr, "", WS_POPUP | WS_VISIBLE, screen, nullptr, 0)) return false;
        Open();
        return true;
    }
    void OnPaint(CDC& dc) override {
        ++paints;
        PaintTiled(dc);
    }
    intptr_t OnToolHitTest(KvPoint p, ToolInfo& tool) override { return ToolHitTest(p, tool); }
    const char* OnNeedToolTipText(void* control) override { return ToolTipText(control); }
    int paints = 0;
};

// A window-backed child: a plain child window of our class.
class ChildWnd : public CWnd, public ListWnd {
public:
    ~ChildWnd() override { Close(); }
    void Open() override {
        CWndOb* parent = GetParentWndOb();
        CWnd* parent_window = parent ? parent->window() : nullptr;
        if (parent_window)
            CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, GetRectInWindow(), parent_window->GetSafeHwnd(), 1);
        ListWnd::Open();
    }
};

inline void pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

inline HWND hwnd_of(const CWnd& w) { return static_cast<HWND>(w.GetSafeHwnd()); }

// The colour of a client pixel as the window shows it (0x00BBGGRR).
inline uint32_t window_pixel(HWND window, int x, int y) {
    HDC dc = GetDC(window);
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return c;
}

}  // namespace gui_test
