/*
 * Writes patch headers into memory, reads them back through the document and checks which fields
 * arrive. header_only builds the bytes for a chosen file version, read runs them through
 * ReadDocument and reports how many bytes are left, and FakeHost supplies patches and records what
 * the document asks of it. Load flag 0 keeps the whole header, while flag 1 leaves some fields at
 * their defaults. The load version is shared by the process, so several tests check that it is
 * back at the current one after a load, failed or not.
 */
#include "document/patch_document.h"

#include <gtest/gtest.h>

#include "document/archive/archive.h"
#include "document/archive/archive_exception.h"
#include "document/archive/byte_source.h"
#include "document/container.h"
#include "document/load_version.h"
#include "tests/document/test_modules.h"
#include "tools/writers/document_writer.h"
#include "tests/support/temp_folder.h"

#include <cstdint>
#include <cstdio>

namespace patch_document_test {

namespace {

// Answers the document's requests from its own members, so a test chooses success or failure by
// setting patch_found, library_found and patch beforehand.
class FakeHost : public PatchDocumentHost {
public:
    void ExtractModuleDlls(std::vector<std::unique_ptr<imbedded_file>>& files) override {
        for (auto& f : files) extracted.push_back(f->name());
        // The names are noted before the list is emptied, since clearing it destroys the files.
        files.clear();
    }
    bool FindEmbeddedPatch(const std::string&, std::vector<uint8_t>& bytes, std::string& error) override {
        if (!patch_found) {
            error = "missing";
            return false;
        }
        bytes = patch;
        return true;
    }
    bool ReadLibraryPatch(const std::string& path, std::vector<uint8_t>& bytes) override {
        // Noted before the refusal below, so a test can check the path of a failed request too.
        library_asked = path;
        if (!library_found) return false;
        bytes = patch;
        return true;
    }
    std::vector<std::string> extracted;
    std::vector<uint8_t> patch;
    bool patch_found = true;
    bool library_found = false;
    std::string library_asked;
};

std::vector<uint8_t> header_only(int32_t version, const DocumentHeader& h = {}) {
    ArchiveBuilder b;
    write_document_header(b, version, h);
    // A null reference takes the place of the root container, so the read can succeed without any
    // module.
    b.null_ref();
    return b.bytes();
}

struct ReadResult {
    bool ok = false;
    uint64_t left = 0;
};

// The root container is local and dies on return; what the caller can check afterwards is the
// header kept in doc and the number of unread bytes.
ReadResult read(CKelvortanDocBase& doc, const std::vector<uint8_t>& bytes, int32_t load_flag) {
    MemorySource source(bytes.data(), bytes.size());
    CArchive ar(source);
    std::unique_ptr<CContainer> root;
    ReadResult r;
    r.ok = doc.ReadDocument(ar, root, load_flag);
    r.left = source.remaining();
    return r;
}

}  // namespace

TEST(PatchDocument, HeaderFieldsFollowTheVersionGates) {
    // The flags tell which fields a file of that version stores; a field it lacks must keep its
    // default. Version 69, for example, has the id and the product but no vendor, so vendor_text
    // is empty, and its 8 programs replace the default 16. The embedded file is handed over from
    // above version 82, so 69 extracts none.
    struct Case {
        int32_t version;
        bool has_id, has_vendor, has_product, has_editor, has_programs, has_text_d;
    };
    const Case cases[] = {
        {9, false, false, false, false, false, false},      {50, false, false, false, false, false, false},
        {57, true, false, false, true, false, false},       {69, true, false, true, true, true, false},
        {94399, true, true, true, true, true, true},        {94400, true, true, true, true, true, true},
        {94959, true, true, true, true, true, true},        {94960, true, true, true, true, true, true},
        {94994, true, true, true, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        FakeHost host;
        CKelvortanDocVST doc(&host);
        DocumentHeader h;
        h.files = {{"lib.dll", {1, 2, 3}}};
        const ReadResult r = read(doc, header_only(c.version, h), 0);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.left, 0u) << "every written field was read";
        // After loading, the document counts as current, whatever version the file had.
        EXPECT_EQ(doc.file_version(), kCurrentFileVersion);
        EXPECT_EQ(get_load_version(), kCurrentFileVersion);
        EXPECT_EQ(doc.header_text(), "header");
        EXPECT_EQ(doc.flag_a(), c.version > 8);
        EXPECT_EQ(doc.id_text(), c.has_id ? "KvT1" : "");
        EXPECT_EQ(doc.vendor_text(), c.has_vendor ? "Vendor" : "");
        EXPECT_EQ(doc.product_text(), c.has_product ? "Product" : "");
        EXPECT_EQ(doc.text_d(), c.has_text_d ? "text d" : "");
        EXPECT_EQ(doc.editor_width(), c.has_editor ? 420 : 0);
        EXPECT_EQ(doc.program_count(), c.has_programs ? 8 : 16);
        EXPECT_EQ(doc.is_synth(), c.has_programs);
        EXPECT_EQ(doc.can_mono(), c.version <= 63);
        EXPECT_EQ(host.extracted.size(), c.version > 82 ? 1u : 0u);
        if (c.has_id) {
            // The first character goes into the highest byte: "KvT1" becomes 0x4B765431.
            EXPECT_EQ(doc.GetUniqueId(), ('K' << 24) | ('v' << 16) | ('T' << 8) | '1');
        }
    }
}

TEST(PatchDocument, ThePluginsOwnLoadKeepsTheFlagZeroFieldsAtTheirDefaults) {
    FakeHost host;
    CKelvortanDocVST doc(&host);
    // The writer is not told the load flag, so the archive still holds the header text that must
    // stay empty here.
    ASSERT_TRUE(read(doc, header_only(94994), 1).ok);
    EXPECT_EQ(doc.header_text(), "");
    EXPECT_EQ(doc.text_a(), "");
    EXPECT_FALSE(doc.flag_a());
    EXPECT_FALSE(doc.copy_hosted_libraries());
    EXPECT_EQ(doc.text_b(), "text b");
    EXPECT_TRUE(doc.flag_b());
}

TEST(PatchDocument, AnEmptySkinBlockReadsLikeNoSkinBlock) {
    FakeHost plain_host;
    CKelvortanDocVST plain(&plain_host);
    ASSERT_TRUE(read(plain, header_only(94994), 1).ok);
    // A count of zero or less means that no skin data follows. INT32_MIN is included because it
    // has no positive counterpart in 32 bits.
    for (const int32_t count : {0, -1, INT32_MIN}) {
        SCOPED_TRACE(count);
        DocumentHeader h;
        h.has_skin = 1;
        h.skin_count = count;
        FakeHost host;
        CKelvortanDocVST doc(&host);
        const ReadResult r = read(doc, header_only(94994, h), 1);
        ASSERT_TRUE(r.ok);
        // Nothing left over shows that the fields after the block were read from the right place.
        EXPECT_EQ(r.left, 0u);
        EXPECT_EQ(doc.product_text(), plain.product_text());
        EXPECT_EQ(doc.program_count(), plain.program_count());
        EXPECT_EQ(doc.editor_width(), plain.editor_width());
    }
}

TEST(PatchDocument, ANewerFileIsRefusedWithItsVersion) {
    // Has to exist before the load, as it collects the messages shown meanwhile.
    doc_test::MessageRecorder messages;
    FakeHost host;
    CKelvortanDocVST doc(&host);
    EXPECT_FALSE(read(doc, header_only(94995), 1).ok);
    ASSERT_EQ(messages.texts.size(), 1u);
    // The version is shown divided by 100, so 94995 reads 949.95.
    EXPECT_NE(messages.texts[0].find("(V949.95)"), std::string::npos) << messages.texts[0];
    EXPECT_EQ(messages.texts[0].rfind("Load Cancelled.  File created by a newer version of Kelvortan", 0), 0u);
    EXPECT_EQ(doc.file_version(), kCurrentFileVersion);
}

TEST(PatchDocument, CountsAndSizesAreClamped) {
    struct Case {
        int32_t programs, width, height;
        int32_t want_programs, want_width, want_height;
    };
    // Programs are held to 1 to 128 and both editor sizes to 0 to 8192: 0 programs become 1, a
    // width of -5 becomes 0 and one of 100000 becomes 8192. Values inside the limits, such as 128
    // programs, pass unchanged.
    const Case cases[] = {{0, -5, 100, 1, 0, 100}, {500, 100000, 1, 128, 8192, 1}, {128, 0, 0, 128, 0, 0}};
    for (const auto& c : cases) {
        FakeHost host;
        CKelvortanDocVST doc(&host);
        DocumentHeader h;
        h.program_count = c.programs;
        h.editor_width = c.width;
        h.editor_height = c.height;
        ASSERT_TRUE(read(doc, header_only(94994, h), 1).ok);
        EXPECT_EQ(doc.program_count(), c.want_programs);
        EXPECT_EQ(doc.editor_width(), c.want_width);
        EXPECT_EQ(doc.editor_height(), c.want_height);
    }
}

TEST(PatchDocument, LoadEmbeddedPatchReportsEveryFailureOnceAndKeepsNoRoot) {
    DocumentHeader skinned;
    skinned.has_skin = 1;
    skinned.skin_count = 1;
    std::vector<uint8_t> whole = header_only(94994);
    // Without its last five bytes the archive ends before the reader has what it needs.
    const std::vector<uint8_t> truncated(whole.begin(), whole.end() - 5);
    struct Case {
        const char* what;
        bool found;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"no patch at all", false, {}},
        {"truncated", true, truncated},
        {"skin block cut short", true, header_only(94994, skinned)},
        {"wrong root class", true,
         [] {
             ArchiveBuilder b;
             write_document_header(b, 94994, {});
             // The header is valid here, so the load gets as far as the root and fails on an
             // object that is no container.
             b.object("CLine2");
             return b.bytes();
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case, so the count of one message belongs to that case alone.
        doc_test::MessageRecorder messages;
        FakeHost host;
        host.patch_found = c.found;
        host.patch = c.bytes;
        CKelvortanDocVST doc(&host);
        EXPECT_FALSE(doc.LoadEmbeddedPatch("C:\\plugins\\Kv.dll"));
        EXPECT_EQ(doc.root(), nullptr);
        EXPECT_EQ(messages.texts.size(), 1u);
        EXPECT_EQ(get_load_version(), kCurrentFileVersion);
    }
}

TEST(PatchDocument, ALibraryNamedReaderReadsThatLibrarysPatch) {
    const std::vector<uint8_t> doc_bytes = header_only(94994);
    TempFolder folder;
    const std::string path = folder.file("Other.DLL");
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    // One byte is no patch, so a successful load can only come from the bytes the host supplies.
    // The capital letters in the extension must not keep the file from being taken for a library.
    std::fputc('x', f);
    std::fclose(f);
    FakeHost host;
    host.patch = doc_bytes;
    CKelvortanDocVST doc(&host);
    FileSource source(path);
    CArchive ar(source);
    std::unique_ptr<CContainer> root;
    EXPECT_FALSE(doc.ReadDocument(ar, root, 1)) << "library missing";
    EXPECT_EQ(host.library_asked, path) << "opened by its full path";
    host.library_found = true;
    // The second attempt has its own source and archive, so it does not depend on where the first
    // one stopped.
    FileSource again(path);
    CArchive ar2(again);
    EXPECT_TRUE(doc.ReadDocument(ar2, root, 1));
    // The caller passed load flag 1, which would leave this text empty; the library's patch is
    // read with 0 instead.
    EXPECT_EQ(doc.header_text(), "header") << "read with load flag 0";
}

}  // namespace patch_document_test
