// The dialogs on real windows (wine64 with a display), made from the
// templates of the library's resource script, which every program carries:
// "Patch Copy" driven by messages, ended by its owner or its module; the
// about box on its own thread, stopped with nothing left behind.
#include <windows.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "document/cug_with_patches.h"
#include "gui/dialogs/dlg_vst_about.h"
#include "gui/dialogs/modeless_dialogs.h"
#include "gui/dialogs/patch_copy.h"
#include "gui/dialogs/pattern_copy.h"
#include "panels/step_seq2.h"
#include "platform/dialog.h"
#include "platform/dialog_thread.h"
#include "tests/gui/window_fixtures.h"

namespace dialogs_window_test {

using namespace gui_test;
using Ranges = std::vector<std::pair<int32_t, int32_t>>;

namespace {

class Programs : public CUG_with_patches {
public:
    explicit Programs(int32_t current) { current_program_ = current; }
    // The ranges are recorded in place of copying, so a test sees exactly what the dialog asked
    // for, in 0-based programs with both ends included.
    void CopyProgram(int32_t first, int32_t last) override { copies.push_back({first, last}); }
    Ranges copies;
};

// A patch-copy dialog open on a module, owned by a window.
dlg_patch_mgr* open_patch_copy(Programs& m, CWnd& owner) {
    // The raw pointer is taken before the unique_ptr is moved away. The list of open dialogs then
    // owns the dialog, so the returned pointer is good only while the dialog is open.
    auto d = std::make_unique<dlg_patch_mgr>(&m, owner.GetSafeHwnd());
    dlg_patch_mgr* p = d.get();
    return modeless_dialogs::Open(std::move(d)) ? p : nullptr;
}

// "#32770" is the window class that Windows gives to every standard dialog, so the class alone
// would match dialogs of other programs too; the text field's id narrows it down.
BOOL CALLBACK match_about(HWND w, LPARAM arg) {
    // The zeroed buffer makes a failed GetClassNameA read as an empty class name, which matches
    // nothing.
    char cls[32] = {};
    GetClassNameA(w, cls, sizeof cls);
    if (std::string(cls) == "#32770" && GetDlgItem(w, dlg_vst_about::kTextField)) {
        *reinterpret_cast<HWND*>(arg) = w;
        // FALSE ends the enumeration, so the first match is kept.
        return FALSE;
    }
    return TRUE;
}

// EnumWindows walks the top-level windows of the whole desktop, not just those of this thread,
// which is what lets the test find a box made by another one. The result is null while no such
// window exists.
HWND find_about_window() {
    HWND found = nullptr;
    EnumWindows(&match_about, reinterpret_cast<LPARAM>(&found));
    return found;
}

}  // namespace

TEST(PatchCopyDialog, CopiesAroundTheCurrentProgramAndRefusesANumberOutsideTheRange) {
    NoMessageBoxes boxes;
    TestView owner;
    ASSERT_TRUE(owner.Create({50, 50, 250, 150}));
    Programs m(3);
    dlg_patch_mgr* d = open_patch_copy(m, owner);
    ASSERT_NE(d, nullptr);
    // Both fields start at the program after the current one, written from 1: current 3 is the
    // user's program 4, so the next is 5.
    EXPECT_EQ(d->GetItemText(dlg_patch_mgr::kFromEdit), "5");
    EXPECT_EQ(d->GetItemText(dlg_patch_mgr::kToEdit), "5");
    EXPECT_EQ(GetWindow(static_cast<HWND>(d->GetSafeHwnd()), GW_OWNER), hwnd_of(owner));

    d->SetItemText(dlg_patch_mgr::kFromEdit, "1");
    // The upper end is one past the limit of 128 while the lower end is valid, so one bad field is
    // enough to stop the whole copy.
    d->SetItemText(dlg_patch_mgr::kToEdit, "129");
    d->SendCommand(dlg_patch_mgr::kCopyButton);
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Enter a whole number from 1 to 128."});
    EXPECT_TRUE(d->IsWindow()) << "the dialog stays open";
    EXPECT_TRUE(m.copies.empty());

    d->SetItemText(dlg_patch_mgr::kToEdit, "8");
    d->SendCommand(dlg_patch_mgr::kCopyButton);
    EXPECT_EQ(m.copies, (Ranges{{0, 2}, {4, 7}}));
    // A successful copy closes the dialog, so d must not be used from here on.
    EXPECT_EQ(modeless_dialogs::OpenCount(), 0);
}

TEST(PatchCopyDialog, EndsWhenItsOwnerClosesOrItsModuleGoes) {
    NoMessageBoxes boxes;
    TestView owner;
    ASSERT_TRUE(owner.Create({50, 50, 250, 150}));
    {
        Programs m(0);
        ASSERT_NE(open_patch_copy(m, owner), nullptr);
        EXPECT_EQ(modeless_dialogs::OpenCount(), 1);
        // The dialogs are closed by their owner's handle while the owner window itself still
        // exists.
        modeless_dialogs::CloseOwnedBy(owner.GetSafeHwnd());
        EXPECT_EQ(modeless_dialogs::OpenCount(), 0);
        // The dialog has to leave the module's listener list when it closes, or the module would
        // later notify a destroyed object.
        EXPECT_EQ(m.ListenerCount(), 0);
    }
    {
        auto m = std::make_unique<Programs>(0);
        dlg_patch_mgr* d = open_patch_copy(*m, owner);
        ASSERT_NE(d, nullptr);
        // Here the module goes first, with the dialog still open on it; the dialog has to close
        // itself instead of keeping a pointer to the dead module.
        m.reset();
        EXPECT_EQ(modeless_dialogs::OpenCount(), 0);
    }
    {
        Programs m(0);
        dlg_patch_mgr* d = open_patch_copy(m, owner);
        ASSERT_NE(d, nullptr);
        d->SendCommand(KV_IDCANCEL);
        EXPECT_EQ(modeless_dialogs::OpenCount(), 0);
        EXPECT_TRUE(m.copies.empty());
    }
    // This covers all three endings above: by the owner, by the module and by the cancel command.
    EXPECT_EQ(live_dialog_count(), 0);
}

TEST(AboutDialog, RunsOnItsOwnThreadAndStoppingItLeavesNothing) {
    TestView owner;
    ASSERT_TRUE(owner.Create({50, 50, 250, 150}));
    void* parent = owner.GetSafeHwnd();
    DialogThread about;
    // The lambda captures the window handle by value and not the owner object, so building the
    // dialog does not touch an object of this thread.
    ASSERT_TRUE(about.Start([parent] {
        auto d = std::make_unique<dlg_vst_about>(parent);
        d->set_text("Kelvortan\nTest patch");
        return d;
    }));
    HWND box = nullptr;
    // The box appears at some later moment, so the loop looks for it up to 200 times with pauses
    // of 10 ms, about two seconds in all. Messages are pumped on each turn because the owner
    // window belongs to this thread and has to go on answering.
    for (int i = 0; i < 200 && !box; ++i) {
        pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        box = find_about_window();
    }
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(about.running());
    EXPECT_EQ(DialogThread::live_count(), 1);
    char text[64] = {};
    GetDlgItemTextA(box, dlg_vst_about::kTextField, text, sizeof text);
    EXPECT_STREQ(text, "Kelvortan\r\nTest patch");
    // Differing thread ids show that the box was really made on a thread of its own.
    EXPECT_NE(GetWindowThreadProcessId(box, nullptr), GetCurrentThreadId());
    // The starting thread goes on.
    owner.InvalidateRect(nullptr, false);
    // No check follows, since the point is that painting the owner returns while the box is open.
    owner.UpdateWindow();
    about.Stop();
    EXPECT_FALSE(about.running());
    EXPECT_EQ(DialogThread::live_count(), 0);
    EXPECT_EQ(live_dialog_count(), 0);
    EXPECT_FALSE(IsWindow(box));
}

// "Pattern Copy" driven by messages: one pattern over a range, the dialog
// open after each copy; a reversed range copies nothing; a pattern beyond
// 31 is refused with the range message; "Close" ends it.
TEST(PatternCopyDialog, CopiesOverARangeAndStaysOpen) {
    NoMessageBoxes boxes;
    TestView owner;
    ASSERT_TRUE(owner.Create({50, 50, 250, 150}));
    CStepSeq2 seq;
    seq.SetStepCount(5);  // pattern 1
    auto made = std::make_unique<dlg_pattern_copy>(owner.GetSafeHwnd());
    dlg_pattern_copy* d = made.get();
    // The source is set before the dialog is opened, so the fields can show its pattern: the
    // current one, 1, as the source and the next one, 2, as both ends of the range.
    d->SetSource(&seq);
    ASSERT_TRUE(modeless_dialogs::Open(std::move(made)));
    EXPECT_EQ(d->GetItemText(dlg_pattern_copy::kSourceEdit), "1");
    EXPECT_EQ(d->GetItemText(dlg_pattern_copy::kFirstEdit), "2");
    EXPECT_EQ(d->GetItemText(dlg_pattern_copy::kLastEdit), "2");

    d->SetItemText(dlg_pattern_copy::kFirstEdit, "4");
    d->SetItemText(dlg_pattern_copy::kLastEdit, "6");
    d->SendCommand(dlg_pattern_copy::kCopyButton);
    // Both ends of the range are included, and the numbers are used as typed, since patterns count
    // from 0. Pattern 7 just beyond keeps its 16 steps.
    for (int32_t p : {4, 5, 6}) EXPECT_EQ(seq.step_count(p), 5) << p;
    EXPECT_EQ(seq.step_count(7), 16);
    EXPECT_TRUE(d->IsWindow()) << "the dialog stays open";

    // A reversed range is not swapped here, unlike in the patch-copy dialog, where 8..1 means
    // 1..8.
    d->SetItemText(dlg_pattern_copy::kFirstEdit, "9");
    d->SetItemText(dlg_pattern_copy::kLastEdit, "8");
    d->SendCommand(dlg_pattern_copy::kCopyButton);
    EXPECT_EQ(seq.step_count(8), 16);
    EXPECT_EQ(seq.step_count(9), 16);

    d->SetItemText(dlg_pattern_copy::kLastEdit, "32");
    d->SendCommand(dlg_pattern_copy::kCopyButton);
    // One message in the list also shows that the reversed range before it was passed over
    // silently.
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Enter a whole number from 0 to 31."});
    EXPECT_TRUE(d->IsWindow());

    d->SendCommand(dlg_pattern_copy::kCloseButton);
    EXPECT_EQ(modeless_dialogs::OpenCount(), 0);
}

}  // namespace dialogs_window_test
