// Windowless painting through the paint tile on the software surface: the
// tiled compositor, the tile's lifetime, direct writes and the window-backed
// visual without a window.
#include <gtest/gtest.h>

#include "gui/paint_tile_access.h"
#include "gui/visual_state.h"
#include "platform/paint_tile.h"
#include "platform/software_dc.h"
#include "platform/system_colours.h"
#include "platform/wnd.h"
#include "tests/gui/gui_fixtures.h"

namespace paint_test {

using namespace gui_test;

// The area starts at 10, 20, and the pieces are counted from that corner, not from the view's.
// Across, 300 gives 128, 128 and 44; down, 130 gives 128 and 2. That makes six pieces, taken row
// by row.
TEST(TiledPaint, AnUpdateAreaIsComposedIn128PixelPieces) {
    ListWnd view;
    view.SetRect({0, 0, 320, 160});
    auto* background = new ClipProbe(0x202020);
    background->SetRect({0, 0, 320, 160});
    view.AddOwnedChild(background);
    auto* red = new ColourBox(0x0000FF);
    // Lies across the edge between two pieces at 138, so the box has to be drawn in both; the
    // pixel at 139 comes from the second.
    red->SetRect({130, 22, 140, 32});
    view.AddOwnedChild(red, true);
    view.Open();

    // A colour that no visual uses, so a pixel that still has it was not painted.
    SoftwareSurface target(320, 160, 0xABCDEF);
    target.IntersectClipRect({10, 20, 310, 150});  // 300 x 130
    view.PaintTiled(target);
    const std::vector<KvRect> want = {
        {10, 20, 138, 148}, {138, 20, 266, 148}, {266, 20, 310, 148},
        {10, 148, 138, 150}, {138, 148, 266, 150}, {266, 148, 310, 150},
    };
    EXPECT_EQ(background->clips, want);
    EXPECT_EQ(target.PixelAt(135, 5), 0xABCDEFu);  // outside the update area
    EXPECT_EQ(target.PixelAt(125, 25), rgb(0x202020));
    EXPECT_EQ(target.PixelAt(300, 149), rgb(0x202020));
    EXPECT_EQ(target.PixelAt(139, 31), rgb(0x0000FF));
    // The right edge is not part of the area: 309 is the last column painted.
    EXPECT_EQ(target.PixelAt(310, 149), 0xABCDEFu);
}

TEST(TiledPaint, AnEmptyUpdateAreaPaintsNothing) {
    ListWnd view;
    auto* probe = new ClipProbe(0);
    probe->SetRect({0, 0, 50, 50});
    view.AddOwnedChild(probe);
    view.Open();
    SoftwareSurface target(50, 50);
    // This lies wholly outside the 50 by 50 surface, so nothing is left to paint.
    target.IntersectClipRect({60, 60, 70, 70});
    view.PaintTiled(target);
    EXPECT_TRUE(probe->clips.empty());
}

TEST(TiledPaint, ChildrenOutsideThePieceAreNotAskedToPaint) {
    ListWnd view;
    auto* near = new ClipProbe(0);
    near->SetRect({0, 0, 10, 10});
    auto* far = new ClipProbe(0);
    far->SetRect({200, 0, 210, 10});
    view.AddOwnedChild(near);
    view.AddOwnedChild(far);
    view.Open();
    SoftwareSurface target(256, 20);
    // 100 pixels fit into one piece, so the near child is asked exactly once. The far one starts
    // at 200, beyond the piece.
    target.IntersectClipRect({0, 0, 100, 20});
    view.PaintTiled(target);
    EXPECT_EQ(near->clips.size(), 1u);
    EXPECT_TRUE(far->clips.empty());
}

TEST(PaintTileLife, TheTileLivesFromTheFirstWindowVisualToTheLast) {
    // Needs every earlier test to have destroyed its window visuals, since the count is shared by
    // the whole program.
    ASSERT_EQ(PaintTile::RefCount(), 0);
    EXPECT_EQ(PaintTile::Pixels(), nullptr);
    auto* a = new ListWnd;
    EXPECT_EQ(PaintTile::RefCount(), 1);
    EXPECT_NE(PaintTile::Pixels(), nullptr);
    {
        ListWnd b;
        EXPECT_EQ(PaintTile::RefCount(), 2);
    }
    // The last visual takes the tile with it, and the pixel pointer becomes null. An address taken
    // from Pixels before this is no longer valid.
    delete a;
    EXPECT_EQ(PaintTile::RefCount(), 0);
    EXPECT_EQ(PaintTile::Pixels(), nullptr);
    // The tile can be made again after it was released.
    ListWnd c;
    EXPECT_EQ(PaintTile::RefCount(), 1);
    EXPECT_NE(PaintTile::MakeDC(), nullptr);
}

TEST(TileWrites, TheBackgroundFillWritesOnlyTheClipBoxOnTheTile) {
    // Never used directly; it keeps the tile alive while the test works on its pixels.
    ListWnd holder;
    const uint32_t window = rgb(system_colour(KV_COLOR_WINDOW));
    struct Case {
        KvPoint viewport;
        KvRect clip;  // device
        KvRect filled;  // device, expected
    };
    // The viewport differs but the filled part must equal the clip in device pixels. The last clip
    // runs from 100 to 100, so it is empty and nothing may be written.
    const Case cases[] = {
        {{0, 0}, {0, 0, 128, 128}, {0, 0, 128, 128}},
        {{-10, -20}, {5, 6, 30, 40}, {5, 6, 30, 40}},
        {{50, 50}, {0, 0, 128, 128}, {0, 0, 128, 128}},
        {{0, 0}, {100, 100, 100, 120}, {}},
    };
    for (const Case& c : cases) {
        // The tile is shared between the cases, so it gets a marker colour each time; a pixel that
        // loses it has been written.
        std::fill(PaintTile::Pixels(), PaintTile::Pixels() + 128 * 128, 0x123456u);
        std::unique_ptr<CDC> dc = PaintTile::MakeDC();
        // Clipped before the viewport moves, while logical and device coordinates are still the
        // same. The other way round the rectangle would be shifted by the viewport.
        dc->IntersectClipRect(c.clip);
        dc->SetViewportOrg(c.viewport);
        FillTileBackground(*dc);
        SoftwareDC probe(PaintTile::Pixels(), 128, 128, true);
        // Counted and checked once per case, rather than reporting up to 128 * 128 separate
        // failures.
        int wrong = 0;
        for (int32_t y = 0; y < 128; ++y)
            for (int32_t x = 0; x < 128; ++x) {
                const bool in = c.filled.Contains({x, y});
                if (probe.PixelAt(x, y) != (in ? window : 0x123456u)) ++wrong;
            }
        EXPECT_EQ(wrong, 0) << c.viewport.x;
    }
}

TEST(TileWrites, AContextThatIsNotTheTileIsNeverWrittenDirectly) {
    ListWnd holder;
    SoftwareSurface other(128, 128, 7);
    TileTarget t;
    // The surface has the tile's size, yet it is refused because its pixels are not the tile's.
    EXPECT_FALSE(tile_target(other, t));
    FillTileBackground(other);
    EXPECT_EQ(other.PixelAt(3, 3), 7u);
    // A clip box reaching past the tile is cut to it.
    std::unique_ptr<CDC> dc = PaintTile::MakeDC();
    dc->SetViewportOrg({-100, -100});
    ASSERT_TRUE(tile_target(*dc, t));
    // The clip is given in logical coordinates: with the viewport at -100, the tile's 0 to 128
    // becomes 100 to 228.
    EXPECT_EQ(t.clip, (KvRect{100, 100, 228, 228}));
}

TEST(WindowVisual, WithoutAWindowEverythingFallsBack) {
    ListWnd view;
    view.SetRect({10, 20, 110, 70});
    EXPECT_EQ(view.GetCWnd(), nullptr);
    // The size comes from the visual's rectangle, and points are not converted, as there is no
    // window to ask.
    EXPECT_EQ(view.GetClientRect(), (KvRect{0, 0, 100, 50}));
    EXPECT_EQ(view.ClientToScreen(3, 4), (KvPoint{3, 4}));
    // These have no window to act on and must simply return.
    view.Invalidate({0, 0, 5, 5});
    view.BringToTop();
    view.SetFocus();
    EXPECT_EQ(visual_state().focus, &view);
    // The focus points at the local view, which is about to be destroyed.
    visual_state() = {};
}

TEST(WindowVisual, MovingAGroupMovesTheWindowsInsideByTheSameDelta) {
    ListWnd view;
    auto* group = new ListBox;
    group->SetRect({0, 0, 100, 100});
    view.AddOwnedChild(group);
    auto* widget = new ListWnd;
    widget->SetRect({5, 5, 20, 20});
    group->AddOwnedChild(widget);
    view.Open();
    // The size stays 100 by 100, so this is a pure move by 7 and -3. The widget's rectangle is
    // relative to the group and does not change; only its window has to follow.
    group->SetRect({7, -3, 107, 97});
    ASSERT_EQ(widget->moved.size(), 1u);
    EXPECT_EQ(widget->moved[0], (KvPoint{7, -3}));
    EXPECT_EQ(widget->GetRect(), (KvRect{5, 5, 20, 20}));
}

TEST(WindowVisual, ToolHitsNeedTheTooltipFlagOnTheVisualUnderThePointer) {
    struct Tipped : ColourBox {
        Tipped() : ColourBox(0) {}
        std::string GetToolTipText() override { return HasFlag(VF_PARENT_TOOLTIP) ? ColourBox::GetToolTipText() : "tip"; }
    };
    ListWnd view;
    view.SetRect({0, 0, 100, 100});
    auto* group = new ListBox;
    group->SetRect({10, 10, 60, 60});
    view.AddOwnedChild(group);
    auto* with = new Tipped;
    with->SetFlags(VF_TOOLTIP, true);
    with->SetRect({0, 0, 10, 10});
    auto* without = new Tipped;
    without->SetRect({20, 0, 30, 10});
    group->AddOwnedChild(with);
    group->AddOwnedChild(without);
    view.Open();
    ToolInfo tool;
    // The result is the address of the visual hit. Its rectangle is reported in the view's
    // coordinates, so the group's 10, 10 is added to it.
    EXPECT_EQ(view.ToolHitTest({15, 15}, tool), reinterpret_cast<intptr_t>(with));
    EXPECT_EQ(tool.rect, (KvRect{10, 10, 20, 20}));
    EXPECT_EQ(tool.id, -2);
    EXPECT_TRUE(tool.text_callback);
    EXPECT_EQ(tool.flags & 0x80008000u, 0x80008000u);
    ToolInfo none;
    // This is inside the second box, which has a text but not the flag; the flag decides.
    EXPECT_EQ(view.ToolHitTest({35, 15}, none), -1);
    EXPECT_EQ(view.ToolHitTest({90, 90}, none), -1);
    // With the parent flag the box no longer gives its own text, and neither the group nor the
    // view has one to offer.
    without->SetFlags(VF_TOOLTIP | VF_PARENT_TOOLTIP, true);
    EXPECT_EQ(without->GetToolTipText(), "");
}

}  // namespace paint_test
