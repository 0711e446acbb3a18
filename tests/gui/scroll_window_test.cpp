// The scrolling panel on a real window (wine64 with a display): presses
// reach the visual under the content point, scroll-bar and wheel messages
// scroll the contents and tell the child its origin, and Space typed into
// a focused visual reaches that visual.
#include <windows.h>

#include <vector>

#include <gtest/gtest.h>

#include "gui/scroll_decorator.h"
#include "gui/visual_state.h"
#include "tests/gui/window_fixtures.h"

namespace scroll_window_test {

using namespace gui_test;

namespace {

// Records each origin it is told. The argument is a pointer, so the point itself is copied out,
// and the call then goes on to ListBox to keep the normal handling.
class Content : public ListBox {
public:
    KvSize GetPreferredSize() override { return {600, 600}; }
    void Notify(Notifier* source, int32_t code, intptr_t arg) override {
        if (code == NC_SCROLL_ORIGIN) origins.push_back(*notify_arg_as<KvPoint>(arg));
        ListBox::Notify(source, code, arg);
    }
    std::vector<KvPoint> origins;
};

// Keeps presses and characters for inspection. Its green fill is the same word in RGB and BGR
// order, which the pixel check further down can use directly.
class Target : public ColourBox {
public:
    Target() : ColourBox(0x00FF00) {}
    void HandleLButtonDown(uint32_t, int32_t x, int32_t y) override { presses.push_back({x, y}); }
    void HandleChar(uint32_t c, uint32_t, uint32_t) override { chars.push_back(c); }
    std::vector<KvPoint> presses;
    std::vector<uint32_t> chars;
};

// The view owns the panel, the panel the content, and the content its boxes, so the raw pointers
// last as long as the view. The corner box reaches (600, 600) in a 200 x 150 window, which gives
// both axes a range. The window is created after the tree is complete. EXPECT is used because
// ASSERT returns and cannot stand in a constructor.
struct Panel {
    Panel() {
        visual_state() = {};
        scroll = new ScrollDecorator;
        content = new Content;
        content->SetFlags(VF_OWNED, true);
        scroll->AddChild(content);
        scroll->SetRect({0, 0, 200, 150});
        auto* corner = new ColourBox(0x0000FF);
        corner->SetRect({500, 500, 600, 600});
        content->AddOwnedChild(corner);
        target = new Target;
        target->SetRect({0, 100, 50, 150});
        content->AddOwnedChild(target, true);
        view.AddOwnedChild(scroll);
        EXPECT_TRUE(view.Create({100, 100, 300, 250}));
        EXPECT_TRUE(scroll->IsWindow());
    }
    HWND window() const { return hwnd_of(*scroll); }
    TestView view;
    ScrollDecorator* scroll;
    Content* content;
    Target* target;
};

}  // namespace

TEST(ScrollWindow, APressReachesTheVisualAtTheContentPoint) {
    Panel p;
    p.scroll->ScrollTo(0, 120);
    // Window (10, 10) plus the origin (0, 120) is content (10, 130). SendMessage returns after the
    // message is handled, so the results can be read at once.
    SendMessageA(p.window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    ASSERT_EQ(p.target->presses.size(), 1u);
    EXPECT_EQ(p.target->presses[0], (KvPoint{10, 30})) << "content (10, 130) in the target at (0, 100)";
    EXPECT_EQ(p.content->origins, (std::vector<KvPoint>{KvPoint{0, 120}}));
}

TEST(ScrollWindow, ScrollBarAndWheelMessagesScrollTheContents) {
    Panel p;
    SendMessageA(p.window(), WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
    EXPECT_EQ(p.scroll->GetScrollOrigin(), (KvPoint{0, 10}));
    EXPECT_EQ(GetScrollPos(p.window(), SB_VERT), 10);
    SendMessageA(p.window(), WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 55), 0);
    EXPECT_EQ(p.scroll->GetScrollOrigin(), (KvPoint{55, 10}));
    // Wheel messages carry screen coordinates: (150, 150) lies inside the window created at (100,
    // 100). One notch towards the user adds 120 to the 10 already scrolled.
    SendMessageA(p.window(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), MAKELPARAM(150, 150));
    EXPECT_EQ(p.scroll->GetScrollOrigin(), (KvPoint{55, 130}));
    SCROLLINFO si{};
    // Windows requires the structure's size to be set before GetScrollInfo will fill it.
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    GetScrollInfo(p.window(), SB_VERT, &si);
    EXPECT_EQ(si.nMax, p.scroll->bar(KV_SB_VERT).maximum);
    EXPECT_EQ(static_cast<int32_t>(si.nPage), p.scroll->bar(KV_SB_VERT).page);
    EXPECT_EQ(si.nPos, 130);
    const std::vector<KvPoint> want = {{0, 10}, {55, 10}, {55, 130}};
    EXPECT_EQ(p.content->origins, want);
    // The contents move with the origin: the target shows at its content
    // point less the origin.
    p.scroll->ScrollTo(0, 100);
    // Both windows are repainted before the pixel is read, otherwise it could still show the
    // previous origin. Scrolled by 100, the target starts at the top of the window and covers (10,
    // 10).
    p.view.UpdateWindow();
    UpdateWindow(p.window());
    pump();
    EXPECT_EQ(window_pixel(p.window(), 10, 10), 0x00FF00u);
}

TEST(ScrollWindow, SpaceTypedIntoAFocusedVisualReachesIt) {
    Panel p;
    // Focus among visuals is this shared pointer, not the system's keyboard focus, so it is set
    // directly and the messages are sent straight to the window.
    visual_state().focus = p.target;
    SendMessageA(p.window(), WM_CHAR, ' ', 1);
    SendMessageA(p.window(), WM_CHAR, 'a', 1);
    EXPECT_EQ(p.target->chars, (std::vector<uint32_t>{' ', 'a'}));
}

}  // namespace scroll_window_test
