// Self-drawing documents on the panel: the module title and the host
// window a plain one adds; the console's window and its painting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/panel_services.h"
#include "gui/gui_panel_services.h"
#include "gui/module_title.h"
#include "gui/owner_drawn.h"
#include "gui/skins/skin_manager.h"
#include "gui/visual_state.h"
#include "panels/self_drawing.h"
#include "panels/text_console.h"
#include "tests/gui/gui_fixtures.h"
#include "tools/writers/skin_writer.h"

namespace self_drawing_panel_test {

using namespace gui_test;

namespace {

struct PanelLayer {
    PanelLayer() { set_panel_services(&gui_panel_services()); }
    ~PanelLayer() { set_panel_services(nullptr); }
};

// A window-backed panel root that draws with one skin.
class SkinnedWnd : public ListWnd {
public:
    SkinInfo* GetSkin() override { return skin; }
    SkinInfo* skin = nullptr;
};

template <class T>
std::vector<T*> children_of(ListWnd& group) {
    std::vector<T*> found;
    for (CVisualOb* v : group.children)
        if (auto* t = dynamic_cast<T*>(v)) found.push_back(t);
    return found;
}

std::vector<std::string> drawn_texts(const TextSurface& s) {
    std::vector<std::string> texts;
    for (const auto& t : s.texts) texts.push_back(t.text);
    return texts;
}

}  // namespace

// A self-drawing control with no overrides: its title, then a 100 x 100
// host window that listens to the document, paints nothing and ignores
// input; the window goes with the group.
TEST(SelfDrawingPanel, APlainControlShowsItsTitleAndA100By100Window) {
    visual_state() = {};
    PanelLayer panel;
    Ctl_SelfDrawing doc;
    doc.SetName("Display");
    ListWnd group;
    doc.DecorateView(group);
    ASSERT_EQ(group.children.size(), 2u);
    ASSERT_EQ(children_of<CUGWndTitle>(group).size(), 1u);
    EXPECT_EQ(children_of<CUGWndTitle>(group)[0]->text(), "Display");
    ASSERT_EQ(doc.visuals().size(), 1u);
    CMyOwnerDrawn* window = doc.visuals()[0];
    EXPECT_EQ(window->GetParent(), &group);
    EXPECT_EQ(window->GetPreferredSize(), (KvSize{100, 100}));
    EXPECT_TRUE(static_cast<CDocOb&>(doc).HasListener(window));
    group.Open();
    TextSurface s(100, 100, 0x123456);
    window->OnPaint(s);
    window->OnKeyDown('A', 1, 0);
    EXPECT_EQ(s.PixelAt(50, 50), 0x123456u) << "paints nothing";
    EXPECT_TRUE(s.texts.empty());
    group.Close();
    EXPECT_TRUE(doc.visuals().empty());
    EXPECT_FALSE(static_cast<CDocOb&>(doc).HasListener(window));
}

// A refresh and a program change both repaint the window (code 28).
TEST(SelfDrawingPanel, ARefreshIsARepaintRequest) {
    struct Counter : Notifiable {
        void OnNotify(Notifier*, int32_t code, intptr_t) override { codes.push_back(code); }
        std::vector<int32_t> codes;
    } counter;
    Ctl_SelfDrawing doc;
    static_cast<CDocOb&>(doc).AddListener(&counter);
    doc.Refresh();
    doc.NotifyRepaint();
    EXPECT_EQ(counter.codes, (std::vector<int32_t>{NC_PROGRAM, NC_PROGRAM}));
    static_cast<CDocOb&>(doc).RemoveListener(&counter);
}

// The console: a 200 x 100 window, black, the shown lines oldest first 12
// pixels apart in the skin's "tty" font and colour.
TEST(ConsolePanel, PaintsTheShownLinesOnBlack) {
    visual_state() = {};
    PanelLayer panel;
    ScopedSkinManager skins;
    skins.Read({SkinFields{"default", {}, {{"tty", "Courier", 10, 0x40C020}, {"control_label", "Arial", 12, 0}}}});
    SkinnedWnd root;
    root.skin = skins.manager().FindSkin("default");
    Ctl_tty tty;
    tty.DecorateView(root);
    ASSERT_EQ(tty.visuals().size(), 1u);
    CMyOwnerDrawn* window = tty.visuals()[0];
    EXPECT_EQ(window->GetPreferredSize(), (KvSize{200, 100}));
    root.Open();

    TextSurface empty(200, 100, 0xFFFFFF);
    window->OnPaint(empty);
    EXPECT_TRUE(empty.texts.empty());
    EXPECT_EQ(empty.PixelAt(199, 99), 0u) << "the whole client area is black";

    for (int i = 0; i < 10; ++i) tty.tty_post_line(("line " + std::to_string(i)).c_str());
    tty.Refresh();
    TextSurface s(200, 100, 0xFFFFFF);
    window->OnPaint(s);
    ASSERT_EQ(s.texts.size(), 7u);
    for (size_t i = 0; i < s.texts.size(); ++i) {
        EXPECT_EQ(s.texts[i].text, "line " + std::to_string(i + 3));
        EXPECT_EQ(s.texts[i].x, 0);
        EXPECT_EQ(s.texts[i].y, static_cast<int32_t>(12 * i));
        EXPECT_EQ(s.texts[i].colour, 0x40C020u);
        EXPECT_NE(s.texts[i].font, nullptr);
    }
    EXPECT_EQ(s.font(), nullptr) << "the context's font is put back";
    EXPECT_EQ(s.PixelAt(150, 90), 0u);

    tty.tty_post_line("<CLS>");
    tty.tty_post_line("a\nb");
    tty.tty_post_line("");
    tty.Refresh();
    TextSurface after(200, 100, 0xFFFFFF);
    window->OnPaint(after);
    EXPECT_EQ(drawn_texts(after), (std::vector<std::string>{"ab", ""}));
    root.Close();
}

}  // namespace self_drawing_panel_test
