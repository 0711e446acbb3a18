// The RIFF walker: what it stores for the chunks it is asked for, read the
// same from a memory image and a disk file, and damaged files that must end
// cleanly.
#include "modules/files/riff_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "common/cfile.h"
#include "tests/support/riff_writer.h"
#include "tests/support/temp_folder.h"

namespace riff_file_test {

namespace {

Bytes fill(size_t n, uint8_t first = 1) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(first + i);
    return b;
}

// What the walk stored for one wanted chunk.
struct Got {
    void* data = nullptr;
    int32_t count = -1;
    int32_t offset = -1;
    ~Got() { std::free(data); }
    Bytes bytes(size_t n) const {
        const auto* p = static_cast<const uint8_t*>(data);
        return p ? Bytes(p, p + n) : Bytes();
    }
};

struct Wanted {
    const char* parent;
    const char* id;
    int32_t record;
};

// Walks the bytes from a memory file (opened at `at`) or a disk file.
struct Walk {
    Walk(const Bytes& file, const std::vector<Wanted>& wanted, bool disk, size_t at = 0) : got(wanted.size()) {
        for (size_t i = 0; i < wanted.size(); ++i)
            riff.add_match(riff_match("w", wanted[i].parent, wanted[i].id, &got[i].data, &got[i].count,
                                      wanted[i].record, &got[i].offset));
        if (disk) {
            path = folder.file("walk.riff");
            std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                        static_cast<std::streamsize>(file.size()));
            auto f = std::make_unique<CFile>();
            f->Open(path, CFile::modeRead);
            source = std::move(f);
        } else {
            source = std::make_unique<CMemFile>(file.data(), file.size());
            source->Seek(static_cast<int64_t>(at), CFile::begin);
        }
        opened = riff.riff_open_cfile(*source, &form);
        if (opened == 0) result = riff.riff_read_chunks();
    }
    TempFolder folder;
    std::string path;
    std::unique_ptr<CFile> source;
    std::vector<Got> got;
    CRiffFile riff;
    int32_t form = -1;
    int opened = -1;
    int result = -1;
};

TEST(RiffFile, CodesAreLittleEndianWordsOfTheirText) {
    EXPECT_EQ(riff_code("RIFF"), 0x46464952u);
    EXPECT_EQ(riff_code("fmt "), riff_code("fmt"));
}

TEST(RiffFile, EdgeTableReadsTheSameFromMemoryAndDisk) {
    const Bytes odd = fill(5);
    const Bytes file = riff_form("sfbk", {
        riff_chunk("smpl", fill(4)),  // in the form, not in "sdta": never matched
        riff_list("sdta", {riff_chunk("smpl", fill(8, 40))}),
        riff_list("pdta", {riff_chunk("odd ", odd), riff_list("INFO", {}), riff_chunk("phdr", fill(90, 7))}),
    });
    const std::vector<Wanted> wanted = {
        {"sdta", "smpl", 2},  // listed twice: the later entry is filled
        {"sdta", "smpl", 4},
        {"pdta", "odd ", 1},
        {"pdta", "phdr", 38},  // 90 bytes: two whole records
    };
    struct Case {
        const char* what;
        int entry;
        int32_t count;
        int32_t offset;
        Bytes data;
    } cases[] = {
        {"earlier entry of a chunk listed twice", 0, -1, -1, {}},
        {"later entry of a chunk listed twice", 1, 2, 44, fill(8, 40)},
        {"odd chunk", 2, 5, 72, odd},
        {"after the pad byte and an empty LIST", 3, 2, 98, fill(90, 7)},
    };
    for (bool disk : {false, true}) {
        Walk w(file, wanted, disk);
        ASSERT_EQ(w.opened, 0);
        EXPECT_EQ(static_cast<uint32_t>(w.form), riff_code("sfbk"));
        EXPECT_EQ(w.result, CRiffFile::RIFF_COMPLETE);
        for (const Case& c : cases) {
            const Got& g = w.got[static_cast<size_t>(c.entry)];
            EXPECT_EQ(g.count, c.count) << c.what << (disk ? " (disk)" : " (memory)");
            EXPECT_EQ(g.offset, c.offset) << c.what;
            EXPECT_EQ(g.bytes(c.data.size()), c.data) << c.what;
        }
    }
}

