// The "KeyBoard" on a real panel window (wine64 with a display): a click
// on a key sounds its note and paints it red; Z, then Shift, then Z
// released leaves no note held.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "engine/midi_event.h"
#include "gui/owner_drawn.h"
#include "gui/visual_state.h"
#include "panels/keyboard2.h"
#include "tests/engine/document_build.h"
#include "tests/gui/window_fixtures.h"

namespace keyboard_window_test {

using namespace gui_test;

namespace {

// Puts one "KeyBoard" document through the engine and shows its visual in a test window, so a
// window message can be followed to both the MIDI output and the pixels. Members are built top to
// bottom, and the body then uses d, reader and view, so these must stay members and not become
// locals.
struct KeyboardPanel {
    KeyboardPanel() {
        visual_state() = {};
        kb = static_cast<Ctl_Keyboard2*>(d.add("KeyBoard"));
        d.build();
        // The engine object is available only after build(), so the reader is attached here,
        // before start(), and sees what is sent from the first block on.
        reader.set_source(static_cast<midi_output*>(kb->engine_object()->get_plug(1)->storage));
        d.start();
        auto* group = new ListBox;
        group->SetRect({10, 10, 190, 60});
        view.AddOwnedChild(group);
        kb->DecorateView(*group);
        window = kb->visuals().front();
        window->SetRect({5, 5, 125, 24});
        view.Create({100, 100, 300, 200});
    }
    ~KeyboardPanel() {
        // Key state belongs to the thread and outlives the test; without this reset a held Shift
        // would leak into the next one.
        BYTE keys[256] = {};
        SetKeyboardState(keys);
        visual_state() = {};
    }
    // One engine block; the note ons (+note) and offs (-note) it sent.
    std::vector<int> sent() {
        d.rig.master.run_sub_blocks(64);
        std::vector<int> notes;
        // Draining the queue means each call returns only what was sent since the last one.
        while (!reader.is_empty()) {
            const uint32_t w = reader.pop().word;
            // The status is in the low byte and the note in the next: 0x26 there gives 38. A
            // status other than note on is recorded as negative.
            const int note = static_cast<int>((w >> 8) & 0x7F);
            notes.push_back((w & 0xF0) == 0x90 ? note : -note);
        }
        return notes;
    }
    void paint() {
        view.UpdateWindow();
        window->UpdateWindow();
        pump();
    }
    HWND hwnd() const { return hwnd_of(*window); }

    bench::DocumentBuild d;
    Ctl_Keyboard2* kb;
    midi_input reader;
    NoMessageBoxes boxes;
    TestView view;
    CMyOwnerDrawn* window = nullptr;
};

using Notes = std::vector<int>;

// Bit 0 is a repeat count of 1. A release also sets bits 30 and 31, the key having been down and
// now going up; a press leaves bit 30 clear, so it is not an auto-repeat.
LPARAM key_lparam(bool up) { return 1 | (up ? (3 << 30) : 0); }

}  // namespace

TEST(KeyboardWindow, AClickOnAKeySoundsItsNoteAndPaintsIt) {
    KeyboardPanel p;
    ASSERT_TRUE(p.window->IsWindow());
    p.paint();
    EXPECT_EQ(window_pixel(p.hwnd(), 9, 15), 0xFFFFFFu) << "D, white";
    // SendMessage returns after the window has handled the click, so the block run by sent()
    // already finds the note.
    SendMessageA(p.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(9, 15));
    EXPECT_EQ(p.sent(), (Notes{38}));
    p.paint();
    // Colours are in COLORREF order with red in the low byte, hence 0x0000FF.
    EXPECT_EQ(window_pixel(p.hwnd(), 9, 15), 0x0000FFu) << "red while it sounds";
    SendMessageA(p.hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(9, 15));
    EXPECT_EQ(p.sent(), (Notes{-38}));
    p.paint();
    EXPECT_EQ(window_pixel(p.hwnd(), 9, 15), 0xFFFFFFu);
}

TEST(KeyboardWindow, ZThenShiftThenZReleasedLeavesNoNoteHeld) {
    KeyboardPanel p;
    ASSERT_TRUE(p.window->IsWindow());
    SendMessageA(p.hwnd(), WM_KEYDOWN, 'Z', key_lparam(false));
    EXPECT_EQ(p.sent(), (Notes{48}));
    // A sent WM_KEYDOWN does not alter the thread's key state, so Shift is set in the table as
    // well. It stays down for the rest of the test.
    BYTE keys[256] = {};
    keys[VK_SHIFT] = 0x80;
    keys[VK_LSHIFT] = 0x80;
    ASSERT_TRUE(SetKeyboardState(keys));
    SendMessageA(p.hwnd(), WM_KEYDOWN, VK_SHIFT, key_lparam(false));
    SendMessageA(p.hwnd(), WM_KEYUP, 'Z', key_lparam(true));
    EXPECT_EQ(p.sent(), (Notes{-48})) << "the note ends although Shift is down";
    EXPECT_FALSE(p.kb->sounding(48));
    SendMessageA(p.hwnd(), WM_KEYDOWN, 'Z', key_lparam(false));
    EXPECT_TRUE(p.sent().empty()) << "Shift+Z plays nothing";
}

}  // namespace keyboard_window_test
