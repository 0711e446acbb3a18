// The SoundFont documents' status panel in its owner-drawn window: the
// painted texts, colours and menu arrows, and what clicks on "[LOAD]", the
// on/off switch and the arrows do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "document/panel_services.h"
#include "engine/engine_build.h"
#include "gui/gui_panel_services.h"
#include "gui/owner_drawn.h"
#include "gui/skins/skin_manager.h"
#include "gui/visual_state.h"
#include "modules/files/ug_soundfont_user.h"
#include "tests/engine/test_bench.h"
#include "tests/files/soundfont_doc_fixture.h"
#include "tests/gui/gui_fixtures.h"
#include "tools/writers/skin_writer.h"

namespace soundfont_panel_test {

using namespace sf_test;
using gui_test::TextSurface;

namespace {

constexpr uint32_t kTty = 0x40C020;      // the skin's "tty" colour (0x00BBGGRR)
constexpr uint32_t kTtyHalf = 0x206010;  // each byte halved

// The module box: the document's group on a skinned panel.
class ModuleGroup : public gui_test::ListWnd {
public:
    SkinInfo* GetSkin() override { return skin; }
    SkinInfo* skin = nullptr;
};

struct PanelFixture : DocFixture {
    explicit PanelFixture(const char* type = "Soundfont Player") : DocFixture(type) {
        visual_state() = {};
        set_panel_services(&gui_panel_services());
        skins.Read({SkinFields{"default", {}, {{"tty", "Courier", 10, static_cast<int32_t>(kTty)}}}});
        group.skin = skins.manager().FindSkin("default");
        group.SetDocOb(sf);
        sf->DecorateView(group);
        window = sf->visuals().at(0);
        group.Open();
    }
    ~PanelFixture() {
        group.Close();
        set_panel_services(nullptr);
    }
    // The painted texts with their places and colours.
    std::vector<std::string> paint() {
        TextSurface s(100, 56, 0xFFFFFF);
        window->OnPaint(s);
        std::vector<std::string> out;
        for (const auto& t : s.texts) {
            char place[48];
            std::snprintf(place, sizeof place, "@%d,%d", t.x, t.y);
            out.push_back(t.text + place + (t.colour == kTty ? "" : " colour " + std::to_string(t.colour)));
        }
        return out;
    }
    void click(int32_t x, int32_t y) {
        sf->LButtonDown(window, 0, x, y);
        sf->LButtonUp(window, 0, x, y);
    }

