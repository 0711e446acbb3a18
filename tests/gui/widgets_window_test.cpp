// Window widgets on real windows (wine64 with a display): the edit box's
// commit on Enter and on focus loss, a 300-character round trip, the combo
// box's items and the user's choice, the track bar's positions and the
// up-down control counting 1 to 128 into its buddy, and the font a widget
// window draws with outliving the font cache's evictions.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include "gui/skins/font_cache.h"
#include "gui/skins/skin_font_info.h"
#include "gui/skins/skin_manager.h"
#include "gui/visual_state.h"
#include "gui/widgets/my_combobox.h"
#include "gui/widgets/my_edit.h"
#include "gui/widgets/my_slider_ctrl.h"
#include "gui/widgets/my_spin_button_ctrl.h"
#include "tests/document/test_parameter.h"
#include "tests/gui/window_fixtures.h"

namespace widgets_window_test {

using namespace gui_test;

namespace {

class Level : public TestParameter {
public:
    explicit Level(float x) : TestParameter("Level", 6, "0"), x(x) {}
    float get_normalised() override { return x; }
    void set_normalised(float v) override {
        x = v;
        notify_value_changed();
    }
    float x;
};

void type(HWND w, const std::string& text) {
    for (char c : text) SendMessageA(w, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(c)), 1);
}

std::string window_text(HWND w) {
    std::string s(static_cast<size_t>(GetWindowTextLengthA(w)) + 1, '\0');
    s.resize(static_cast<size_t>(GetWindowTextA(w, s.data(), static_cast<int>(s.size()))));
    return s;
}

}  // namespace

TEST(EditWindow, EnterAndFocusLossCommitTheWholeTypedText) {
    NoMessageBoxes boxes;
    TestParameter first("First", 1, "abc"), second("Second", 1, "");
    TestView view;
    auto* a = new CMyEdit({10, 10, 200, 30}, 1);
    auto* b = new CMyEdit({10, 40, 200, 60}, 1);
    a->set_tab_index(0);
    b->set_tab_index(1);
    a->SetParameter(&first);
    b->SetParameter(&second);
    view.AddOwnedChild(a);
    view.AddOwnedChild(b);
    ASSERT_TRUE(view.Create({40, 40, 300, 140}));
    pump();
    const HWND ha = hwnd_of(*a), hb = hwnd_of(*b);
    ASSERT_NE(ha, nullptr);
    EXPECT_EQ(window_text(ha), "abc");

    SetFocus(ha);
    EXPECT_EQ(visual_state().focus, a);
    type(ha, "xyz");
    EXPECT_EQ(first.GetValueText(), "abc") << "typing stays in the box";
    type(ha, "\r");
    pump();
    EXPECT_EQ(GetFocus(), hb) << "Enter moves to the next tab stop";
    EXPECT_EQ(first.GetValueText(), "xyz") << "the focus loss committed the typed text";

    // 300 characters each way: the model's text shows whole and comes back
    // whole with one more typed.
    const std::string long_text(300, 'k');
    second.SetValueText(long_text);
    EXPECT_EQ(window_text(hb), long_text);
    SendMessageA(hb, EM_SETSEL, 300, 300);
    type(hb, "!");
    SetFocus(ha);
    pump();
    EXPECT_EQ(second.GetValueText(), long_text + "!");

    // Focus in and out without typing writes nothing.
    first.SetValueText("kept");
    SetFocus(hb);
    SetFocus(ha);
    EXPECT_EQ(first.GetValueText(), "kept");
    EXPECT_TRUE(boxes.texts.empty());
}

