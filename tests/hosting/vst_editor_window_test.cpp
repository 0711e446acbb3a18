// The hosted plug-in's panel on real windows (wine64 with a display): the
// plug-in's editor opens in a child window of its size inside the panel, a
// second panel is refused while it is open, and closing the panel closes
// the editor; a plug-in without an editor gets its generic panel. In the
// plug-in's own editor a "Sub Panel" shows the hosted plug-in's editor.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/container.h"
#include "document/module_registry.h"
#include "document/panel_services.h"
#include "gui/gui_panel_services.h"
#include "hosting/control_client_vst1.h"
#include "hosting/control_client_vst2.h"
#include "hosting/ctl_vst_plugin.h"
#include "tests/gui/window_fixtures.h"
#include "tests/hosting/patch_plugin_test.h"
#include "tests/support/test_libraries.h"
#include "tests/support/vst_patch.h"
#include "tools/testhost/win32_host_windows.h"

namespace vst_editor_window_test {

using namespace gui_test;

namespace {

// Installs the GUI's panel services for one test's scope. The destructor sets them back to null
// even when a failed ASSERT returns early, so the next test starts without them.
struct PanelLayer {
    PanelLayer() { set_panel_services(&gui_panel_services()); }
    ~PanelLayer() { set_panel_services(nullptr); }
};

// Uses EXPECT, since ASSERT cannot be used in a function that returns a value; a failed load is
// reported and the document is returned all the same.
std::unique_ptr<Ctl_VST_Plugin> hosted(const std::string& file) {
    auto doc = std::make_unique<Ctl_VST_Plugin>(GetModuleRegistry().FindModule("VST Plugin"));
    EXPECT_TRUE(doc->LoadPlugin(test_vst_path(file))) << file;
    return doc;
}

// Carries the wanted id into the enumeration callback and the match back out, through its one
// LPARAM.
struct ChildSearch {
    int id;
    HWND found;
};

// Returning FALSE ends the enumeration, so the first window with the id wins.
BOOL CALLBACK match_child(HWND w, LPARAM p) {
    auto* s = reinterpret_cast<ChildSearch*>(p);
    if (GetDlgCtrlID(w) != s->id) return TRUE;
    s->found = w;
    return FALSE;
}

// The window with that control id anywhere below the parent.
HWND find_child(HWND parent, int id) {
    // Stays null when nothing matches. EnumChildWindows also visits the children of children, so
    // nesting depth does not matter.
    ChildSearch s{id, nullptr};
    EnumChildWindows(parent, match_child, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

}  // namespace

TEST(VstEditorWindow, TheEditorOpensInsideThePanelWithThePluginsSizeAndClosesWithIt) {
    PanelLayer layer;
    NoMessageBoxes boxes;
    auto shaped = hosted("test_vst_shaped.dll");
    TestView view;
    view.SetRect({0, 0, 400, 300});
    // The panel is opened on a view that has a rectangle but no window yet; Create then makes the
    // window, at the same 400 by 300 size.
    shaped->OpenPanel(view);
    ASSERT_TRUE(view.Create({50, 50, 450, 350}));
    pump();
    HWND frame = find_child(hwnd_of(view), static_cast<int>(CControlClient_vst2::kControlId));
    ASSERT_TRUE(frame);
    RECT client{};
    GetClientRect(frame, &client);
    // 300 by 200 differs from the view's 400 by 300, so a frame that merely filled the panel would
    // fail here.
    EXPECT_EQ(client.right - client.left, 300);
    EXPECT_EQ(client.bottom - client.top, 200);
    EXPECT_EQ(GetParent(frame) != nullptr, true);
    EXPECT_TRUE(shaped->wrapper().editorOpen());

    shaped->OpenPanel(view);
    // Comparing the whole list also proves that the first OpenPanel raised no message.
    EXPECT_EQ(boxes.texts, (std::vector<std::string>{kVstPanelTwiceText}));

    view.Close();
    pump();
    EXPECT_FALSE(shaped->wrapper().editorOpen());
    EXPECT_FALSE(IsWindow(frame));
}

TEST(VstEditorWindow, APluginWithoutAnEditorShowsItsGenericPanel) {
    PanelLayer layer;
    NoMessageBoxes boxes;
    auto gain = hosted("test_vst_gain.dll");
    TestView view;
    view.SetRect({0, 0, 400, 300});
    gain->OpenPanel(view);
    ASSERT_TRUE(view.Create({50, 50, 450, 350}));
    view.UpdateWindow();
    pump();
    // The frame's absence is what tells the generic panel from an editor panel.
    EXPECT_FALSE(find_child(hwnd_of(view), static_cast<int>(CControlClient_vst2::kControlId)));
    EXPECT_FALSE(gain->wrapper().editorOpen());
    EXPECT_TRUE(boxes.texts.empty());
    view.Close();
}

class VstSubPanelTest : public PatchPluginTest {};

TEST_F(VstSubPanelTest, ASubPanelInThePluginsEditorShowsTheHostedEditor) {
    LibraryFolder folder;  // where the patch's plug-in is extracted
    DatFile dat(write_vst_sub_panel_patch());
    ASSERT_TRUE(dat.written());
    {
        // The inner block destroys the host before the message check at the end, so boxes raised
        // during teardown are reported too.
        TestHost h;
        KvVst* plugin = load(h);
        ASSERT_TRUE(plugin);
        Ctl_VST_Plugin* shaped = nullptr;
        // Looks at the patch's direct children only; with several such modules the last would be
        // taken.
        for (CDocOb* child : patch(*plugin).children())
            if (auto* m = dynamic_cast<Ctl_VST_Plugin*>(child)) shaped = m;
        ASSERT_TRUE(shaped && shaped->wrapper().isLoaded());
        Win32HostWindows windows;
        std::string error;
        void* parent = windows.create_parent(800, 600, error);
        ASSERT_TRUE(parent) << error;
        ASSERT_EQ(h.edit_open(parent), 1);
        windows.pump_messages();
        HWND frame = find_child(static_cast<HWND>(parent), static_cast<int>(CControlClient_vst2::kControlId));
        ASSERT_TRUE(frame);
        RECT client{};
        GetClientRect(frame, &client);
        EXPECT_EQ(client.right - client.left, 300);
        EXPECT_EQ(client.bottom - client.top, 200);
        EXPECT_TRUE(shaped->wrapper().editorOpen());
        // The editor is closed while the parent window still exists. Destroying the parent first
        // would take the frame with it, and the IsWindow check would prove nothing.
        h.edit_close();
        windows.pump_messages();
        EXPECT_FALSE(shaped->wrapper().editorOpen());
        EXPECT_FALSE(IsWindow(frame));
        windows.destroy_parent(parent);
    }
    for (const std::string& text : boxes.texts) ADD_FAILURE() << text;
}

}  // namespace vst_editor_window_test
