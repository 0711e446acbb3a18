// The window-backed visuals on real windows (wine64 with a display): the
// tiled compositor in a WM_PAINT, colours read back from the window, the
// paint tile's lifetime, tooltip text requests and windows that follow
// their moved group.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>

#include <gtest/gtest.h>

#include "document/message_box.h"
#include "gui/skins/font_cache.h"
#include "gui/skins/skin_font_info.h"
#include "gui/skins/skin_info.h"
#include "gui/skins/skin_manager.h"
#include "gui/skins/skin_text_measure.h"
#include "gui/multi_line.h"
#include "gui/visual_state.h"
#include "platform/gdiplus.h"
#include "platform/paint_tile.h"
#include "platform/wnd.h"
#include "tests/gui/gui_fixtures.h"
#include "tests/gui/window_fixtures.h"
#include "tools/writers/skin_writer.h"

namespace window_test {

using namespace gui_test;

// Checks the painted area two ways: the probe's clips list shows which pieces the compositor drew
// and in what order, and GetPixel shows what reached the window.
TEST(WindowPaint, An300By130UpdateIsPaintedInSixPiecesAndReadsBack) {
    NoMessageBoxes boxes;
    TestView view;
    auto* background = new ClipProbe(0x303030);
    background->SetRect({0, 0, 320, 160});
    view.AddOwnedChild(background);
    auto* red = new ColourBox(0x0000FF);
    red->SetRect({20, 30, 60, 70});
    auto* green = new ColourBox(0x00FF00);
    green->SetRect({140, 30, 200, 90});
    auto* blue = new ColourBox(0xFF0000);
    blue->SetRect({180, 60, 290, 140});  // overlaps green, drawn on top
    view.AddOwnedChild(red, true);
    view.AddOwnedChild(green, true);
    view.AddOwnedChild(blue, true);
    ASSERT_TRUE(view.Create({40, 40, 360, 200}));
    view.UpdateWindow();
    pump();
    // The first full paint has already recorded its own clips, so they are dropped here to leave
    // just those of the partial update.
    background->clips.clear();
    // Empties the update region, so the next WM_PAINT covers exactly the area invalidated below
    // and no leftover from the first paint.
    ValidateRect(static_cast<HWND>(view.GetSafeHwnd()), nullptr);
    const KvRect area{10, 20, 310, 150};
    view.InvalidateRect(&area, false);
    view.UpdateWindow();
    // Pieces are at most 128 by 128 and start at the area's corner, not at the window's: x runs
    // 10, 138, 266 and stops at 310, y runs 20, 148 and stops at 150. Three columns by two rows
    // make six, listed row by row.
    const std::vector<KvRect> want = {
        {10, 20, 138, 148}, {138, 20, 266, 148}, {266, 20, 310, 148},
        {10, 148, 138, 150}, {138, 148, 266, 150}, {266, 148, 310, 150},
    };
    EXPECT_EQ(background->clips, want);

    HDC dc = GetDC(static_cast<HWND>(view.GetSafeHwnd()));
    EXPECT_EQ(GetPixel(dc, 30, 40), 0x0000FFu);
    EXPECT_EQ(GetPixel(dc, 150, 40), 0x00FF00u);
    // The point (190, 70) lies inside both green and blue, so it reads blue only if the later
    // child is drawn on top.
    EXPECT_EQ(GetPixel(dc, 190, 70), 0xFF0000u);
    // This point and (300, 150) lie outside the invalidated area, whose bottom edge 150 is
    // exclusive, so they still show the first full paint.
    EXPECT_EQ(GetPixel(dc, 5, 5), 0x303030u);
    EXPECT_EQ(GetPixel(dc, 300, 150), 0x303030u);
    ReleaseDC(static_cast<HWND>(view.GetSafeHwnd()), dc);
    EXPECT_TRUE(boxes.texts.empty());
}

TEST(WindowPaint, TheTileComesAndGoesWithTheWindowVisuals) {
    // The count is process-wide, so this holds only if every window visual made earlier has been
    // destroyed.
    ASSERT_EQ(PaintTile::RefCount(), 0);
    EXPECT_EQ(PaintTile::Bitmap(), nullptr);
    {
        // Create is not called: constructing the view is enough to take a reference and allocate
        // the tile.
        TestView a;
        EXPECT_EQ(PaintTile::RefCount(), 1);
        EXPECT_NE(PaintTile::Bitmap(), nullptr);
        EXPECT_NE(PaintTile::Pixels(), nullptr);
        EXPECT_NE(PaintTile::Palette(), nullptr);
    }
    EXPECT_EQ(PaintTile::RefCount(), 0);
    EXPECT_EQ(PaintTile::Bitmap(), nullptr);
    // A second view after the count fell to zero shows that the tile can be built again.
    TestView b;
    EXPECT_EQ(PaintTile::RefCount(), 1);
    EXPECT_NE(PaintTile::Bitmap(), nullptr);
}

TEST(WindowTooltips, TheTextRequestIsAnsweredWithTheVisualsText) {
    struct Tipped : ColourBox {
        explicit Tipped(const char* t) : ColourBox(0x808080), text(t) {}
        std::string GetToolTipText() override { return text; }
        std::string text;
    };
    TestView view;
    auto* with = new Tipped("Cutoff frequency");
    // Only this box carries the flag. The other one also returns a text, which must not appear
    // because its flag is off.
    with->SetFlags(VF_TOOLTIP, true);
    with->SetRect({10, 10, 50, 50});
    auto* without = new Tipped("never shown");
    without->SetRect({60, 10, 100, 50});
    view.AddOwnedChild(with);
    view.AddOwnedChild(without);
    ASSERT_TRUE(view.Create({100, 100, 300, 200}));
    view.EnableToolTips(true);
    HWND tip = CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(tip, nullptr);

    // The notification carries no position, so the cursor is moved first. The view's client origin
    // is at screen (100, 100), hence the offset. The preset "unanswered" survives only if the view
    // leaves the request alone, which tells no answer from an empty one.
    auto ask = [&](int x, int y) -> std::string {
        SetCursorPos(100 + x, 100 + y);
        NMTTDISPINFOA info{};
        info.hdr.hwndFrom = tip;
        info.hdr.code = TTN_NEEDTEXTA;
        info.lpszText = const_cast<char*>("unanswered");
        SendMessageA(static_cast<HWND>(view.GetSafeHwnd()), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
        return info.lpszText ? info.lpszText : "(null)";
    };
    POINT p{};
    SetCursorPos(120, 120);
    GetCursorPos(&p);
    ASSERT_EQ(p.x, 120) << "the display does not move the cursor";
    EXPECT_EQ(ask(20, 20), "Cutoff frequency");
    // The view learns of this tooltip window only through hwndFrom, so the width limit must have
    // been set while answering the request.
    EXPECT_EQ(SendMessageA(tip, TTM_GETMAXTIPWIDTH, 0, 0), 128);
    EXPECT_EQ(ask(70, 20), "");
    // Screen x is 600 here, far right of the view's edge at 300.
    EXPECT_EQ(ask(500, 20), "unanswered");

    ToolInfo tool;
    // The hit result is the visual's own pointer, and the rectangle is in the view's client
    // coordinates.
    EXPECT_EQ(view.ToolHitTest({20, 20}, tool), reinterpret_cast<intptr_t>(with));
    EXPECT_EQ(tool.hwnd, view.GetSafeHwnd());
    EXPECT_EQ(tool.rect, (KvRect{10, 10, 50, 50}));
    DestroyWindow(tip);
}

TEST(WindowMoves, AWindowFollowsItsMovedGroupWithoutARedraw) {
    TestView view;
    auto* group = new ListBox;
    group->SetRect({10, 10, 200, 100});
    view.AddOwnedChild(group);
    auto* widget = new ChildWnd;
    widget->SetRect({5, 6, 45, 26});
    group->AddOwnedChild(widget);
    ASSERT_TRUE(view.Create({50, 50, 350, 250}));
    // The child window is created when view.Create opens the children, since before that there is
    // no parent window to attach to.
    ASSERT_TRUE(widget->GetCWnd()->IsWindow());
    // Gives the widget's window rectangle in the view's client coordinates. Only the top left
    // corner is converted; the size is added back unchanged.
    auto in_parent = [&] {
        RECT r{};
        GetWindowRect(static_cast<HWND>(static_cast<CWnd*>(widget)->GetSafeHwnd()), &r);
        POINT tl{r.left, r.top};
        ScreenToClient(static_cast<HWND>(view.GetSafeHwnd()), &tl);
        return KvRect{tl.x, tl.y, tl.x + (r.right - r.left), tl.y + (r.bottom - r.top)};
    };
    // Group origin plus the widget's rectangle: 10 + 5 = 15, 10 + 6 = 16, 10 + 45 = 55, 10 + 26 =
    // 36.
    EXPECT_EQ(in_parent(), (KvRect{15, 16, 55, 36}));
    group->SetRect({30, 0, 220, 90});
    // Read without pumping messages, so SetRect on the group must have moved the real window at
    // once.
    EXPECT_EQ(in_parent(), (KvRect{35, 6, 75, 26}));
    // Its own rectangle stays relative to the group.
    EXPECT_EQ(widget->GetRect(), (KvRect{5, 6, 45, 26}));
    widget->SetRect({0, 0, 20, 20});
    EXPECT_EQ(in_parent(), (KvRect{30, 0, 50, 20}));
    EXPECT_EQ(widget->GetClientRect(), (KvRect{0, 0, 20, 20}));
    // Sums the view's screen origin (50, 50), the group's (30, 0), the widget's (0, 0) and the
    // point itself.
    EXPECT_EQ(widget->ClientToScreen(1, 2), (KvPoint{50 + 30 + 1, 50 + 0 + 2}));
}

TEST(WindowFonts, SerifFourteenIsATimesNewRomanFontOfHeightMinus14) {
    ScopedSkinManager skins;
    FontCache* serif = skins.manager().GetFont(SkinFontInfo("c", "serif", 14, 0));
    ASSERT_NE(serif->handle(), nullptr);
    LOGFONTA lf{};
    ASSERT_NE(GetObjectA(static_cast<HFONT>(serif->handle()), sizeof lf, &lf), 0);
    // A negative lfHeight asks GDI for a character height of 14 without internal leading; a
    // positive one would mean the cell height.
    EXPECT_EQ(lf.lfHeight, -14);
    EXPECT_STREQ(lf.lfFaceName, "Times New Roman");
    EXPECT_EQ(lf.lfPitchAndFamily, FF_ROMAN);
    // The cache entry keeps the name it was asked for, while the GDI font carries the mapped one.
    EXPECT_EQ(serif->face(), "serif");
    EXPECT_GT(serif->average_char_size().cx, 0);
    EXPECT_GT(serif->average_char_size().cy, 0);
}

TEST(WindowFonts, TextIsMeasuredWithGdiInTheSkinsFont) {
    ScopedSkinManager skins;
    SkinFields s{"default"};
    s.fonts = {{"tabbox", "Arial", 16, 0}};
    skins.Read({s});
    const std::vector<int32_t> widths = skin_text_measure().TextWidths(nullptr, "tabbox", {"TAB1", "WWWWWW", ""});
    FontCache* font = skins.manager().FindSkin("default")->GetFont("tabbox");
    HDC screen = GetDC(nullptr);
    // The same font is measured directly with GDI as the reference. The old object goes back
    // before the DC is released, so the font is not left selected in it.
    HGDIOBJ old = SelectObject(screen, static_cast<HFONT>(font->handle()));
    SIZE tab{};
    GetTextExtentPoint32A(screen, "TAB1", 4, &tab);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    ASSERT_EQ(widths.size(), 3u);
    EXPECT_EQ(widths[0], tab.cx);
    EXPECT_GT(widths[1], widths[0]);
    EXPECT_EQ(widths[2], 0);
    EXPECT_FALSE(installed_font_families().empty());
}

TEST(WindowLines, ATranslucentSmoothLineAndThePlainPenBothDraw) {
    ASSERT_TRUE(gdiplus_start());
    for (bool smooth : {true, false}) {
        // Runs the same scene through both drawing paths, first with GDI+ and then with the plain
        // pen.
        set_gdiplus_available(smooth);
        TestView view;
        auto* black = new ColourBox(0x000000);
        black->SetRect({0, 0, 100, 60});
        view.AddOwnedChild(black);
        auto* line = new MultiLine;
        line->set_colour(0xFFFFFF);
        line->Start(10, 30);
        line->AddPoint(90, 30);
        view.AddOwnedChild(line, true);
        ASSERT_TRUE(view.Create({200, 200, 300, 260}));
        view.UpdateWindow();
        pump();
        HDC dc = GetDC(static_cast<HWND>(view.GetSafeHwnd()));
        uint32_t brightest = 0;
        // Scans column 50, midway along the line, over five rows either side of y = 30, since
        // smoothing can spread the line over neighbouring rows. White on black is grey, so the low
        // byte, red, is enough.
        for (int y = 25; y <= 35; ++y) brightest = std::max<uint32_t>(brightest, GetPixel(dc, 50, y) & 0xFF);
        ReleaseDC(static_cast<HWND>(view.GetSafeHwnd()), dc);
        if (smooth) {
            EXPECT_GT(brightest, 0u);
            EXPECT_LE(brightest, 143u);  // translucent
        } else {
            EXPECT_EQ(brightest, 255u);
        }
    }
    // The flag is global and the last pass leaves it off, so it is turned on again for later
    // tests.
    set_gdiplus_available(true);
}

}  // namespace window_test