TEST(ComboWindow, ListsTheEntriesAndWritesTheChosenValue) {
    NoMessageBoxes boxes;
    TestParameter wave("Wave", 0, "5", "sine=2,saw=5,square=9");
    TestView view;
    auto* combo = new CMyCombobox({10, 10, 120, 30});
    combo->SetParameter(&wave);
    view.AddOwnedChild(combo);
    ASSERT_TRUE(view.Create({40, 40, 300, 200}));
    pump();
    const HWND h = hwnd_of(*combo);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(SendMessageA(h, CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessageA(h, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(SendMessageA(h, CB_GETITEMDATA, 2, 0), 9);
    wave.SetValueText("4");
    EXPECT_EQ(SendMessageA(h, CB_GETCURSEL, 0, 0), 0) << "a value not in the list shows the first item";
    SendMessageA(h, CB_SETCURSEL, 2, 0);
    SendMessageA(hwnd_of(view), WM_COMMAND, MAKEWPARAM(33, CBN_SELCHANGE), reinterpret_cast<LPARAM>(h));
    EXPECT_EQ(wave.GetValueText(), "9");
}

TEST(TrackBarWindow, ShowsTheValueFromTheTopAndSetsIt) {
    NoMessageBoxes boxes;
    Level level(0.25f);
    TestView view;
    auto* slider = new CMySliderCtrl;
    slider->SetRect({10, 10, 40, 66});
    slider->SetParameter(&level);
    view.AddOwnedChild(slider);
    ASSERT_TRUE(view.Create({40, 40, 200, 120}));
    pump();
    const HWND h = hwnd_of(*slider);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(SendMessageA(h, TBM_GETPOS, 0, 0), 75);
    EXPECT_EQ(SendMessageA(h, TBM_GETRANGEMAX, 0, 0), 100);
    SendMessageA(h, TBM_SETPOS, TRUE, 40);
    SendMessageA(hwnd_of(view), WM_VSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 40), reinterpret_cast<LPARAM>(h));
    EXPECT_FLOAT_EQ(level.x, 0.6f);
    level.set_normalised(1.0f);
    EXPECT_EQ(SendMessageA(h, TBM_GETPOS, 0, 0), 0);
}

TEST(UpDownWindow, CountsOneTo128IntoItsBuddyWhichCommits) {
    NoMessageBoxes boxes;
    TestParameter target("Program", 0, "1");
    TestView view;
    auto* edit = new CMyEdit({10, 10, 60, 30}, 0);
    edit->SetParameter(&target);
    auto* spin = new CMySpinButtonCtrl;
    spin->SetRect({60, 10, 78, 30});
    spin->SetBuddy(edit);
    view.AddOwnedChild(edit);
    view.AddOwnedChild(spin);
    ASSERT_TRUE(view.Create({40, 40, 200, 100}));
    pump();
    const HWND h = hwnd_of(*spin);
    ASSERT_NE(h, nullptr);
    int lower = 0, upper = 0;
    SendMessageA(h, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower), reinterpret_cast<LPARAM>(&upper));
    EXPECT_EQ(lower, 1);
    EXPECT_EQ(upper, 128);
    EXPECT_EQ(SendMessageA(h, UDM_GETPOS32, 0, 0), 1);
    SendMessageA(h, UDM_SETPOS32, 0, 7);
    SendMessageA(hwnd_of(view), WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 7), reinterpret_cast<LPARAM>(h));
    EXPECT_EQ(target.GetValueText(), "7");
}

// The cache keeps at most 11 fonts nobody holds: a box, combo box or button
// holds the "control_edit" font its window draws with until it closes, so
// twelve other fonts in use (another instance's skin) do not free it.
TEST(WidgetWindowFont, IsHeldWhileTheWindowLives) {
    NoMessageBoxes boxes;
    TestParameter text("Text", 1, "abc");
    TestView view;
    auto* edit = new CMyEdit({10, 10, 200, 30}, 1);
    edit->SetParameter(&text);
    view.AddOwnedChild(edit);
    ASSERT_TRUE(view.Create({40, 40, 300, 100}));
    pump();
    const HWND h = hwnd_of(*edit);
    ASSERT_NE(h, nullptr);
    FontCache* held = edit->window_font();
    ASSERT_NE(held, nullptr);
    EXPECT_TRUE(held->held());
    const auto font = reinterpret_cast<HFONT>(SendMessageA(h, WM_GETFONT, 0, 0));
    EXPECT_EQ(font, held->handle());
    for (int32_t size = 30; size < 42; ++size) SkinManager::Instance().GetFont(SkinFontInfo("other", "Arial", size, 0));
    // Still the font it was given: alive, of its face.
    LOGFONTA info{};
    ASSERT_NE(GetObjectA(font, sizeof info, &info), 0);
    EXPECT_EQ(std::string(info.lfFaceName), held->font()->face());
    EXPECT_EQ(SkinManager::Instance().GetFont(SkinFontInfo::Fallback()), held);
    edit->Close();
    EXPECT_FALSE(held->held()) << "released with its window";
}

}  // namespace widgets_window_test
