#include "common/replacing_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/paths.h"
#include "tests/support/failing_file_seam.h"
#include "tests/support/temp_folder.h"

namespace replacing_file_test {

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

// Takes of one file written at once each have a ".part" of their own. The
// first committed takes the file's place; one committed after the file was
// replaced since it started is kept beside it.
TEST(ReplacingFile, TakesAtOnceEachWriteAPartOfTheirOwn) {
    TempFolder dir;
    const std::string target = dir.file("take.wav");
    ReplacingFile a, b;
    ASSERT_TRUE(a.OpenTake(target, nullptr, nullptr));
    ASSERT_TRUE(b.OpenTake(target, nullptr, nullptr));
    EXPECT_EQ(a.part_path(), part_file_name(target));
    EXPECT_EQ(b.part_path(), target + ".2.part");
    const std::string first(5000, 'a'), second(7000, 'b');
    for (size_t i = 0; i < 7000; i += 1000) {
        if (i < 5000) a.Write(first.data() + i, 1000);
        b.Write(second.data() + i, 1000);
    }
    ASSERT_TRUE(a.Commit());
    EXPECT_EQ(slurp(target), first);
    {
        ReplacingFile c;
        ASSERT_TRUE(c.OpenTake(target, nullptr, nullptr)) << "the first part is free again";
        EXPECT_EQ(c.part_path(), part_file_name(target));
    }
    EXPECT_FALSE(b.Commit());
    EXPECT_EQ(b.missed(), ReplacingFile::Missed::replaced);
    EXPECT_EQ(b.kept_take(), dir.file("take (recovered 1).wav"));
    EXPECT_EQ(slurp(b.kept_take()), second);
    EXPECT_EQ(slurp(target), first);
    EXPECT_FALSE(std::filesystem::exists(part_file_name(target)));
    EXPECT_FALSE(std::filesystem::exists(target + ".2.part"));

    // A take started after the last commit replaces the file.
    ReplacingFile d;
    ASSERT_TRUE(d.OpenTake(target, nullptr, nullptr));
    d.Write("third", 5);
    EXPECT_TRUE(d.Commit());
    EXPECT_EQ(slurp(target), "third");

    // Moving a file only where there is none.
    std::ofstream(dir.file("a"), std::ios::binary) << "a";
    EXPECT_FALSE(file_seam().MoveNew(host_path(dir.file("a")), host_path(target)));
    EXPECT_EQ(slurp(target), "third");
    EXPECT_TRUE(file_seam().MoveNew(host_path(dir.file("a")), host_path(dir.file("b"))));
    EXPECT_EQ(slurp(dir.file("b")), "a");
    EXPECT_FALSE(std::filesystem::exists(dir.file("a")));
}

// A take that meets a write or close failure keeps what reached the disk
// (finished as far as it reaches) beside the file; one that cannot be
// moved there stays in its ".part", which the next take keeps. The file
// stays as it was.
TEST(ReplacingFile, ATakeThatMissesTheFileKeepsWhatReachedTheDisk) {
    std::vector<std::string> finished;
    const ReplacingFile::FinishLeftover finish = [&](CFile& f) {
        std::string text(static_cast<size_t>(f.GetLength()), ' ');
        f.Read(text.data(), text.size());
        finished.push_back(text);
        f.Seek(0, CFile::end);
        f.Write("!", 1);
        return LeftoverTake::finished;
    };
    using M = ReplacingFile::Missed;
    const struct {
        Fault fault;
        uint64_t room;
        M missed;
        const char* kept;  // the recovered take's bytes; null: none
        const char* left;  // the ".part"'s bytes; null: none
    } cases[] = {
        {Fault::disk_full, 5, M::unwritten, "new t", nullptr},  // no room for the finisher's byte
        {Fault::disk_full, 0, M::unwritten, nullptr, nullptr},
        {Fault::close_fails, 0, M::unwritten, "new take!", nullptr},
        {Fault::replace_fails, 0, M::refused, nullptr, "new take"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.fault));
        TempFolder dir;
        const std::string target = dir.file("take.wav");
        std::ofstream(target, std::ios::binary) << "last take";
        finished.clear();
        {
            FailingFileSeam seam(c.fault, c.room);
            ReplacingFile take;
            ASSERT_TRUE(take.OpenTake(target, finish, nullptr));
            take.Write("new take", 8);
            EXPECT_FALSE(take.Commit());
            EXPECT_EQ(take.missed(), c.missed);
            EXPECT_EQ(take.kept_take(), c.kept ? dir.file("take (recovered 1).wav") : "");
            EXPECT_EQ(take.left_part(), c.left ? part_file_name(target) : "");
        }
        EXPECT_EQ(slurp(target), "last take");
        EXPECT_EQ(std::filesystem::exists(dir.file("take (recovered 1).wav")), c.kept != nullptr);
        if (c.kept) {
            EXPECT_EQ(slurp(dir.file("take (recovered 1).wav")), c.kept);
        }
        EXPECT_EQ(std::filesystem::exists(part_file_name(target)), c.left != nullptr);
        if (!c.left) continue;
        EXPECT_EQ(slurp(part_file_name(target)), c.left);
        std::vector<std::string> kept;
        ReplacingFile next;
        ASSERT_TRUE(next.OpenTake(target, finish, &kept));
        EXPECT_EQ(kept, std::vector<std::string>{dir.file("take (recovered 1).wav")});
        EXPECT_EQ(slurp(kept[0]), std::string(c.left) + "!");
    }
}

