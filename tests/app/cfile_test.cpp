#include "common/cfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/temp_folder.h"

namespace cfile_test {

namespace {
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
}  // namespace

TEST(CFile, OpenModes) {
    TempFolder dir;
    const std::string path = dir.file("a.bin");
    CFile f;
    EXPECT_FALSE(f.Open(path, CFile::modeRead)) << "no file yet";
    EXPECT_FALSE(f.Open(path, CFile::modeWrite)) << "writing without create needs a file";
    ASSERT_TRUE(f.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary));
    EXPECT_EQ(f.Write("hello world", 11), 11u);
    EXPECT_EQ(f.GetLength(), 11u);
    f.Close();
    EXPECT_FALSE(f.IsOpen());
    EXPECT_EQ(slurp(path), "hello world");

    ASSERT_TRUE(f.Open(path, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite));
    char buf[5] = {};
    EXPECT_EQ(f.Read(buf, 5), 5u);
    EXPECT_EQ(std::string(buf, 5), "hello");
    EXPECT_TRUE(f.Seek(-5, CFile::end));
    EXPECT_EQ(f.Write("WORLD", 5), 5u);
    EXPECT_EQ(f.GetPosition(), 11u);
    f.Close();
    EXPECT_EQ(slurp(path), "hello WORLD");

    ASSERT_TRUE(f.Open(path, CFile::modeWrite));
    EXPECT_EQ(f.Write("J", 1), 1u);
    f.Close();
    EXPECT_EQ(slurp(path), "Jello WORLD") << "plain write mode keeps the rest";

    ASSERT_TRUE(f.Open(path, CFile::modeCreate | CFile::modeWrite));
    f.Close();
    EXPECT_EQ(slurp(path), "") << "create truncates";
    EXPECT_EQ(f.GetFilePath(), path);
}

// A file opened with shareDenyWrite is held: no second such opener gets
// it until it is closed. A kept file that is not there yet is made.
TEST(CFile, HeldFilesAndTheirLength) {
    TempFolder dir;
    const std::string path = dir.file("take.part");
    const uint32_t held = CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite | CFile::shareDenyWrite;
    CFile first, second;
    ASSERT_TRUE(first.Open(path, held));
    EXPECT_EQ(first.Write("0123456789", 10), 10u);
    EXPECT_FALSE(second.Open(path, held));
    EXPECT_TRUE(first.SetLength(4));
    EXPECT_EQ(first.GetLength(), 4u);
    EXPECT_EQ(first.GetPosition(), 4u) << "back to the new end";
    EXPECT_TRUE(first.SetLength(6));
    EXPECT_EQ(first.GetPosition(), 4u);
    first.Close();
    ASSERT_TRUE(second.Open(path, held));
    EXPECT_EQ(second.GetLength(), 6u) << "kept";
    second.Close();
    EXPECT_EQ(slurp(path), std::string("0123\0\0", 6));
}

TEST(CFile, BackslashFoldersOpenEverywhere) {
    TempFolder dir;
    std::filesystem::create_directory(dir.path() / "sub");
    std::ofstream(dir.path() / "sub" / "x.txt") << "inside";
    std::string path = dir.path().string() + "\\sub\\x.txt";
    CFile f;
    ASSERT_TRUE(f.Open(path, CFile::modeRead));
    char buf[6];
    EXPECT_EQ(f.Read(buf, 6), 6u);
    EXPECT_EQ(std::string(buf, 6), "inside");
}

TEST(CMemFile, ReadsInPlace) {
    const uint8_t bytes[] = {1, 2, 3, 4, 5};
    CMemFile m(bytes, sizeof bytes, "x.wav");
    EXPECT_TRUE(m.IsOpen());
    EXPECT_EQ(m.GetLength(), 5u);
    EXPECT_EQ(m.GetFilePath(), "x.wav");
    uint8_t out[8] = {};
    EXPECT_EQ(m.Read(out, 2), 2u);
    EXPECT_EQ(out[1], 2);
    EXPECT_EQ(m.Read(out, 8), 3u) << "what is left";
    EXPECT_EQ(m.Read(out, 8), 0u);
    struct Seek {
        int64_t offset;
        CFile::SeekPosition from;
        bool ok;
        uint64_t position;
    } seeks[] = {
        {0, CFile::begin, true, 0},   {5, CFile::begin, true, 5},   {6, CFile::begin, false, 5},
        {-1, CFile::begin, false, 5}, {-2, CFile::end, true, 3},    {1, CFile::current, true, 4},
        {-5, CFile::current, false, 4}, {INT64_MIN, CFile::end, false, 4}, {INT64_MAX, CFile::current, false, 4},
    };
    for (const Seek& s : seeks) {
        EXPECT_EQ(m.Seek(s.offset, s.from), s.ok) << s.offset;
        EXPECT_EQ(m.GetPosition(), s.position) << s.offset;
    }
    EXPECT_EQ(m.Write(out, 1), 0u);
    CMemFile empty(nullptr, 10);
    EXPECT_EQ(empty.GetLength(), 0u);
    EXPECT_EQ(empty.Read(out, 1), 0u);
}

}  // namespace cfile_test