    ScopedSkinManager skins;
    ModuleGroup group;
    CMyOwnerDrawn* window = nullptr;
};

using Texts = std::vector<std::string>;

}  // namespace

// What the panel shows, loaded or not, for the player and the oscillator.
TEST(SoundfontPanel, PaintsTheStatusTexts) {
    {
        PanelFixture f;
        EXPECT_EQ(f.window->GetPreferredSize(), (KvSize{100, 56}));
        EXPECT_EQ(f.paint(), (Texts{"NOT LOADED@0,0", "[LOAD]@1,44"}));
        f.sf->SetValueText(-1, "test.sf2");
        EXPECT_EQ(f.paint(), (Texts{"CH  1@0,0", "[ON ]@40,0", "BNK   0@0,12", "1 - Sine@0,24", "[LOAD]@1,44"}));
        f.sf->SetMenuKind(Ctl_Soundfont_base::MENU_CHANNEL);
        f.sf->OnCommand(Ctl_Soundfont_base::kMenuFirst + 11);
        f.sf->ToggleEditingChannel();
        f.sf->SetMenuKind(Ctl_Soundfont_base::MENU_BANK);
        f.sf->OnCommand(Ctl_Soundfont_base::kMenuFirst + 1);
        EXPECT_EQ(f.paint(), (Texts{"CH 12@0,0", "[OFF]@40,0 colour " + std::to_string(0x3250DC), "BNK   1@0,12",
                                    "ROM SAMPLE NA@0,24", "[LOAD]@1,44"}));
    }
    PanelFixture osc("Soundfont Oscillator");
    osc.sf->SetValueText(-1, "test.sf2");
    osc.sf->SetMenuKind(Ctl_Soundfont_base::MENU_PATCH);
    osc.sf->OnCommand(Ctl_Soundfont_base::kMenuFirst + 3);
    EXPECT_EQ(osc.paint(), (Texts{"BNK   0@0,12", "4 - Ramp@0,24", "[LOAD]@1,44"}));
}

// A ROM sample in the engine's zone shows "ROM SAMPLE" in red once the
// panel refreshes from the engine.
TEST(SoundfontPanel, ShowsTheEnginesRomFlag) {
    bench::Rig rig(16);
    PanelFixture f;
    f.sf->SetValueText(-1, "test.sf2");
    {
        EngineBuildScope build(&rig.master);
        f.sf->AddToEngine(rig.root.get(), rig.root.get());
    }
    auto* engine = dynamic_cast<ug_soundfont_user*>(f.sf->engine_object());
    ASSERT_TRUE(engine);
    engine->set_rom_flag(1);
    f.sf->Refresh();
    const Texts texts = f.paint();
    EXPECT_EQ(texts.at(4), "ROM SAMPLE@50,12 colour 240");
    f.sf->ForgetEngineObject();
}

// Black behind the texts; each menu row ends in a filled triangle (92, y),
// (100, y), (96, y + 4) outlined in the "tty" colour and filled with half
// of it: rows 3, 15 and 27 for the player, 15 and 27 for the oscillator.
TEST(SoundfontPanel, DrawsAMenuArrowPerRow) {
    struct Case {
        const char* type;
        std::vector<int32_t> rows;
    } cases[] = {{"Soundfont Player", {3, 15, 27}}, {"Soundfont Oscillator", {15, 27}}};
    const uint32_t pen = gui_test::rgb(kTty), brush = gui_test::rgb(kTtyHalf);
    for (const Case& c : cases) {
        PanelFixture f(c.type);
        TextSurface s(100, 56, 0xFFFFFF);
        f.window->OnPaint(s);
        EXPECT_EQ(s.PixelAt(50, 50), 0u) << c.type;
        EXPECT_EQ(s.PixelAt(99, 55), 0u) << c.type;
        for (int32_t y : {3, 15, 27}) {
            const bool arrow = std::find(c.rows.begin(), c.rows.end(), y) != c.rows.end();
            EXPECT_EQ(s.PixelAt(92, y), arrow ? pen : 0u) << c.type << " row " << y;
            EXPECT_EQ(s.PixelAt(96, y + 4), arrow ? pen : 0u) << c.type << " row " << y;
            EXPECT_EQ(s.PixelAt(96, y + 2), arrow ? brush : 0u) << c.type << " row " << y;
            EXPECT_EQ(s.PixelAt(90, y + 2), 0u) << c.type << " row " << y;
        }
        EXPECT_EQ(s.text_colour(), 0u) << "the context's colour is put back";
    }
}

// A click on an arrow opens that row's menu at (96, y) of the window; the
// choice comes back through the panel's menu routing to the document.
TEST(SoundfontPanel, ArrowsOpenTheirMenus) {
    PanelFixture f;
    f.sf->SetValueText(-1, "test.sf2");
    gui_test::MenuRecorder menus;
    struct Row {
        int32_t x, y;
        int32_t kind;
        const char* first;
        size_t count;
    } rows[] = {{95, 3, Ctl_Soundfont_base::MENU_CHANNEL, "Chan  1", 16},
                {93, 14, Ctl_Soundfont_base::MENU_BANK, "Bank   0", 0},
                {100, 32, Ctl_Soundfont_base::MENU_PATCH, "  1 - Sine", 0}};
    for (const Row& r : rows) {
        menus.menus.clear();
        f.click(r.x, r.y);
        ASSERT_EQ(menus.menus.size(), 1u) << r.y;
        ASSERT_FALSE(menus.menus[0].empty());
        EXPECT_EQ(menus.menus[0][0].text, r.first);
        if (r.count) {
            EXPECT_EQ(menus.menus[0].size(), r.count);
        }
        EXPECT_EQ(f.sf->menu_kind(), r.kind);
        EXPECT_EQ(visual_state().menu_target, f.window);
    }
    f.click(95, 3);
    EXPECT_TRUE(route_menu_command(f.group, Ctl_Soundfont_base::kMenuFirst + 4));
    EXPECT_EQ(f.sf->editing_channel(), 4);
    EXPECT_EQ(f.paint().at(0), "CH  5@0,0");

    menus.menus.clear();
    for (auto [x, y] : {std::pair{80, 16}, {95, 40}, {95, 10}}) f.click(x, y);
    EXPECT_TRUE(menus.menus.empty()) << "no menu outside the arrows";
}

// "[LOAD]" offers the current file name in the open dialog; the chosen
// file loads with every channel reset. The switch turns the editing
// channel off and on in the bank and the stored text.
TEST(SoundfontPanel, LoadAndSwitchClicks) {
    PanelFixture f;
    f.click(10, 50);
    EXPECT_EQ(f.app().files.asked, (std::vector<std::string>{"sf2:"})) << "asked even with nothing loaded";
    f.click(50, 5);
    EXPECT_EQ(f.value(), "") << "no switch without a bank";

    f.sf->SetValueText(-1, "test.sf2");
    f.click(50, 5);
    EXPECT_FALSE(f.sf->current_bank()->enabled(0));
    EXPECT_EQ(f.value().substr(8, 10), ",  0   0 0");
    EXPECT_EQ(f.paint().at(1), "[OFF]@40,0 colour " + std::to_string(0x3250DC));
    f.click(61, 11);
    EXPECT_TRUE(f.sf->current_bank()->enabled(0));

    f.app().files.answer = "my,bank.sf2";
    f.click(32, 54);
    EXPECT_EQ(f.app().files.asked.back(), "sf2:test.sf2");
    EXPECT_EQ(f.value().rfind("my,bank.sf2,", 0), 0u);
    EXPECT_EQ(f.sf->loaded_file_name(), "my,bank.sf2");
    EXPECT_EQ(f.sf->channel_selection(9).bank, 128);
    EXPECT_TRUE(f.messages.texts.empty());
}

}  // namespace soundfont_panel_test
