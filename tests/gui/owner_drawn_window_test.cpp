// The owner-drawn host window on a real window (wine64 with a display): a
// plain owner gives a 100 x 100 black window; the owner sees moves only
// while the window holds the capture; a program change repaints it once.
#include <windows.h>

#include <vector>

#include <gtest/gtest.h>

#include "document/notifier.h"
#include "gui/owner_drawn.h"
#include "gui/visual_state.h"
#include "platform/dc.h"
#include "tests/gui/window_fixtures.h"

namespace owner_drawn_window_test {

using namespace gui_test;

namespace {

// Writes each event down as text in order of arrival, so one comparison checks the kind, the
// position and the order, and also that nothing else came.
class Recorder : public Notifier2, public hasOwnerDrawn {
public:
    Recorder() : hasOwnerDrawn(this) {}
    void LButtonDown(CWnd*, uint32_t, int32_t x, int32_t y) override { events.push_back("down " + at(x, y)); }
    void LButtonUp(CWnd*, uint32_t, int32_t x, int32_t y) override { events.push_back("up " + at(x, y)); }
    void MouseMove(CWnd*, uint32_t, int32_t x, int32_t y) override { events.push_back("move " + at(x, y)); }
    void KeyDown(CWnd*, uint32_t key, uint32_t, uint32_t) override { events.push_back("key " + std::to_string(key)); }
    void Paint(CWnd*, CDC& dc) override {
        ++paints;
        // Covers only the top left 50 by 50, which leaves the window's own background visible in
        // the rest.
        if (draw) dc.FillSolidRect({0, 0, 50, 50}, 0x0000FF);
    }
    std::vector<std::string> events;
    int paints = 0;
    bool draw = false;

private:
    static std::string at(int32_t x, int32_t y) { return std::to_string(x) + "," + std::to_string(y); }
};

}  // namespace

TEST(OwnerDrawnWindow, APlainOwnerShowsA100By100BlackWindow) {
    struct Plain : Notifier2, hasOwnerDrawn {
        Plain() : hasOwnerDrawn(this) {}
    } plain;
    TestView view;
    view.SetRect({0, 0, 200, 150});
    // White behind everything, so black pixels in the view can come only from the owner's window.
    auto* white = new ColourBox(0xFFFFFF);
    white->SetRect({0, 0, 200, 150});
    view.AddOwnedChild(white);
    auto* group = new ListBox;
    group->SetRect({20, 10, 180, 140});
    view.AddOwnedChild(group, true);
    auto* v = static_cast<CMyOwnerDrawn*>(plain.CreateVisual(*group));
    v->SetRect({5, 5, 105, 105});
    ASSERT_TRUE(view.Create({100, 100, 300, 250}));
    // Creating the view's window must have created the one nested in the group as well.
    ASSERT_TRUE(v->IsWindow());
    EXPECT_EQ(v->ClientRect(), (KvRect{0, 0, 100, 100}));
    // Both windows are painted now, the view first, and the waiting messages are handled before
    // any pixel is read.
    view.UpdateWindow();
    v->UpdateWindow();
    pump();
    // In the view: the group at (20, 10), the window at (5, 5) inside it.
    EXPECT_EQ(window_pixel(hwnd_of(view), 26, 16), 0x000000u);
    // The window covers 25 to 125 across and 15 to 115 down, the far edges excluded. So 124, 114
    // is its last pixel, and 126, 116 shows the white behind it.
    EXPECT_EQ(window_pixel(hwnd_of(view), 124, 114), 0x000000u);
    EXPECT_EQ(window_pixel(hwnd_of(view), 126, 116), 0xFFFFFFu);
    EXPECT_EQ(window_pixel(hwnd_of(*v), 50, 50), 0x000000u);
}

TEST(OwnerDrawnWindow, MovesReachTheOwnerOnlyWhileTheWindowHoldsTheCapture) {
    visual_state() = {};
    Recorder owner;
    TestView view;
    auto* v = static_cast<CMyOwnerDrawn*>(owner.CreateVisual(view));
    ASSERT_TRUE(view.Create({100, 100, 300, 250}));
    ASSERT_TRUE(v->IsWindow());
    HWND w = hwnd_of(*v);
    // A move with the button down elsewhere: not passed on.
    SendMessageA(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(10, 10));
    EXPECT_TRUE(owner.events.empty());
    // SendMessage returns after the window has handled the message, so the capture can be checked
    // at once. Windows and the visual state must agree on who holds it, both here and after the
    // release.
    SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 30));
    EXPECT_EQ(GetCapture(), w);
    EXPECT_EQ(visual_state().capture, static_cast<CVisualOb*>(v));
    SendMessageA(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(25, 31));
    SendMessageA(w, WM_LBUTTONUP, 0, MAKELPARAM(26, 32));
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(visual_state().capture, nullptr);
    // The button is up and the capture gone, so this move must leave no trace.
    SendMessageA(w, WM_MOUSEMOVE, 0, MAKELPARAM(40, 40));
    SendMessageA(w, WM_LBUTTONUP, 0, MAKELPARAM(41, 41));  // not captured: ignored
    // Keys do not depend on the capture; 'A' arrives as 65.
    SendMessageA(w, WM_KEYDOWN, 'A', 1);
    // Seven messages were sent and four are expected: the two moves and the button release outside
    // the capture are missing.
    const std::vector<std::string> want = {"down 20,30", "move 25,31", "up 26,32", "key 65"};
    EXPECT_EQ(owner.events, want);
}

TEST(OwnerDrawnWindow, AProgramChangeRepaintsTheWindowOnce) {
    Recorder owner;
    owner.draw = true;
    TestView view;
    auto* v = static_cast<CMyOwnerDrawn*>(owner.CreateVisual(view));
    ASSERT_TRUE(view.Create({100, 100, 300, 250}));
    // The first painting is finished before the count is taken, so it cannot be mistaken for the
    // repaint.
    v->UpdateWindow();
    pump();
    EXPECT_EQ(window_pixel(hwnd_of(*v), 10, 10), 0x0000FFu);
    EXPECT_EQ(window_pixel(hwnd_of(*v), 70, 70), 0x000000u);
    const int before = owner.paints;
    // The visual listens to its owner, so the code reaches the window without a direct call. The
    // repaint is carried out when the messages are pumped.
    owner.Notify(NC_PROGRAM, 0);
    pump();
    EXPECT_EQ(owner.paints, before + 1);
    owner.Notify(NC_VALUE, 0);  // other codes do not repaint
    pump();
    EXPECT_EQ(owner.paints, before + 1);
}

}  // namespace owner_drawn_window_test
