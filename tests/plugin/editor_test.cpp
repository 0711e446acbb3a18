// The editor's panel on the real patch document: the skin's background
// tiled or drawn once, the panel rebuilt at every open, the context menu of
// the background with and without an about text, menu commands that find no
// target. Natively the view has no window and is painted onto a software
// surface; under Wine it is a real child window of a parent window.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/container.h"
#include "gui/kelvortan_view.h"
#include "gui/my_view.h"
#include "gui/visual_state.h"
#include "platform/dialog_thread.h"
#include "platform/menu.h"
#include "platform/software_dc.h"
#include "platform/system_colours.h"
#include "plugin/kv_vst_editor.h"
#include "plugin/patch_plugin_document.h"
#include "tests/plugin/editor_fixtures.h"
#include "tests/plugin/plugin_fixture.h"
#include "tests/support/panel_patch.h"
#include "tools/writers/skin_writer.h"

namespace editor_test {

namespace {

// Fixture for the tests below. load_patch writes the panel patch with the given options and loads
// it, container_of reaches the container behind the open panel, and paint renders the editor's
// view off screen, so pixels can be compared without a visible window.
class EditorTest : public PanelPluginTest {
protected:
    // Loads the panel patch into the host; null when it does not load.
    KvVst* load_patch(TestHost& h, const PanelPatchOptions& o) { return load_document(h, write_panel_patch(o)); }

    static CContainer& container_of(KvVst& p) {
        // The cast is unchecked: it holds only while the editor's patch is a kv_container_patch,
        // as with the document factory that SetUp installs.
        return static_cast<kv_container_patch*>(p.vst_editor()->patch())->container();
    }