// A writer that knows its take is unfinished (a write failed on its way to
// the disk) has it kept as far as it reached the disk.
TEST(ReplacingFile, AnUnfinishedTakeIsKeptAsFarAsItReachedTheDisk) {
    TempFolder dir;
    const std::string target = dir.file("take.mid");
    const ReplacingFile::FinishLeftover finish = [](CFile& f) {
        return f.GetLength() > 4 ? LeftoverTake::finished : LeftoverTake::empty;
    };
    ReplacingFile take;
    ASSERT_TRUE(take.OpenTake(target, finish, nullptr));
    take.Write("head events", 11);
    take.KeepUnfinished();
    EXPECT_EQ(take.missed(), ReplacingFile::Missed::unwritten);
    EXPECT_EQ(slurp(take.kept_take()), "head events");
    EXPECT_FALSE(std::filesystem::exists(target));

    ReplacingFile header_only;
    ASSERT_TRUE(header_only.OpenTake(target, finish, nullptr));
    header_only.Write("head", 4);
    header_only.KeepUnfinished();
    EXPECT_EQ(header_only.kept_take(), "");
    EXPECT_EQ(header_only.left_part(), "");
    EXPECT_FALSE(std::filesystem::exists(part_file_name(target))) << "nothing recorded: it goes";
}

// Unshared writes of one file at once never share a ".part": a leftover
// ".part" (a write cut short) is not written into, and a write that cannot
// replace the file (held elsewhere) removes its own.
TEST(ReplacingFile, UnsharedWritesAtOnceEachWriteANewPart) {
    TempFolder dir;
    const std::string target = dir.file("library.kvp");
    std::ofstream(part_file_name(target), std::ios::binary) << "cut short";
    ReplacingFile a, b;
    ASSERT_TRUE(a.OpenReplacingUnshared(target));
    ASSERT_TRUE(b.OpenReplacingUnshared(target));
    EXPECT_EQ(a.part_path(), target + ".2.part");
    EXPECT_EQ(b.part_path(), target + ".3.part");
    const std::string first(5000, 'a'), second(7000, 'b');
    a.Write(first.data(), 2000);
    b.Write(second.data(), second.size());
    a.Write(first.data() + 2000, 3000);
    ASSERT_TRUE(b.Commit());
    ASSERT_TRUE(a.Commit());
    EXPECT_EQ(slurp(target), first);
    EXPECT_EQ(slurp(part_file_name(target)), "cut short");
    {
        FailingFileSeam seam(Fault::replace_fails);
        EXPECT_FALSE(write_unshared_replacing_file(target, second.data(), second.size()));
    }
    EXPECT_EQ(slurp(target), first);
    EXPECT_FALSE(std::filesystem::exists(target + ".2.part"));
    EXPECT_FALSE(std::filesystem::exists(target + ".3.part"));
}

