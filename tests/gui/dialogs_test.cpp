// The dialogs' logic without windows: the patch-copy ranges, the integer
// fields, the folder picker's request and result, the about text.
#include <gtest/gtest.h>

#include "gui/dialogs/dialog_fields.h"
#include "gui/dialogs/dir_dialog.h"
#include "gui/dialogs/dlg_vst_about.h"
#include "gui/dialogs/patch_copy.h"
#include "platform/dialog.h"
#include "platform/dialog_thread.h"
#include "platform/file_dialog.h"

namespace dialogs_test {

using Ranges = std::vector<std::pair<int32_t, int32_t>>;

TEST(PatchCopy, TheCurrentProgramIsNeverOverwritten) {
    // The fields from and to count programs from 1, as the user types them, while current and the
    // wanted ranges count from 0 with both ends included. So 1..8 with current 3 becomes 0..7
    // without 3, which is {0, 2} and {4, 7}.
    struct Case {
        int32_t current, from, to;
        Ranges want;
    };
    const Case cases[] = {
        {3, 1, 8, {{0, 2}, {4, 7}}},  // around the current program
        {3, 8, 1, {{0, 2}, {4, 7}}},  // a reversed range
        {3, 4, 4, {}},                // exactly the current program
        {3, 5, 5, {{4, 4}}},          // the program after it
        {0, 1, 128, {{1, 127}}},      // from the current program on
        {127, 1, 128, {{0, 126}}},    // up to the current program
        {3, 4, 6, {{4, 5}}},          // starting at the current program
        {3, 1, 4, {{0, 2}}},          // ending at it
        {10, 1, 3, {{0, 2}}},         // below it
    };
    for (const Case& c : cases)
        EXPECT_EQ(plan_patch_copy(c.current, c.from, c.to), c.want) << c.current << ": " << c.from << ".." << c.to;
}

TEST(DialogFields, OnlyAWholeNumberIsAValue) {
    EXPECT_EQ(parse_int_field("5"), 5);
    EXPECT_EQ(parse_int_field("  128 "), 128);
    // A sign is accepted, so a parsed number may still be out of range; the limits are checked
    // apart from the parsing.
    EXPECT_EQ(parse_int_field("-3"), -3);
    EXPECT_EQ(parse_int_field(""), std::nullopt);
    EXPECT_EQ(parse_int_field("12a"), std::nullopt);
    EXPECT_EQ(parse_int_field("1.5"), std::nullopt);
    // The number does not fit in 32 bits and is refused as no value, neither wrapped nor cut to
    // the largest integer.
    EXPECT_EQ(parse_int_field("99999999999"), std::nullopt);
    EXPECT_EQ(int_field_range_message(1, 128), "Enter a whole number from 1 to 128.");
}

TEST(DirDialog, TheFolderIsThePathUpToItsLastBackslash) {
    // The last backslash stays in the result, so a file name can be appended without adding a
    // separator.
    EXPECT_EQ(DirDialog::FolderOf("C:\\Samples\\Drums\\*.*"), "C:\\Samples\\Drums\\");
    EXPECT_EQ(DirDialog::FolderOf("C:\\x"), "C:\\");
    EXPECT_EQ(DirDialog::FolderOf("\\\\server\\share\\name"), "\\\\server\\share\\");
    // No backslash: no folder (never an error).
    EXPECT_EQ(DirDialog::FolderOf("name.wav"), "");
    EXPECT_EQ(DirDialog::FolderOf(""), "");
}

TEST(DirDialog, AsksForAnyNameInASaveDialogAndGivesItsFolder) {
    struct Fake : FileDialog {
        bool Show(const FileDialogRequest& r, std::string& chosen) override {
            request = r;
            chosen = answer;
            return !answer.empty();
        }
        FileDialogRequest request;
        std::string answer;
    } fake;
    fake.answer = "D:\\Kits\\808\\*.*";
    DirDialog d(nullptr, "Choose the kit folder", "D:\\Kits", &fake);
    ASSERT_TRUE(d.DoModal());
    EXPECT_FALSE(fake.request.open);
    EXPECT_EQ(fake.request.file_name, "*.*");
    EXPECT_TRUE(fake.request.accept_any_name);
    EXPECT_EQ(fake.request.title, "Choose the kit folder");
    EXPECT_EQ(fake.request.initial_folder, "D:\\Kits");
    EXPECT_EQ(d.GetFolder(), "D:\\Kits\\808\\");
    // A name without a backslash still counts as success, but the folder comes out empty and
    // replaces the one from the call before. A caller therefore has to look at the folder as well
    // as at the result.
    fake.answer = "typed";
    ASSERT_TRUE(d.DoModal());
    EXPECT_EQ(d.GetFolder(), "");
    fake.answer = "";
    EXPECT_FALSE(DirDialog(nullptr, "t", "", &fake).DoModal());
}

TEST(AboutBox, LineBreaksBecomeThoseOfAMultiLineField) {
    // All three kinds of line break appear here. The "\r\n" pair has to be taken as one break, or
    // the field would show an extra empty line.
    EXPECT_EQ(about_field_text("Kelvortan\nby us\r\nv1\rend"), "Kelvortan\r\nby us\r\nv1\r\nend");
    EXPECT_EQ(about_field_text(""), "");
}

#if !defined(_WIN32)
TEST(Dialogs, NativelyNoDialogIsMadeAndNoThreadStarted) {
    CDialog d(147, nullptr);
    EXPECT_FALSE(d.Create());
    EXPECT_EQ(d.DoModal(), -1);
    DialogThread t;
    // The maker would return a dialog, yet Start has to report failure, so a caller off Windows
    // can tell that nothing is running.
    EXPECT_FALSE(t.Start([] { return std::make_unique<CDialog>(164, nullptr); }));
    EXPECT_FALSE(t.running());
    // Stopping a thread that never started must simply return.
    t.Stop();
}
#endif

}  // namespace dialogs_test
