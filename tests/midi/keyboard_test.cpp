// "KeyBoard": the engine unit's words, the layout of the panel keyboard,
// and the document playing it with the mouse and the computer keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/midi_event.h"
#include "gui/owner_drawn.h"
#include "gui/visual_state.h"
#include "modules/midi/ug_midi_keyboard.h"
#include "panels/keyboard.h"
#include "panels/keyboard2.h"
#include "panels/keyboard_layout.h"
#include "platform/keyboard.h"
#include "platform/software_dc.h"
#include "tests/engine/document_build.h"
#include "tests/engine/test_bench.h"
#include "tests/gui/gui_fixtures.h"

namespace keyboard_test {

using namespace bench;

namespace {

using Words = std::vector<std::pair<uint32_t, uint32_t>>;  // stamp, word

// Draining pops the events, so each call returns what arrived since the call before. The tests
// lean on this: they run one block, read, and compare just that block's words.
Words read_all(midi_input& reader) {
    Words got;
    while (!reader.is_empty()) {
        const MidiEvent e = reader.pop();
        got.emplace_back(e.time_stamp, e.word);
    }
    return got;
}

}  // namespace

// Message 3 presses a key and message 4 releases it. A command posted between two blocks is
// stamped with the first sample of the block that follows, which is why the expected stamps are
// 32, 64 and 96 with blocks of 32.
TEST(KeyboardEngine, CommandsBecomeWordsAtTheNextBlockStartInOrder) {
    Rig rig(32);
    auto* kb = rig.root->add(new ug_midi_keyboard(), 3);
    kb->get_plug(ug_midi_keyboard::PN_CHANNEL)->set_value_from_text("0");
    midi_input reader(static_cast<midi_output*>(kb->get_plug(ug_midi_keyboard::PN_MIDI_OUT)->storage));
    rig.open();
    // This idle block moves the clock to 32 and gives the module the chance to leave the active
    // list before the first command.
    rig.master.run_sub_blocks(32);
    EXPECT_FALSE(in_active_list(rig.master, kb)) << "asleep until a command arrives";

    // The two words are written out once to pin down the layout: the status is the low byte, then
    // note, then velocity. 0x5A3C90 is status 0x90, note 0x3C = 60, velocity 0x5A = 90; the
    // release 0x403C80 carries velocity 0x40 = 64.
    kb->post_gui_message(3, 60);
    rig.master.run_sub_blocks(32);
    kb->post_gui_message(4, 60);
    rig.master.run_sub_blocks(32);
    EXPECT_EQ(read_all(reader), (Words{{32, 0x5A3C90}, {64, 0x403C80}}));

    // Five commands posted before one block share the stamp 96, so their order in the ring is all
    // that tells them apart, and it must be the order of posting.
    for (int n : {60, 64, 67}) kb->post_gui_message(3, n);
    kb->post_gui_message(4, 64);
    // 60 + 128 is 188, or 0xBC; its low seven bits are 0x3C, so the release matches the pressed
    // note 60.
    kb->post_gui_message(4, 60 + 128);  // the note is taken as 7 bits
    rig.master.run_sub_blocks(32);
    EXPECT_EQ(read_all(reader), (Words{{96, midi_word(0x90, 60, 90)},
                                       {96, midi_word(0x90, 64, 90)},
                                       {96, midi_word(0x90, 67, 90)},
                                       {96, midi_word(0x80, 64, 64)},
                                       {96, midi_word(0x80, 60, 64)}}));
    // One block without commands is enough for the module to fall asleep again.
    rig.master.run_sub_blocks(32);
    EXPECT_FALSE(in_active_list(rig.master, kb));
}

TEST(KeyboardEngine, SendsOnItsChannel) {
    Rig rig(32);
    auto* kb = rig.root->add(new ug_midi_keyboard(), 3);
    // The text is the channel number counted from 0, which goes straight into the low nibble of
    // the status: 0x90 with 9 gives 0x99. No block runs before the command here, so its stamp is
    // 0.
    kb->get_plug(ug_midi_keyboard::PN_CHANNEL)->set_value_from_text("9");
    midi_input reader(static_cast<midi_output*>(kb->get_plug(ug_midi_keyboard::PN_MIDI_OUT)->storage));
    rig.open();
    kb->post_gui_message(3, 36);
    rig.master.run_sub_blocks(32);
    EXPECT_EQ(read_all(reader), (Words{{0, midi_word(0x99, 36, 90)}})) << "\"10\": status 0x99";
}

// The calls take x, y, width and height. With 120 pixels and 20 white keys a key is 6 pixels wide,
// so key i covers x from 6i to 6i + 5.
TEST(KeyboardLayout, KeysUnderThePointer) {
    namespace kl = keyboard_layout;
    EXPECT_EQ(kl::white_key_width(120), 6);
    // The lower half: the white keys, 20 of them, notes 36 to 69.
    std::vector<int> white;
    // Each probe hits the middle column of a key, at y 15 of 19, below the reach of the black
    // keys: i = 7 gives x = 45 and note 48.
    for (int i = 0; i * 6 < 120; ++i) white.push_back(kl::mouse_to_note(6 * i + 3, 15, 120, 19));
    EXPECT_EQ(white, (std::vector<int>{36, 38, 40, 41, 43, 45, 47, 48, 50, 52, 53, 55, 57, 59, 60, 62, 64, 65, 67,
                                       69}));
    // At y 2 a black key straddles the boundary of two white ones. C ends and D begins at x = 6,
    // so 6 finds C# (37); x = 115 is just right of the boundary at 114 and still finds 68. Where
    // no black key exists, the boundary itself decides between the two white keys.
    struct Case {
        int x;
        int note;
    } upper[] = {
        {6, 37}, {12, 39}, {24, 42}, {30, 44}, {36, 46}, {48, 49},
        {18, 41},  // E-F: no black key, the white key under the pointer
        {41, 47},  // B-C, left of the boundary: B
        {42, 48},  // right of it: C
        {115, 68},
    };
    for (const Case& c : upper) EXPECT_EQ(kl::mouse_to_note(c.x, 2, 120, 19), c.note) << c.x;
    // Two rows of keys play: one from Z at 48, one from Q at 60, with the black notes on the row
    // above each. Capital and small letters give the same note. A key above a gap, such as 4
    // between E and F, gives -1, as does a code beyond the letters.
    struct Key {
        uint32_t code;
        int note;
    } keys[] = {{'Z', 48}, {'z', 48}, {'S', 49}, {'M', 59}, {'Q', 60}, {'2', 61}, {'I', 72}, {'0', 75},
                {'P', 76}, {'p', 76}, {'b', 55}, {'A', -1}, {'1', -1}, {'4', -1}, {' ', -1}, {'Z' + 64, -1}};
    for (const Key& k : keys) EXPECT_EQ(kl::key_to_note(k.code), k.note) << k.code;
}

namespace {

// The key sources are plain functions without an argument, so the state they report has to live
// outside the fixture. A test sets a flag just around the call that should see it.
bool g_shift = false;
bool g_control = false;
bool shift_source() { return g_shift; }
bool control_source() { return g_control; }

// Counts the repaints (code 28) the document asks for.
struct RepaintCounter : Notifiable {
    void OnNotify(Notifier*, int32_t code, intptr_t) override { count += code == NC_PROGRAM ? 1 : 0; }
    int count = 0;
};

// A "KeyBoard" module built and running; what it sends is read at its
// engine unit's output.
struct KeyboardFixture {
    // The order matters: build() comes before the engine object is asked for its output, and the
    // reader is attached before the engine starts. The block at the end takes the start-up out of
    // the way, so the first sent() covers the test's own actions.
    KeyboardFixture() {
        // These flags outlive a fixture, so a test that ended with Shift down would otherwise
        // change the next one.
        g_shift = g_control = false;
        set_shift_key_source(shift_source);
        set_control_key_source(control_source);
        kb = static_cast<Ctl_Keyboard2*>(d.add("KeyBoard"));
        kb->AddListener(&repaints);
        d.build();
        reader.set_source(static_cast<midi_output*>(kb->engine_object()->get_plug(1)->storage));
        d.start();
        d.rig.master.run_sub_blocks(64);
    }
    // Members are destroyed in reverse order, so repaints goes before the document d. The keyboard
    // has to let go of the listener first, or it would keep a pointer to a destroyed object.
    ~KeyboardFixture() {
        kb->RemoveListener(&repaints);
        set_shift_key_source(nullptr);
        set_control_key_source(nullptr);
    }
    // Runs a block; the note ons (+note) and offs (-note) it sent.
    std::vector<int> sent() {
        // What the document did since the last call reaches the output in this block, so this both
        // advances the clock by 64 and empties the reader. Calling it twice gives an empty second
        // list unless something happened between.
        d.rig.master.run_sub_blocks(64);
        std::vector<int> notes;
        for (const auto& [t, w] : read_all(reader)) {
            const int note = static_cast<int>((w >> 8) & 0x7F);
            // The mask drops the channel, and any status other than 0x90 counts as an off:
            // 0x5A3C90 becomes 60 and 0x403C80 becomes -60.
            notes.push_back((w & 0xF0) == 0x90 ? note : -note);
        }
        return notes;
    }
    // This is the press alone. The button stays down until the test calls EndClick, which lets a
    // test drag or leave a note sounding.
    void click(int x, int y) { kb->ClickAt({x, y}, size); }
    // At this size a white key is 6 pixels wide, so x / 6 gives the index of the white key: x = 15
    // is index 2, E.
    KvSize size{120, 19};
    DocumentBuild d;
    Ctl_Keyboard2* kb;
    RepaintCounter repaints;
    midi_input reader;
};

using Notes = std::vector<int>;

}  // namespace

TEST(KeyboardDocument, ClicksAndDrags) {
    KeyboardFixture f;
    f.click(3, 15);
    EXPECT_TRUE(f.kb->sounding(36));
    EXPECT_EQ(f.sent(), (Notes{36}));
    // Moving within a key must send nothing, so the next read shows one change of key. The new
    // note starts before the old one ends, hence 38 ahead of -36.
    f.kb->DragTo({4, 16}, f.size);  // the same key
    f.kb->DragTo({9, 16}, f.size);  // into D
    EXPECT_EQ(f.sent(), (Notes{38, -36}));
    EXPECT_EQ(f.kb->last_note(), 38);
    // x = 6 is the boundary of C and D, and y = 2 is in the upper half, so the pointer is on C#
    // (37). EndClick then releases the key the drag ended on, not the one first clicked.
    f.kb->DragTo({6, 2}, f.size);  // up onto C#
    f.kb->EndClick();
    EXPECT_EQ(f.sent(), (Notes{37, -38, -37}));
    EXPECT_FALSE(f.kb->sounding(37));
    // Three notes started and three ended, and each of these six changes must ask for a repaint at
    // least once.
    EXPECT_GE(f.repaints.count, 6);
}

// While hold is on, a press toggles a note and EndClick leaves it alone; while it is off, a note
// lasts as long as the button is down.
TEST(KeyboardDocument, HoldLatchesNotesUntilClickedAgain) {
    KeyboardFixture f;
    f.click(5, 5);  // the "T"
    EXPECT_TRUE(f.kb->hold());
    f.click(15, 15);  // E
    f.kb->EndClick();
    f.click(21, 15);  // F
    f.kb->EndClick();
    EXPECT_EQ(f.sent(), (Notes{40, 41})) << "held after the button is up";
    // The press itself ends note 40; no EndClick is needed for the off to be sent.
    f.click(15, 15);
    EXPECT_EQ(f.sent(), (Notes{-40})) << "a second click stops it";
    // The drag latches A (45) and leaves G (43) latched too. With hold off, leaving G would have
    // ended it.
    f.click(27, 15);  // G
    f.kb->DragTo({33, 15}, f.size);  // dragging toggles each key entered: A
    f.kb->EndClick();
    EXPECT_EQ(f.sent(), (Notes{43, 45}));
    // Note 40 was stopped earlier and must not get a second off. The three notes still latched end
    // in ascending order.
    f.click(0, 0);
    EXPECT_FALSE(f.kb->hold());
    EXPECT_EQ(f.sent(), (Notes{-41, -43, -45})) << "hold off releases every latched note";
}

TEST(KeyboardDocument, ComputerKeys) {
    KeyboardFixture f;
    f.kb->PressKey('Z', 0);
    // The flag marks an automatic repeat of a key that is already down; without the check a held
    // key would send note 48 again and again.
    f.kb->PressKey('Z', Ctl_Keyboard2::kRepeatedKey);
    f.kb->ReleaseKey('Z');
    EXPECT_EQ(f.sent(), (Notes{48, -48})) << "a held key does not repeat";
    // The modifiers are asked for at the moment of the press, so the flag need only be set around
    // the call.
    g_shift = true;
    f.kb->PressKey('Z', 0);
    g_shift = false;
    g_control = true;
    f.kb->PressKey('Q', 0);
    g_control = false;
    f.kb->PressKey('A', 0);
    EXPECT_TRUE(f.sent().empty()) << "Shift+Z, Control+Q and A play nothing";
    // Z, then Shift, then Z released: the note still ends.
    f.kb->PressKey('z', 0);
    g_shift = true;
    // Shift blocks a press but must not block a release, or note 48 would sound on with no key
    // left to end it.
    f.kb->ReleaseKey('z');
    g_shift = false;
    EXPECT_EQ(f.sent(), (Notes{48, -48}));
    EXPECT_FALSE(f.kb->sounding(48));
}

TEST(KeyboardDocument, WithoutAnEngineNothingPlaysAndARestartClearsTheKeys) {
    KeyboardFixture f;
    // One note comes from the mouse and one from the keys, and neither is released, so the stop
    // below has to clear both kinds.
    f.click(3, 15);
    f.kb->PressKey('Q', 0);
    EXPECT_EQ(f.sent(), (Notes{36, 60}));
    const int before = f.repaints.count;
    f.d.stop();
    EXPECT_FALSE(f.kb->sounding(36));
    EXPECT_FALSE(f.kb->sounding(60));
    EXPECT_EQ(f.kb->last_note(), -1);
    EXPECT_GT(f.repaints.count, before) << "the keyboard repaints without its keys";
    // The count is taken anew after the stop, as the stop itself repaints.
    const int stopped = f.repaints.count;
    f.click(3, 15);
    EXPECT_EQ(f.repaints.count, stopped) << "a key click without an engine changes nothing";
    f.kb->PressKey('Q', 0);
    // The drag follows a click that started nothing, so it must not start the key it enters
    // either.
    f.kb->DragTo({9, 15}, f.size);
    EXPECT_FALSE(f.kb->sounding(36));
    EXPECT_FALSE(f.kb->sounding(60));
    EXPECT_FALSE(f.kb->sounding(38));
}

TEST(KeyboardDocument, PanelRectangleOfItsOwn) {
    KeyboardFixture f;
    struct Recorder : Notifiable {
        void OnNotify(Notifier*, int32_t code, intptr_t arg) override {
            if (code == NC_RECT) args.push_back(arg);
        }
        std::vector<intptr_t> args;
    } moves;
    f.kb->AddListener(&moves);
    EXPECT_EQ(f.kb->GetRect(VIEW_PANEL), (KvRect{0, 0, 10, 10}));
    // The corners are left, top, right and bottom: 125 - 5 by 25 - 6 is the keyboard's 120 by 19.
    // Setting the same rectangle twice must notify once, so a listener is not troubled by a move
    // that changes nothing.
    f.kb->SetRect(VIEW_PANEL, {5, 6, 125, 25});
    f.kb->SetRect(VIEW_PANEL, {5, 6, 125, 25});
    EXPECT_EQ(f.kb->GetRect(VIEW_PANEL), (KvRect{5, 6, 125, 25}));
    EXPECT_EQ(moves.args, (std::vector<intptr_t>{0x80})) << "once, with the panel's view id";
    EXPECT_NE(f.kb->GetRect(VIEW_STRUCTURE), (KvRect{5, 6, 125, 25}));
    // The recorder is declared after the fixture and is destroyed first, so it must be removed
    // while it still exists.
    f.kb->RemoveListener(&moves);
}

namespace {

// Keeps what is drawn as text (the surface draws none).
class TextRecordingDC : public SoftwareDC {
public:
    using SoftwareDC::SoftwareDC;
    // Colour and background mode are read at the moment of the call, since the painting code may
    // change them before the test looks.
    void TextAt(int32_t x, int32_t y, const std::string& text) override {
        texts.push_back({x, y, text, text_colour(), bk_mode()});
    }
    struct Text {
        int32_t x, y;
        std::string text;
        uint32_t colour;
        int mode;
    };
    std::vector<Text> texts;
};

}  // namespace

TEST(KeyboardDocument, PaintsKeysAndTheHoldMark) {
    KeyboardFixture f;
    // With no EndClick between the clicks both notes stay on, so one painting shows a white and a
    // black key in red.
    f.click(9, 15);   // D (38), a white key
    f.click(12, 2);   // D# (39), a black key
    // The starting colour is none of those expected below, so a pixel the painting missed fails
    // its check.
    std::vector<uint32_t> pixels(120 * 19, 0x123456);
    TextRecordingDC dc(pixels.data(), 120, 19, false);
    f.kb->PaintKeys(dc, f.size);
    const uint32_t white = 0xFFFFFF, black = 0x000000, red = 0xFF0000;  // pixel words 0xRRGGBB
    EXPECT_EQ(dc.PixelAt(3, 15), white) << "C";
    EXPECT_EQ(dc.PixelAt(0, 15), black) << "the line left of C";
    EXPECT_EQ(dc.PixelAt(9, 15), red) << "D sounds";
    EXPECT_EQ(dc.PixelAt(6, 15), red) << "the sounding key's red covers its line";
    EXPECT_EQ(dc.PixelAt(12, 15), black) << "the line between D and E";
    // The black keys are painted over the lines: x = 6 is red further down, where D sounds, but
    // black here, where C# does not.
    EXPECT_EQ(dc.PixelAt(6, 2), black) << "C#";
    EXPECT_EQ(dc.PixelAt(11, 2), red) << "D# sounds";
    EXPECT_EQ(dc.PixelAt(16, 2), white) << "E, upper half";
    EXPECT_EQ(dc.PixelAt(18, 2), black) << "no black key between E and F: their line";
    ASSERT_EQ(dc.texts.size(), 1u);
    EXPECT_EQ(dc.texts[0].text, "T");
    EXPECT_EQ(dc.texts[0].colour, 0x646464u) << "grey while hold is off";
    EXPECT_EQ(dc.texts[0].mode, KV_OPAQUE);
    f.click(5, 5);
    // The recordings pile up from one painting to the next, so the first has to go before index 0
    // can mean the second painting's text.
    dc.texts.clear();
    f.kb->PaintKeys(dc, f.size);
    EXPECT_EQ(dc.texts.at(0).colour, 0x00F000u) << "green while hold is on";
}

TEST(KeyboardDocument, TheOldKeyboardIsAnIntegerControl) {
    Ctl_Keyboard old;
    EXPECT_EQ(old.GetDatatype(), DT_ENUM);
    EXPECT_EQ(std::string(old.GetRuntimeClass()->base_name), "CControl");
    EXPECT_EQ(old.GetRuntimeClass()->schema, 1);
}

// On the panel the keyboard is one owner-drawn host window of 120 x 19
// after the title, the panel's key target; what the window passes on plays.
TEST(KeyboardDocument, ItsPanelIsAnOwnerDrawnWindowThatTakesTheKeys) {
    KeyboardFixture f;
    // This state is shared by the whole process. It is emptied here for a known start, and again
    // at the end so that no later test finds this window as its key target.
    visual_state() = {};
    gui_test::ListBox group;
    f.kb->DecorateView(group);
    ASSERT_EQ(f.kb->visuals().size(), 1u);
    CMyOwnerDrawn* window = f.kb->visuals().front();
    EXPECT_EQ(window->GetParent(), &group);
    EXPECT_EQ(window->GetPreferredSize(), (KvSize{120, 19}));
    EXPECT_EQ(window->GetRect(), (KvRect{0, 0, 120, 19}));
    EXPECT_EQ(visual_state().key_target, window);
    EXPECT_TRUE(group.HasFlag(VF_THICK_BORDER));
    // The handlers are called as the window would call them: x = 9 in the lower half is D (38) and
    // Q is 60. Each press has its release, so four words come out.
    f.kb->LButtonDown(window, 0, 9, 15);
    f.kb->LButtonUp(window, 0, 9, 15);
    f.kb->KeyDown(window, 'Q', 1, 0);
    f.kb->KeyUp(window, 'Q', 1, 0xC000);
    EXPECT_EQ(f.sent(), (Notes{38, -38, 60, -60}));
    visual_state() = {};
}

}  // namespace keyboard_test