    // The whole editor painted onto a surface of its size.
    static std::unique_ptr<SoftwareSurface> paint(kv_vst_editor& e) {
        const KvRect r = e.view().GetRect();
        auto s = std::make_unique<SoftwareSurface>(r.Width(), r.Height(), 0x123456);
        e.view().PaintTiled(*s);
        return s;
    }
};

}  // namespace

TEST_F(EditorTest, TheBackgroundRepeatsWithThePeriodOfItsPicture) {
    TestHost h;
    KvVst* p = load_patch(h, PanelPatchOptions());
    ASSERT_TRUE(p);
    Parent parent(800, 600);
    ASSERT_EQ(h.edit_open(parent.window()), 1);
    auto* root = dynamic_cast<CMyView*>(p->vst_editor()->view().child());
    ASSERT_TRUE(root);
    ASSERT_TRUE(root->background());
    const std::unique_ptr<SoftwareSurface> s = paint(*p->vst_editor());
    // The steps 7 and 11 share no factor with the periods 60 and 100, so the samples drift through
    // the picture instead of hitting the same few pixels: y takes every row of it, x 73 different
    // columns. The sample at (110, 63), for one, must equal picture pixel (10, 3). ASSERT stops at
    // the first mismatch instead of reporting thousands.
    for (int32_t y = 0; y < 600; y += 7)
        for (int32_t x = 0; x < 800; x += 11)
            ASSERT_EQ(s->PixelAt(x, y), panel_background_pixel(x % 100, y % 60)) << x << "," << y;
    h.edit_close();
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(EditorTest, ABackgroundThatIsNotTiledLeavesTheWindowColourAroundIt) {
    TestHost h;
    PanelPatchOptions o;
    o.tiled = false;
    ASSERT_TRUE(load_patch(h, o));
    // The effect's object field is an untyped pointer to the AudioEffect, so it is cast to that
    // base first and only then down to KvVst; a direct cast would skip any base offset.
    KvVst* p = static_cast<KvVst*>(static_cast<AudioEffect*>(h.effect()->object));
    Parent parent(800, 600);
    ASSERT_EQ(h.edit_open(parent.window()), 1);
    const std::unique_ptr<SoftwareSurface> s = paint(*p->vst_editor());
    // Red and blue change places to match the surface's pixel order, and the mask drops the top
    // byte so that only the colour is compared.
    const uint32_t window = swap_red_blue(system_colour(KV_COLOR_WINDOW)) & 0xFFFFFFu;
    // The picture covers x 0..99 and y 0..59. The first two points are its opposite corners, the
    // next ones lie just right of it, at the far right, just below it and in the panel's last
    // corner.
    EXPECT_EQ(s->PixelAt(0, 0), panel_background_pixel(0, 0));
    EXPECT_EQ(s->PixelAt(99, 59), panel_background_pixel(99, 59));
    EXPECT_EQ(s->PixelAt(100, 10), window);
    EXPECT_EQ(s->PixelAt(799, 59), window);
    EXPECT_EQ(s->PixelAt(10, 60), window);
    EXPECT_EQ(s->PixelAt(799, 599), window);
    h.edit_close();
}

TEST_F(EditorTest, ClosingAndReopeningRebuildsThePanel) {
    TestHost h;
    KvVst* p = load_patch(h, PanelPatchOptions());
    ASSERT_TRUE(p);
    CContainer& patch = container_of(*p);
    // Taken before the first open, this count is what each close must restore; a panel that stayed
    // registered would raise it.
    const int listeners = patch.ListenerCount();
    Parent parent(800, 600);
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(h.edit_open(parent.window()), 1);
        auto* root = dynamic_cast<CMyView*>(p->vst_editor()->view().child());
        ASSERT_TRUE(root) << round;
        EXPECT_EQ(root->container(), &patch);
        EXPECT_TRUE(root->IsOpen());
        EXPECT_TRUE(root->background());
        // Only this bit is tested, so others may be set as well.
        EXPECT_EQ(patch.open_windows() & 0x80u, 0x80u);
        EXPECT_EQ(root->GetRect(), (KvRect{0, 0, 800, 600}));
        parent.pump();
        h.edit_close();
        // The root taken in this round is gone from here on and must not be read again; the next
        // round fetches its own.
        EXPECT_EQ(p->vst_editor()->view().child(), nullptr) << "the panel root goes with the close";
        EXPECT_EQ(patch.ListenerCount(), listeners);
    }
}

TEST_F(EditorTest, TheBackgroundsContextMenuOffersAboutOnlyWithAnAboutText) {
    for (const std::string& about : {std::string(), std::string("Kelvortan test patch\nby the tests")}) {
        SCOPED_TRACE(about);
        TestHost h;
        PanelPatchOptions o;
        o.about_text = about;
        KvVst* p = load_patch(h, o);
        ASSERT_TRUE(p);
        Parent parent(800, 600);
        ASSERT_EQ(h.edit_open(parent.window()), 1);
        CKelvortanViewVST& view = p->vst_editor()->view();
        // Has to exist before the menu is shown, since its constructor installs it as the tracker.
        // It only records, so no command follows by itself.
        Menus menus;
        view.ShowContextMenu({300, 300}, {40, 40});
        ASSERT_EQ(menus.shown.size(), 1u);
        // The target outlives the tracking call, because the command that needs it arrives later.
        EXPECT_EQ(visual_state().menu_target, view.child());
        if (about.empty()) {
            // An empty menu still reaches the tracker: one menu recorded, with no items.
            EXPECT_TRUE(menus.shown[0].empty());
        } else {
            ASSERT_EQ(menus.shown[0].size(), 1u);
            EXPECT_EQ(menus.shown[0][0].id, 34923u);
            EXPECT_EQ(menus.shown[0][0].text, "About...");
            // Stands in for the user's choice by sending the id of the recorded item.
            view.OnCommandRange(34923);
            auto* root = static_cast<CMyView*>(view.child());
#if defined(_WIN32)
            EXPECT_TRUE(root->about_box().running());
            EXPECT_EQ(DialogThread::live_count(), 1);
#else
            EXPECT_FALSE(root->about_box().running());
#endif
            EXPECT_EQ(visual_state().menu_target, nullptr) << "cleared after the command";
        }
        // Closing the editor with the about box open leaves no thread.
        h.edit_close();
        // Checked right after the close, so the close itself has to end the dialog's thread before
        // it returns.
        EXPECT_EQ(DialogThread::live_count(), 0);
    }
}

TEST_F(EditorTest, AMenuCommandWithoutATargetDoesNothing) {
    TestHost h;
    PanelPatchOptions o;
    // With a text present, a missing target is the only reason left for the box to stay shut.
    o.about_text = "About";
    KvVst* p = load_patch(h, o);
    ASSERT_TRUE(p);
    Parent parent(800, 600);
    ASSERT_EQ(h.edit_open(parent.window()), 1);
    CKelvortanViewVST& view = p->vst_editor()->view();
    view.OnCommandRange(34923);  // no menu was shown
    auto* root = static_cast<CMyView*>(view.child());
    EXPECT_FALSE(root->about_box().running());
    {
        // The target goes while its menu is open.
        Menus menus;
        auto* box = new CMyView;
        box->SetRect({0, 0, 50, 50});
        root->AddChild(box, true);
        // The point lies within the 50 x 50 child, which therefore becomes the target instead of
        // the root.
        view.ShowContextMenu({10, 10}, {10, 10});
        EXPECT_EQ(visual_state().menu_target, box);
        // Removing the child does not delete it, so the test does. The target must be null
        // afterwards, or the next command would go through a dangling pointer.
        root->RemoveChild(box);
        delete box;
        EXPECT_EQ(visual_state().menu_target, nullptr);
        view.OnCommandRange(34923);
        // The command must not fall back to the root either, although the root has an about text.
        EXPECT_FALSE(root->about_box().running());
    }
    h.edit_close();
}

}  // namespace editor_test
