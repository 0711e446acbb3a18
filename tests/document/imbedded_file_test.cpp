/*
 * Checks how an imbedded_file is read from an archive and written to disk. Records are built in
 * memory and read back through a real CArchive, so sound and damaged input take the same path. The
 * extraction tests write into temporary folders and judge extract_to by its returned text, the
 * full path on success and "" on refusal or failure, and by what is on disk afterwards. Where
 * writing must go wrong, a FailingFileSeam is set up just before the call.
 */
#include "document/imbedded_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>

#include "common/paths.h"
#include "tools/writers/archive_builder.h"
#include "tests/support/failing_file_seam.h"
#include "tests/support/temp_folder.h"

namespace imbedded_file_test {

namespace fs = std::filesystem;

namespace {
// The record is the class name, the file name, a signed 32-bit length and then the content; {1, 2,
// 3} gives length 3 and three raw bytes.
std::vector<uint8_t> stored_file(const std::string& name, const std::vector<uint8_t>& bytes) {
    ArchiveBuilder b;
    b.object("imbedded_file");
    b.text(name).i32(static_cast<int32_t>(bytes.size())).raw(bytes);
    return b.bytes();
}

// An archive error becomes a null result with its reason in *cause. On success cause is left
// untouched, so callers preset it to 0. Other exceptions pass through and fail the test.
std::unique_ptr<imbedded_file> read_file(const std::vector<uint8_t>& bytes, int* cause = nullptr) {
    MemorySource src(bytes.data(), bytes.size());
    CArchive ar(src);
    try {
        return std::unique_ptr<imbedded_file>(ar.ReadObjectOf<imbedded_file>());
    } catch (const CArchiveException& e) {
        if (cause) *cause = e.cause();
        return nullptr;
    }
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

imbedded_file make(const std::string& name, const std::string& content) {
    imbedded_file f;
    f.assign(name, std::vector<uint8_t>(content.begin(), content.end()));
    return f;
}

// A year ahead is later than the time of any file the tests write, so the time rule asks for
// writing.
const imbedded_file::file_time kFuture = imbedded_file::file_time::clock::now() + std::chrono::hours(24 * 365);
}  // namespace

TEST(ImbeddedFile, Reads) {
    // The archive bytes are a temporary that is gone after this statement, so the object must hold
    // the content itself for the checks below.
    auto f = read_file(stored_file("sub\\x.dll", {1, 2, 3}));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->name(), "sub\\x.dll");
    EXPECT_EQ(f->size(), 3);
    EXPECT_EQ(f->bytes(), (std::vector<uint8_t>{1, 2, 3}));
    auto empty = read_file(stored_file("e.bin", {}));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->bytes().empty());
}

TEST(ImbeddedFile, BadSizesAreArchiveErrors) {
    // present is the number of content bytes really in the archive: a size of 100 with 10 bytes
    // there runs into the end, while a negative size is refused as such.
    struct Case { int32_t size; size_t present; int cause; } cases[] = {
        {-1, 0, CArchiveException::generic},
        {100, 10, CArchiveException::endOfFile},  // cut short
        {0x7FFFFFFF, 4, CArchiveException::endOfFile},
    };
    for (const auto& c : cases) {
        ArchiveBuilder b;
        b.object("imbedded_file");
        b.text("n").i32(c.size).raw(std::vector<uint8_t>(c.present, 0xAB));
        int cause = 0;
        EXPECT_FALSE(read_file(b.bytes(), &cause));
        EXPECT_EQ(cause, c.cause) << c.size;
    }
    const auto whole = stored_file("name.wav", {1, 2, 3, 4});
    // Cuts the record at each length from 0 to one byte short, so the break falls in the class
    // name, the file name, the length and the content in turn.
    for (size_t len = 0; len < whole.size(); ++len) {
        int cause = 0;
        EXPECT_FALSE(read_file(std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(len)), &cause));
        EXPECT_EQ(cause, CArchiveException::endOfFile) << len;
    }
}

TEST(ImbeddedFile, ExtractFollowsTheTimeRule) {
    TempFolder dir;
    const imbedded_file f = make("sub\\x.dll", "new");
    // Only the last part of the stored name counts: sub\x.dll becomes x.dll directly in the
    // folder.
    const std::string path = f.extract_to(dir.slash(), kFuture);
    EXPECT_EQ(path, dir.slash() + "x.dll");
    EXPECT_EQ(slurp(path), "new");
    EXPECT_FALSE(fs::exists(dir.path() / "sub"));

    // Equal time leaves the file alone; a later time rewrites it.
    const auto t = fs::last_write_time(path);
    // Other content for the same target, so reading the file back shows whether it was rewritten.
    const imbedded_file g = make("x.dll", "newer");
    EXPECT_EQ(g.extract_to(dir.slash(), t), path);
    EXPECT_EQ(slurp(path), "new");
    EXPECT_EQ(g.extract_to(dir.slash(), t + std::chrono::seconds(10)), path);
    EXPECT_EQ(slurp(path), "newer");

    // Size 0 writes an empty file.
    const imbedded_file e = make("empty.bin", "");
    const std::string ep = e.extract_to(dir.slash(), kFuture);
    ASSERT_FALSE(ep.empty());
    EXPECT_TRUE(fs::exists(ep));
    EXPECT_EQ(fs::file_size(ep), 0u);
    // No temporary file is left behind.
    for (const auto& entry : fs::directory_iterator(dir.path())) EXPECT_NE(entry.path().extension(), ".part");
}

