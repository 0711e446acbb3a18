// Text labels, text buttons and module titles: alignment, the category's
// colour, sizes in the skin's font, the button's press and release with and
// without latching, the title's icons and its module's notifications.
#include <gtest/gtest.h>

#include <memory>

#include "document/cug.h"
#include "document/module_registry.h"
#include "document/panel_services.h"
#include "gui/ctl_wnd.h"
#include "gui/group.h"
#include "gui/gui_panel_services.h"
#include "gui/module_title.h"
#include "gui/owner_drawn.h"
#include "gui/skins/skin_info.h"
#include "gui/skins/skin_manager.h"
#include "gui/text_button.h"
#include "gui/title_icons.h"
#include "gui/visual_state.h"
#include "gui/widgets/control_mapper.h"
#include "platform/software_dc.h"
#include "platform/system_colours.h"
#include "tests/document/test_parameter.h"
#include "tests/gui/gui_fixtures.h"
#include "tools/writers/skin_writer.h"

namespace label_test {

using namespace gui_test;

namespace {

// A window-backed root that draws with one skin.
class SkinnedWnd : public ListWnd {
public:
    SkinInfo* GetSkin() override { return skin; }
    // Not owned and null until a test sets it. The skin belongs to a ScopedSkinManager declared
    // before the root, so the root is destroyed first.
    SkinInfo* skin = nullptr;
};

// Keeps values and commands in call order, so a test can check how often the button reported as
// well as what it sent.
class RecordingMapper : public control_mapper_bmc {
public:
    void SetValue(float x) override { values.push_back(x); }
    void OnCommand(int32_t view, int32_t id) override { commands.push_back({view, id}); }
    std::vector<float> values;
    std::vector<std::pair<int32_t, int32_t>> commands;
};

// A parameter whose normalised value is its stored number x 0.1.
class Level : public TestParameter {
public:
    explicit Level(const char* value) : TestParameter("Level", 3, value) {}
    // Inverse of the read side: 1.0 is stored as the text "10.000000", which reads back as 1.0.
    void set_normalised(float x) override { SetValueText(std::to_string(x * 10.0f)); }
};

// Installs the panel services for one scope. The destructor sets null instead of restoring an
// earlier service, so two of these must not be nested.
struct PanelLayer {
    PanelLayer() { set_panel_services(&gui_panel_services()); }
    ~PanelLayer() { set_panel_services(nullptr); }
};

}  // namespace

TEST(TextLabel, TheTextStartsLeftCentredOrRight) {
    CMyTextLabel label("x", {0, 0, 100, 12}, true);
    EXPECT_EQ(label.TextX(100, 40), 0);
    label.SetCentred(true);
    EXPECT_EQ(label.TextX(100, 40), 30);
    // The 59 spare pixels halve to 29, as the odd pixel is dropped.
    EXPECT_EQ(label.TextX(100, 41), 29);
    EXPECT_EQ(label.TextX(100, 130), -15) << "wider than the label: starts left of 0 and is clipped";
    // Centring is cleared first so that the last check depends on right alignment alone: 100 - 40
    // = 60.
    label.SetCentred(false);
    label.SetRightAligned(true);
    EXPECT_EQ(label.TextX(100, 40), 60);
}

TEST(TextLabel, TheCategoryColourStandsInForWhiteOnlyUntilOpened) {
    ScopedSkinManager skins;
    skins.Read({SkinFields{"default", {}, {{"control_label", "Arial", 12, 0x00C08040}, {"tty", "Courier", 10, 0x123456}}}});
    SkinnedWnd root;
    root.skin = skins.manager().FindSkin("default");
    auto* category = new CMyTextLabel("a", {0, 0, 40, 12}, true);
    auto* tty = new CMyTextLabel("b", {0, 20, 40, 32}, true);
    tty->SetFontCategory("tty");
    auto* fixed = new CMyTextLabel("c", {0, 40, 40, 52}, true);
    // Uses the same default category as the first label, so only the explicit colour can explain
    // the different result after opening.
    fixed->SetTextColor(0x0000FF);
    auto* missing = new CMyTextLabel("d", {0, 60, 40, 72}, true);
    missing->SetFontCategory("no such category");
    for (CMyTextLabel* l : {category, tty, fixed, missing}) root.AddOwnedChild(l);
    root.Open();
    EXPECT_EQ(category->text_colour(), 0x00C08040u);
    EXPECT_EQ(tty->text_colour(), 0x123456u);
    EXPECT_EQ(fixed->text_colour(), 0x0000FFu);
    EXPECT_EQ(missing->text_colour(), 0xFFFFFFu) << "the fallback category's white";
}

TEST(TextLabel, SizesAreTheTextsExtentAndAnEmptyTextIsOneSpace) {
    ScopedSkinManager skins;
    skins.Read({SkinFields{"default", {}, {{"control_label", "Arial", 12, 0}}}});
    SkinnedWnd root;
    root.skin = skins.manager().FindSkin("default");
    auto* empty = new CMyTextLabel("", {}, true);
    auto* word = new CMyTextLabel("Cutoff", {}, true);
    root.AddOwnedChild(empty);
    root.AddOwnedChild(word);
    // The expected size comes from the skin's own measurement and not from fixed pixels, so the
    // test holds whatever metrics the font has.
    EXPECT_EQ(empty->GetPreferredSize(), skin_text_extent(root.skin, "control_label", " "));
    EXPECT_EQ(word->GetPreferredSize(), skin_text_extent(root.skin, "control_label", "Cutoff"));
    EXPECT_GT(word->GetPreferredSize().cx, empty->GetPreferredSize().cx);
    // Without this, an extent of zero on both sides would satisfy the equality for the empty
    // label.
    EXPECT_GT(empty->GetPreferredSize().cx, 0);
}

TEST(TextLabel, AnOpaqueLabelFillsItsBackgroundATransparentOneDoesNot) {
    SkinnedWnd root;
    auto* back = new ColourBox(0xFF0000);  // the tile keeps what is not painted: a background first
    back->SetRect({0, 0, 60, 10});
    root.AddOwnedChild(back);
    auto* opaque = new CMyTextLabel("", {0, 0, 20, 10}, false);
    opaque->SetBackColor(0x00FF00);
    // Same empty text and same back colour as the opaque label, so the transparency argument is
    // the only difference that can decide the pixel.
    auto* clear = new CMyTextLabel("", {30, 0, 50, 10}, true);
    clear->SetBackColor(0x00FF00);
    root.AddOwnedChild(opaque, true);
    root.AddOwnedChild(clear, true);
    root.SetRect({0, 0, 60, 10});
    root.Open();
    SoftwareSurface s(60, 10, 0x0000FF);
    root.PaintTiled(s);
    // x = 5 lies inside the opaque label (0 to 20) and x = 35 inside the transparent one (30 to
    // 50), where the background box must show through.
    EXPECT_EQ(s.PixelAt(5, 5), rgb(0x00FF00));
    EXPECT_EQ(s.PixelAt(35, 5), rgb(0xFF0000));
}

TEST(TextLabel, AWatchedParameterAndANewNameChangeTheText) {
    // The value is an index into the comma-separated names: "1" selects High and "0" selects Low.
    TestParameter p("Cutoff", 0, "1", "Low,High");
    CMyTextLabel label("", {}, true);
    label.SetParameter(&p);
    EXPECT_EQ(label.text(), "High");
    // SetParameter is not called again, so the new text can only arrive through the link between
    // parameter and label.
    p.SetValueText("0");
    EXPECT_EQ(label.text(), "Low");
    std::string name = "Renamed";
    // The argument carries the address of the string, so the string has to live until the call
    // returns.
    label.Notify(nullptr, NC_NAME, notify_arg(&name));
    EXPECT_EQ(label.text(), "Renamed");
    label.Notify(nullptr, NC_NAME, 0);  // a name change without a text
    EXPECT_EQ(label.text(), "Renamed");
}

TEST(TextButton, ShowsTheStateAndSetsOneOnPressAndZeroOnRelease) {
    // The visual state is shared by all visuals, so a capture left by another test would distort
    // the checks below.
    visual_state() = {};
    Level p("7");  // normalised 0.7
    auto* mapper = new RecordingMapper;
    CMyTextButton button("Go", {0, 0, 30, 12}, 0x00FF00, 0x808080, mapper);
    EXPECT_EQ(mapper->control(), &button);
    EXPECT_FALSE(button.HasFlag(VF_HIT_CHILDREN_MENU_UP)) << "the button catches the mouse";
    button.SetParameter(&p);
    // 0.7 already counts as on and gives the first colour; the second appears once the release has
    // written 0.
    EXPECT_EQ(button.text_colour(), 0x00FF00u);
    button.OnLButtonDown(0, 5, 5);
    EXPECT_FLOAT_EQ(p.get_normalised(), 1.0f);
    EXPECT_EQ(visual_state().capture, &button);
    button.OnLButtonUp(0, 5, 5);
    EXPECT_FLOAT_EQ(p.get_normalised(), 0.0f);
    EXPECT_EQ(visual_state().capture, nullptr);
    EXPECT_EQ(button.text_colour(), 0x808080u);
    // The space key has to follow the same press and release path as the mouse, writing 1 and then
    // 0.
    button.OnKeyDown(' ', 1, 0);
    EXPECT_FLOAT_EQ(p.get_normalised(), 1.0f);
    button.OnKeyUp(' ', 1, 0);
    EXPECT_FLOAT_EQ(p.get_normalised(), 0.0f);
    // Two presses and two releases give exactly four values. The initial 0.7 is absent, so
    // attaching the parameter reported nothing to the mapper.
    EXPECT_EQ(mapper->values, (std::vector<float>{1.0f, 0.0f, 1.0f, 0.0f}));
    button.OnCommand(34909, 0, 0);
    EXPECT_EQ(mapper->commands.size(), 1u);
    button.SetParameter(nullptr);
}

TEST(TextButton, ALatchedButtonTogglesAndIgnoresTheRelease) {
    visual_state() = {};
    struct Case {
        const char* before;
        float after;
    };
    // The stored numbers read as 0.7, 0.2, 0 and 1. A value that counts as on goes to 0 and any
    // other to 1, with 0.2 and 0.7 showing that intermediate values are rounded to a state and not
    // inverted to 0.8 or 0.3.
    for (const Case& c : {Case{"7", 0.0f}, Case{"2", 1.0f}, Case{"0", 1.0f}, Case{"10", 0.0f}}) {
        Level p(c.before);
        CMyTextButton button("Hold", {0, 0, 30, 12}, 1, 2, nullptr);
        button.set_latched(true);
        button.SetParameter(&p);
        button.OnLButtonDown(0, 1, 1);
        EXPECT_FLOAT_EQ(p.get_normalised(), c.after) << c.before;
        // An unlatched button would write 0 here. Only the cases "2" and "0", which expect 1, can
        // reveal that.
        button.OnLButtonUp(0, 1, 1);
        EXPECT_FLOAT_EQ(p.get_normalised(), c.after) << c.before;
        button.SetParameter(nullptr);
    }
}

TEST(TextButton, ADisabledButtonIgnoresPresses) {
    visual_state() = {};
    // Starts at 0 because a press that got through would write 1 and be visible.
    Level p("0");
    CMyTextButton button("Go", {0, 0, 30, 12}, 1, 2, nullptr);
    button.SetParameter(&p);
    button.SetFlags(VF_INPUT_DISABLED, true);
    button.OnLButtonDown(0, 1, 1);
    EXPECT_FLOAT_EQ(p.get_normalised(), 0.0f);
    EXPECT_EQ(visual_state().capture, nullptr);
    button.SetParameter(nullptr);
}

TEST(ModuleTitle, IconsMarksAndTheNarrowestWidth) {
    // The static cast relies on this registry name creating a CUG; the unique_ptr then owns the
    // module.
    std::unique_ptr<CUG> module(static_cast<CUG*>(GetModuleRegistry().CreateModule("Multistage Env")));
    CUGWndTitle title(module.get());
    EXPECT_EQ(title.ShownIcon(), 0);
    title.set_icon_id(kContainerIcon);
    EXPECT_EQ(title.ShownIcon(), kContainerIcon);
    uint8_t on = 1, off = 0;
    // The argument is the address of a byte holding the new flag. The mark replaces the container
    // icon while the flag is on.
    module->Notify(NC_FLAG_TOGGLED, notify_arg(&on));
    EXPECT_EQ(title.ShownIcon(), kSecondMarkIcon);
    EXPECT_FALSE(title_icon_exists(kSecondMarkIcon)) << "no picture: nothing is drawn there";
    // The flag is still on here, so this also shows that the disabled mark takes precedence over
    // the second mark.
    module->ToggleDisabled();
    EXPECT_EQ(title.ShownIcon(), kMarkIcon);
    module->ToggleDisabled();
    module->Notify(NC_FLAG_TOGGLED, notify_arg(&off));
    // With both marks gone the container icon returns, so the marks never overwrote the stored
    // icon id.
    EXPECT_EQ(title.ShownIcon(), kContainerIcon);
    // A short text is 6 pixels wide, plus the icon when one is shown.
    title.SetText("");
    title.set_icon_id(0);
    // The qualified call bypasses the title's own override and gives the plain label's width for
    // an empty text, which is that of one space.
    const int32_t space = title.CMyTextLabel::GetPreferredSize().cx;
    // The 6 is a lower bound: a space 4 pixels wide gives 6, one 8 pixels wide gives 8. A shown
    // icon is added on top of that result.
    EXPECT_EQ(title.GetPreferredSize().cx, std::max(space, 6));
    title.set_icon_id(kContainerIcon);
    EXPECT_EQ(title.GetPreferredSize().cx, std::max(space, 6) + small_icon_size());
    // Destroys the module while the title is still alive, the reverse of the order in which the
    // locals would go. The title has to drop its pointer or it would dangle.
    module.reset();
    EXPECT_EQ(title.module(), nullptr) << "the module went first";
}

TEST(ModuleTitle, ADisabledModulesTitleDrawsTheMarkAtTheRight) {
    std::unique_ptr<CUG> module(static_cast<CUG*>(GetModuleRegistry().CreateModule("Multistage Env")));
    // Happens before the title exists, so no notification of it can reach the title; the mark is
    // handed over explicitly below.
    module->ToggleDisabled();
    SkinnedWnd root;
    root.SetRect({0, 0, 80, 16});
    // Gives the transparent pixels of the mark a known colour to show.
    auto* back = new ColourBox(0xFFFFFF);
    back->SetRect({0, 0, 80, 16});
    root.AddOwnedChild(back);
    auto* row = new ListBox;
    row->SetRect({0, 0, 80, 16});
    root.AddOwnedChild(row, true);
    auto* title = new CUGWndTitle(module.get());
    title->SetRect({0, 0, 80, 16});
    title->SetTransparent(true);
    title->SetIconMark(module->disabled_flag());  // as the module's decoration sets it
    row->AddOwnedChild(title);
    root.Open();
    SoftwareSurface s(80, 16, 0xFFFFFF);
    root.PaintTiled(s);
    const int32_t n = small_icon_size();
    for (int32_t y = 0; y < n; ++y)
        for (int32_t x = 0; x < n; ++x) {
            // Scales icon coordinates to the 16 by 16 picture with integer division: at n = 8, x =
            // 3 reads column 6, and at n = 16 each pixel maps to itself. A negative value is a
            // transparent pixel, where the white background is expected.
            const int64_t c = title_icon_pixel(kMarkIcon, x * 16 / n, y * 16 / n);
            ASSERT_EQ(s.PixelAt(80 - n + x, y), c < 0 ? 0xFFFFFFu : static_cast<uint32_t>(c)) << x << "," << y;
        }
}

TEST(ModuleTitle, TheModulesDecorationOnThePanel) {
    // Declared first so that the services are in place before CreateView runs and are removed only
    // after the view and the module are gone.
    PanelLayer layer;
    visual_state() = {};
    std::unique_ptr<CUG> module(static_cast<CUG*>(GetModuleRegistry().CreateModule("Multistage Env")));
    module->SetName("Filter Env");
    module->SetRect(VIEW_PANEL, {8, 8, 9, 9});
    ListBox view;
    // A nonzero id makes the list box report this view instead of the base class's.
    view.view_id = VIEW_PANEL;
    CVisualOb* box = module->CreateView(VIEW_PANEL);
    // Fatal on failure because the static cast below depends on this type.
    ASSERT_TRUE(dynamic_cast<Ctl_Wnd*>(box));
    view.AddOwnedChild(box);
    view.Open();
    CGroup* rows = static_cast<Ctl_Wnd*>(box)->rows();
    // Fatal as well, since the cells are indexed up to 2 below.
    ASSERT_EQ(rows->cells().size(), 3u) << "the title, the editor's own window, its strip";
    EXPECT_TRUE(dynamic_cast<CMyOwnerDrawn*>(rows->cells()[1].visual));
    EXPECT_TRUE(dynamic_cast<CGroup*>(rows->cells()[2].visual));
    auto* title = dynamic_cast<CUGWndTitle*>(rows->cells()[0].visual);
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), "Filter Env");
    EXPECT_EQ(title->font_category(), "control_label");
    EXPECT_EQ(title->label_flags() & (LF_TRANSPARENT | LF_CENTRED), LF_TRANSPARENT | LF_CENTRED);
    EXPECT_EQ(title->icon_id(), 0);
    // Renaming after the view is built checks that the title follows the module and did not just
    // copy the name once.
    module->SetName("Amp Env");
    EXPECT_EQ(title->text(), "Amp Env");
    // Closes the view while the module and the panel services still exist.
    view.Close();
}

}  // namespace label_test