TEST(RiffFile, OpenRefusesWhatIsNoRiffFile) {
    Walk none(riff_chunk("LIST", fill(8)), {{"x", "y", 1}}, false);
    EXPECT_EQ(none.opened, 1);
    EXPECT_EQ(none.form, 0);
    Walk short_file(Bytes{'R', 'I', 'F'}, {{"x", "y", 1}}, false);
    EXPECT_EQ(short_file.opened, 1);
    CFile closed;
    CRiffFile r;
    int32_t form = 7;
    EXPECT_EQ(r.riff_open_cfile(closed, &form), 1);
    EXPECT_EQ(form, 0);
    EXPECT_FALSE(r.add_match(riff_match("zero", "WAVE", "data", nullptr, nullptr, 0, nullptr)))
        << "a record size of 0 is refused";
}

TEST(RiffFile, HostileFilesEndCleanly) {
    // 31 nested LISTs: the stack holds 29 of them; the deepest are skipped
    // and the walk goes on after them.
    Bytes deep = riff_chunk("data", fill(3));
    for (int i = 0; i < 31; ++i) deep = riff_list("deep", {deep});
    {
        Walk w(riff_form("TEST", {deep, riff_chunk("data", fill(6))}), {{"deep", "data", 1}, {"TEST", "data", 1}},
               false);
        EXPECT_EQ(w.result, CRiffFile::RIFF_COMPLETE);
        EXPECT_EQ(w.got[0].count, -1) << "too deep to be entered";
        EXPECT_EQ(w.got[1].count, 6) << "the chunk after the nesting";
    }
    // A chunk declaring 0xFFFFFFF0 bytes in a file of 100: cut to the file.
    {
        Bytes file = riff_form("TEST", {riff_chunk_sized("data", 0xFFFFFFF0u, fill(80), false)});
        file.resize(100, 0);
        const size_t held = 100 - 20;
        for (bool disk : {false, true}) {
            Walk w(file, {{"TEST", "data", 2}}, disk);
            EXPECT_EQ(w.result, CRiffFile::RIFF_TRUNCATED);
            EXPECT_EQ(w.got[0].count, static_cast<int32_t>(held / 2));
            EXPECT_EQ(w.got[0].bytes(held).size(), held);
        }
    }
    // Truncated inside a chunk header: what came before stays stored.
    {
        Bytes file = riff_form("TEST", {riff_chunk("aaaa", fill(4)), riff_chunk("bbbb", fill(4))});
        file.resize(file.size() - 9);  // into the second chunk's header
        Walk w(file, {{"TEST", "aaaa", 1}, {"TEST", "bbbb", 1}}, false);
        EXPECT_EQ(w.result, CRiffFile::RIFF_TRUNCATED);
        EXPECT_EQ(w.got[0].count, 4);
        EXPECT_EQ(w.got[1].count, -1);
    }
    // A memory file opened at position 10: its image starts there.
    {
        Bytes file(10, 0xEE);
        const Bytes riff = riff_form("TEST", {riff_chunk("aaaa", fill(6))});
        file.insert(file.end(), riff.begin(), riff.end());
        Walk w(file, {{"TEST", "aaaa", 1}}, false, 10);
        ASSERT_EQ(w.opened, 0);
        EXPECT_EQ(w.result, CRiffFile::RIFF_COMPLETE);
        EXPECT_EQ(w.got[0].count, 6);
        EXPECT_EQ(w.got[0].offset, 20) << "from the image's start";
        EXPECT_EQ(w.got[0].bytes(6), fill(6));
    }
    // A LIST too small for its type, and a RIFF size beyond the file.
    {
        Bytes file = riff_form("TEST", {riff_chunk("LIST", fill(2))});
        Walk w(file, {{"TEST", "LIST", 1}}, false);
        EXPECT_EQ(w.result, CRiffFile::RIFF_TRUNCATED);
        Bytes longer = riff_form("TEST", {riff_chunk("aaaa", fill(4))});
        longer[4] = 0xFF;
        Walk v(longer, {{"TEST", "aaaa", 1}}, true);
        EXPECT_EQ(v.result, CRiffFile::RIFF_TRUNCATED);
        EXPECT_EQ(v.got[0].count, 4);
    }
}

}  // namespace

}  // namespace riff_file_test