// A newer library that cannot be written whole leaves the one extracted
// before as it was.
TEST(ImbeddedFile, AFailedExtractionKeepsTheOldLibrary) {
    TempFolder dir;
    const std::string path = make("x.dll", "old library").extract_to(dir.slash(), kFuture);
    ASSERT_FALSE(path.empty());
    // An hour past the file's own time makes a rewrite due; with an equal time the call would
    // return the path without reaching the fault.
    const auto later = fs::last_write_time(path) + std::chrono::hours(1);
    using Fault = FailingFileSeam::Fault;
    for (Fault fault : {Fault::disk_full, Fault::read_only_folder, Fault::close_fails, Fault::replace_fails}) {
        FailingFileSeam seam(fault, 3);
        EXPECT_EQ(make("x.dll", "the newer library").extract_to(dir.slash(), later), "") << static_cast<int>(fault);
        EXPECT_EQ(slurp(path), "old library");
        // The temporary file is the target's path plus .part; a failed write must remove it too.
        EXPECT_FALSE(fs::exists(path + ".part"));
    }
}

// A newer library that cannot replace the file there, because another
// instance loaded it: the file holding these bytes counts as written, even
// while a second writer on a busy machine holds it alone for a while; a
// file with other bytes does not.
TEST(ImbeddedFile, AHeldFileWithTheBytesCountsAsWritten) {
    TempFolder dir;
    const std::string path = make("x.dll", "the library").extract_to(dir.slash(), kFuture);
    ASSERT_FALSE(path.empty());
    const auto later = fs::last_write_time(path) + std::chrono::hours(1);
    using Fault = FailingFileSeam::Fault;
    // busy_reads is how many reads of the held file are refused first; written tells whether
    // extract_to must return the path.
    struct Case {
        const char* name;
        const char* bytes;
        int busy_reads;
        bool written;
    } cases[] = {
        {"the same bytes", "the library", 0, true},
        {"the same bytes, read refused twice", "the library", 2, true},
        {"the same bytes, read refused for half a second", "the library", 50, true},
        {"other bytes", "another library", 0, false},
    };
    for (const Case& c : cases) {
        FailingFileSeam seam(Fault::target_held);
        seam.held = host_path(path);
        seam.busy_reads = c.busy_reads;
        EXPECT_EQ(make("x.dll", c.bytes).extract_to(dir.slash(), later), c.written ? path : "") << c.name;
        EXPECT_EQ(slurp(path), "the library") << c.name;
        // The seam counts busy_reads down, so zero shows that the refused reads were really
        // retried.
        EXPECT_EQ(seam.busy_reads, 0) << c.name;
    }
}

TEST(ImbeddedFile, EscapingNamesAreRefused) {
    TempFolder outer;
    const fs::path inner = outer.path() / "inner";
    fs::create_directory(inner);
    std::string folder = inner.string();
    folder += fs::path::preferred_separator;
    // The groups are names with no last part, dots that mean a folder, a drive prefix, and Windows
    // device names, which stay reserved in any case and with an extension or trailing space.
    const char* names[] = {"", "sub\\", "sub/", ".", "..", "a\\..", "..\\..", "c:evil.dll", "C:\\x\\",
                           "CON", "nul.txt", "Com1", "lpt9.dll", "aux ", "x\\PRN.dll"};
    for (const char* n : names) {
        const imbedded_file f = make(n, "payload");
        EXPECT_EQ(f.extract_to(folder, kFuture), "") << n;
    }
    // Nothing appeared anywhere.
    EXPECT_TRUE(fs::is_empty(inner));
    // The outer folder holds inner alone; a second entry would be a file that climbed out through
    // "..".
    size_t count = 0;
    for (const auto& e : fs::directory_iterator(outer.path())) {
        (void)e;
        ++count;
    }
    EXPECT_EQ(count, 1u);
    // Names that only look odd are fine.
    EXPECT_NE(make("..\\ok.dll", "x").extract_to(folder, kFuture), "");
    EXPECT_NE(make("console.dll", "x").extract_to(folder, kFuture), "");
}

TEST(ImbeddedFile, UnwritableFolderGivesEmptyText) {
    const imbedded_file f = make("x.bin", "data");
    // A missing folder is reported by the empty result, not by an exception.
    EXPECT_EQ(f.extract_to("/surely/not/a/folder/", kFuture), "");
}

}  // namespace imbedded_file_test
