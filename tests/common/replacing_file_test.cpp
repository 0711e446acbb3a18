#include "common/replacing_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/support/failing_file_seam.h"
#include "tests/support/temp_folder.h"

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

using Fault = FailingFileSeam::Fault;

}  // namespace

TEST(ReplacingFile, ReplacesOnlyWithAWholeNewFile) {
    TempFolder dir;
    const std::string target = dir.file("bank.fxb");
    const std::string fresh(70000, 'n');
    {
        FailingFileSeam seam;
        ASSERT_TRUE(write_replacing_file(target, "old bytes", 9));
        EXPECT_EQ(seam.opened_for_writing, std::vector<std::string>{part_file_name(target)});
        ASSERT_TRUE(write_replacing_file(target, fresh.data(), fresh.size()));
    }
    EXPECT_EQ(slurp(target), fresh);
    EXPECT_FALSE(std::filesystem::exists(part_file_name(target)));

    // Each failure leaves the file as it was and no ".part" file.
    const struct {
        Fault fault;
        uint64_t room;
    } faults[] = {{Fault::read_only_folder, 0}, {Fault::disk_full, 0},      {Fault::disk_full, 4096},
                  {Fault::disk_full, 69999},    {Fault::close_fails, 0},    {Fault::replace_fails, 0}};
    for (const auto& f : faults) {
        FailingFileSeam seam(f.fault, f.room);
        const std::string other(70000, 'x');
        EXPECT_FALSE(write_replacing_file(target, other.data(), other.size())) << static_cast<int>(f.fault);
        EXPECT_EQ(slurp(target), fresh) << static_cast<int>(f.fault);
        EXPECT_FALSE(std::filesystem::exists(part_file_name(target))) << static_cast<int>(f.fault);
    }
    // A new file that cannot be written leaves nothing behind.
    FailingFileSeam full(Fault::disk_full, 10);
    EXPECT_FALSE(write_replacing_file(dir.file("new.bin"), fresh.data(), fresh.size()));
    EXPECT_FALSE(std::filesystem::exists(dir.file("new.bin")));
    EXPECT_FALSE(std::filesystem::exists(part_file_name(dir.file("new.bin"))));
}

TEST(ReplacingFile, PiecesAreCommittedOrAbandoned) {
    TempFolder dir;
    const std::string target = dir.file("take.wav");
    std::ofstream(target, std::ios::binary) << "previous take";
    {
        ReplacingFile f;
        ASSERT_TRUE(f.OpenReplacing(target));
        EXPECT_EQ(f.Write("new ", 4), 4u);
        EXPECT_TRUE(f.Seek(0, CFile::begin));
        EXPECT_EQ(f.Write("N", 1), 1u);
        EXPECT_EQ(slurp(target), "previous take") << "untouched while the new one is written";
        EXPECT_TRUE(f.Commit());
        EXPECT_TRUE(f.Commit()) << "nothing left to commit";
    }
    EXPECT_EQ(slurp(target), "New ");
    {
        ReplacingFile f;
        ASSERT_TRUE(f.OpenReplacing(target));
        f.Write("dropped", 7);
    }  // never committed
    EXPECT_EQ(slurp(target), "New ");
    EXPECT_FALSE(std::filesystem::exists(part_file_name(target)));
    {
        FailingFileSeam seam(Fault::disk_full, 3);
        ReplacingFile f;
        ASSERT_TRUE(f.OpenReplacing(target));
        EXPECT_EQ(f.Write("12345", 5), 3u);
        EXPECT_EQ(f.Write("6", 1), 0u);
        EXPECT_TRUE(f.Failed());
        EXPECT_FALSE(f.Commit());
    }
    EXPECT_EQ(slurp(target), "New ");
    EXPECT_FALSE(std::filesystem::exists(part_file_name(target)));
    FailingFileSeam seam(Fault::read_only_folder);
    ReplacingFile f;
    EXPECT_FALSE(f.OpenReplacing(target));
    EXPECT_FALSE(f.OpenReplacing(""));
}
