#include "document/file_watcher.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/temp_folder.h"

namespace file_watcher_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Short passes so that a test sees many of them.
const FileWatcher::Timing kFast{20ms, 2ms, 0ms};

// Waits (bounded) until the condition holds.
template <class Condition>
bool eventually(Condition condition) {
    for (int i = 0; i < 2000; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(5ms);
    }
    return condition();
}

struct Watched {
    Watched() : watcher([this] { ++changes; }, kFast) {}
    // Lets every folder be scanned at least `rounds` more times.
    void let_pass(uint64_t passes) {
        const uint64_t until = watcher.PassCount() + passes;
        ASSERT_TRUE(eventually([&] { return watcher.PassCount() >= until; }));
    }
    void touch(const fs::path& file, std::chrono::hours shift) {
        fs::last_write_time(file, fs::last_write_time(file) + shift);
    }

    std::atomic<int> changes{0};
    FileWatcher watcher;
};

void make(const fs::path& file) { std::ofstream(file) << "x"; }

std::string folder_of(const fs::path& p) { return p.string() + static_cast<char>(fs::path::preferred_separator); }

}  // namespace

TEST(FileWatcher, ALibraryChangeIsReportedOnce) {
    TempFolder dir;
    make(dir.path() / "a.dll");
    make(dir.path() / "b.txt");
    Watched w;
    w.watcher.Start(dir.slash());
    w.let_pass(3);
    EXPECT_EQ(w.changes, 0) << "the first pass only records";

    w.touch(dir.path() / "a.dll", 1h);
    ASSERT_TRUE(eventually([&] { return w.changes == 1; }));
    w.let_pass(3);
    EXPECT_EQ(w.changes, 1);
}

TEST(FileWatcher, OnlyLibraryNamesCount) {
    TempFolder dir;
    fs::create_directory(dir.path() / "sub");
    make(dir.path() / "a.dll");
    make(dir.path() / "sub" / "deep.kvp");
    make(dir.path() / "upper.DLL");
    make(dir.path() / "notes.txt");
    Watched w;
    w.watcher.Start(dir.slash());
    w.let_pass(2);
    make(dir.path() / "new.wav");
    w.touch(dir.path() / "upper.DLL", 1h);  // the ending is compared as written
    w.touch(dir.path() / "notes.txt", 1h);
    w.let_pass(3);
    EXPECT_EQ(w.changes, 0);

    w.touch(dir.path() / "sub" / "deep.kvp", 1h);
    ASSERT_TRUE(eventually([&] { return w.changes == 1; })) << "sub-folders are scanned too";
}

// Each folder keeps its own previous sum: unchanged folders with different
// contents never report, and a change in either one is seen.
TEST(FileWatcher, FoldersAreComparedWithThemselves) {
    TempFolder dir;
    const fs::path a = dir.path() / "a", b = dir.path() / "b", empty = dir.path() / "empty";
    for (const auto& p : {a, b, empty}) fs::create_directory(p);
    make(a / "one.dll");
    make(b / "two.dll");
    make(b / "three.kvp");
    Watched w;
    w.watcher.Start(folder_of(a));
    w.watcher.Start(folder_of(b));  // the same thread takes it in turn
    w.watcher.Start(folder_of(empty));
    w.let_pass(9);
    EXPECT_EQ(w.changes, 0);

    w.touch(b / "two.dll", 2h);
    ASSERT_TRUE(eventually([&] { return w.changes == 1; }));
    make(empty / "first.dll");  // a folder without libraries gets its first one
    ASSERT_TRUE(eventually([&] { return w.changes == 2; }));
    w.let_pass(6);
    EXPECT_EQ(w.changes, 2);
}

TEST(FileWatcher, StopEndsTheThread) {
    TempFolder dir;
    make(dir.path() / "a.dll");
    std::atomic<int> changes{0};
    {
        // A long period: Stop must not wait for it.
        FileWatcher watcher([&] { ++changes; }, FileWatcher::Timing{std::chrono::hours(1), 10ms, 1ms});
        EXPECT_FALSE(watcher.IsRunning());
        watcher.Start(dir.slash());
        ASSERT_TRUE(eventually([&] { return watcher.PassCount() == 1; }));
        EXPECT_TRUE(watcher.IsRunning());
        EXPECT_FALSE(watcher.Stop());
        EXPECT_FALSE(watcher.IsRunning());
        EXPECT_FALSE(watcher.Stop()) << "twice is harmless";

        watcher.Start(dir.slash());  // starts again
        ASSERT_TRUE(eventually([&] { return watcher.IsRunning(); }));
    }  // the destructor stops it
    EXPECT_EQ(changes, 0);

    FileWatcher never;
    EXPECT_FALSE(never.Stop());
}

}  // namespace file_watcher_test