// A whole take that cannot take the file's place is kept beside it; a
// plain replacing file that cannot is removed.
TEST(ReplacingFile, AWholeTakeThatCannotReplaceTheFileIsKept) {
    TempFolder dir;
    const std::string target = dir.file("take.wav");
    std::ofstream(target, std::ios::binary) << "last take";
    FailingFileSeam seam(Fault::target_held);
    seam.held = host_path(target);
    ReplacingFile take;
    ASSERT_TRUE(take.OpenTake(target, nullptr, nullptr));
    take.Write("new take", 8);
    EXPECT_FALSE(take.Commit());
    EXPECT_EQ(take.kept_take(), dir.file("take (recovered 1).wav"));
    EXPECT_EQ(slurp(take.kept_take()), "new take");
    EXPECT_EQ(slurp(target), "last take");
    EXPECT_FALSE(std::filesystem::exists(part_file_name(target)));

    ReplacingFile plain;
    ASSERT_TRUE(plain.OpenReplacing(target));
    plain.Write("program", 7);
    EXPECT_FALSE(plain.Commit());
    EXPECT_EQ(plain.kept_take(), "");
    EXPECT_FALSE(std::filesystem::exists(part_file_name(target)));
    EXPECT_FALSE(std::filesystem::exists(dir.file("take (recovered 2).wav")));
    EXPECT_EQ(slurp(target), "last take");
}

// A ".part" that no take holds is what a take cut short left: every one
// of the file, of any take number, is finished and kept beside the file
// under the first free name, never truncated (one that cannot be finished
// as it is); one with nothing recorded in it takes the new take, or goes;
// one another take holds is left alone.
TEST(ReplacingFile, LeftoversAreFinishedAndKept) {
    TempFolder dir;
    const std::string target = dir.file("take.wav");
    const auto part = [&](int n) { return take_part_name(target, n); };
    std::ofstream(target, std::ios::binary) << "last take";
    std::ofstream(dir.file("take (recovered 1).wav"), std::ios::binary) << "kept before";
    std::ofstream(part(1), std::ios::binary) << "cut short";
    std::ofstream(part(2), std::ios::binary) << "empty";
    std::ofstream(part(3), std::ios::binary) << "held";
    std::ofstream(part(6), std::ios::binary) << "raw";
    std::ofstream(part(9), std::ios::binary) << "late";
    CFile holder;  // the take of another process
    ASSERT_TRUE(holder.Open(part(3), CFile::modeReadWrite | CFile::shareDenyWrite));
    std::vector<std::string> finished;
    const ReplacingFile::FinishLeftover finish = [&](CFile& f) {
        char text[16] = {};
        f.Read(text, sizeof text - 1);
        finished.push_back(text);
        if (finished.back() == "empty") return LeftoverTake::empty;
        if (finished.back() == "raw") return LeftoverTake::as_is;
        f.Seek(0, CFile::end);
        f.Write(" (finished)", 11);
        return LeftoverTake::finished;
    };
    std::vector<std::string> kept;
    ReplacingFile take, next, third;
    ASSERT_TRUE(take.OpenTake(target, finish, &kept));
    EXPECT_EQ(take.part_path(), part(1)) << "a kept leftover frees its name";
    EXPECT_EQ(kept, (std::vector<std::string>{dir.file("take (recovered 2).wav"), dir.file("take (recovered 3).wav"),
                                              dir.file("take (recovered 4).wav")}));
    EXPECT_EQ(slurp(kept[0]), "cut short (finished)");
    EXPECT_EQ(slurp(kept[1]), "raw");
    EXPECT_EQ(slurp(kept[2]), "late (finished)");
    EXPECT_EQ(slurp(dir.file("take (recovered 1).wav")), "kept before");
    EXPECT_FALSE(std::filesystem::exists(part(2))) << "nothing recorded in it";
    ASSERT_TRUE(next.OpenTake(target, finish, &kept));
    EXPECT_EQ(next.part_path(), part(2));
    EXPECT_EQ(std::filesystem::file_size(part(2)), 0u);
    ASSERT_TRUE(third.OpenTake(target, finish, &kept));
    EXPECT_EQ(third.part_path(), part(4));
    EXPECT_EQ(finished, (std::vector<std::string>{"cut short", "empty", "raw", "late"}));
    EXPECT_EQ(slurp(part(3)), "held");
    EXPECT_EQ(kept.size(), 3u);
    EXPECT_EQ(slurp(target), "last take");

    // A leftover that cannot be moved stays where it is, whole.
    holder.Close();
    FailingFileSeam seam(Fault::replace_fails);
    ReplacingFile stuck;
    ASSERT_TRUE(stuck.OpenTake(target, finish, &kept));
    EXPECT_EQ(stuck.part_path(), part(5));
    EXPECT_EQ(slurp(part(3)), "held (finished)");
    EXPECT_EQ(kept.size(), 3u);
    EXPECT_FALSE(std::filesystem::exists(dir.file("take (recovered 5).wav")));
}

}  // namespace replacing_file_test
