/*
 * Checks splitting and joining of path strings with both slash styles, and file_exists on paths
 * that name no file.
 */
#include "common/paths.h"

#include <gtest/gtest.h>

namespace paths_test {

// Either slash ends the folder part, even when mixed as in "a/b\\c.dll". The extension comes back
// lowercase without its dot, while the name and the stripped path keep their case.
TEST(Paths, Pieces) {
    struct Case { const char* path; const char* name; const char* stripped; const char* ext; } cases[] = {
        {"C:\\Sounds\\Kick.WAV", "Kick.WAV", "C:\\Sounds\\Kick", "wav"},
        {"noext", "noext", "noext", ""},
        // The dot must be in the file-name part.
        {"C:\\a.b\\file", "file", "C:\\a.b\\file", ""},
        {"dir/sub.d/x.TXT", "x.TXT", "dir/sub.d/x", "txt"},
        {"a/b\\c.dll", "c.dll", "a/b\\c", "dll"},
        {"trail\\", "", "trail\\", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(path_file_name(c.path), c.name) << c.path;
        EXPECT_EQ(path_strip_extension(c.path), c.stripped) << c.path;
        EXPECT_EQ(path_extension(c.path), c.ext) << c.path;
    }
}

// Exactly one separator ends up at the joint, in the style of the first part.
TEST(Paths, Combine) {
    EXPECT_EQ(path_combine("C:\\a", "\\b"), "C:\\a\\b");
    EXPECT_EQ(path_combine("C:\\a\\", "b"), "C:\\a\\b");
    EXPECT_EQ(path_combine("/tmp/x", "y"), "/tmp/x/y");
    EXPECT_EQ(path_combine("/tmp/x/", "/y"), "/tmp/x/y");
}

TEST(Paths, FileExists) {
    EXPECT_FALSE(file_exists(""));
    EXPECT_FALSE(file_exists("surely/not/here.xyz"));
}

}  // namespace paths_test
