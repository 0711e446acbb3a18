/*
 * Tests the binary archive from both sides: an independent builder lays down bytes which the
 * archive must read, and the archive's own writer must produce the same form. Small serialisable
 * classes form object graphs with shared children and cycles, and they record who owns what, so
 * the tests can tell a new object from a reference to an earlier one. Classes and objects share
 * one index sequence starting at 1, and many expected values rest on that numbering. Damaged input
 * is judged by the cause carried in the exception, which a helper turns into a plain number.
 */
#include "document/archive/archive.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>

#include "document/archive/collections.h"
#include "document/cug.h"
#include "document/line.h"
#include "tools/writers/archive_builder.h"
#include "tests/support/temp_folder.h"

namespace archive_test {

namespace {

// Test classes. Stored form of TNode: int32 value, count n, n references
// (children; new objects are owned), one more reference (a link, never owned
// unless new).
class TNode : public CObject {
    KV_DECLARE_SERIAL(TNode)
public:
    // Deletes through the owned list and not through the children, since a child may be listed
    // twice or be an ancestor of this node.
    ~TNode() override {
        for (CObject* c : owned) delete c;
    }
    void Serialize(CArchive& ar) override {
        if (ar.IsStoring()) {
            ar.WriteInt(value);
            ar.WriteCount(static_cast<uint32_t>(children.size()));
            for (TNode* c : children) ar.WriteObject(c);
            ar.WriteObject(link);
            return;
        }
        // Taken before any nested read, while the archive still reports the schema of this object.
        schema_seen = ar.GetObjectSchema();
        value = ar.ReadInt();
        const uint32_t n = ar.ReadCount();
        for (uint32_t i = 0; i < n; ++i) {
            bool created = false;
            CObject* c = ar.ReadObject(KV_CLASS(TNode), &created);
            // The flag is set only when this read made the object. A reference to an earlier one
            // leaves it false, so every object ends up with a single owner.
            if (created) owned.push_back(c);
            children.push_back(static_cast<TNode*>(c));
        }
        bool created = false;
        // No expected class is given, so the link may be of any class, such as a byte array or a
        // string array.
        link = ar.ReadObject(nullptr, &created);
        if (created) owned.push_back(link);
    }
    unsigned schema_seen = 0;
    int32_t value = 0;
    std::vector<TNode*> children;
    CObject* link = nullptr;
    std::vector<CObject*> owned;
};
// The last two arguments are the schema and whether other schemas are accepted. With false, a
// stored schema of 2 is refused.
KV_IMPLEMENT_SERIAL(TNode, CObject, 1, false)

class TDerived : public TNode {
    KV_DECLARE_SERIAL(TDerived)
};
KV_IMPLEMENT_SERIAL(TDerived, TNode, 1, false)

class TVersioned : public TNode {
    KV_DECLARE_SERIAL(TVersioned)
};
// Being versionable, this class also accepts stored schemas other than 95; the tests use 90 and
// 93.
KV_IMPLEMENT_SERIAL(TVersioned, TNode, 95, true)

class TOther : public CObject {
    KV_DECLARE_SERIAL(TOther)
public:
    void Serialize(CArchive& ar) override { text = ar.ReadString(); }
    std::string text;
};
KV_IMPLEMENT_SERIAL(TOther, CObject, 1, false)

// Writes a TNode with the given value, children written by `kids`, then a
// null link.
template <class Kids>
int node(ArchiveBuilder& b, const char* cls, int32_t value, uint32_t nkids, Kids kids) {
    const int idx = b.object(cls);
    b.i32(value).count(nkids);
    kids();
    return idx;
}

// Returns the cause of the failure, or 0 when the object was read. The object is destroyed at
// once, so a successful read also exercises the ownership rules.
int read_error(const std::vector<uint8_t>& bytes, const SerialClass* expected) {
    MemorySource src(bytes.data(), bytes.size());
    CArchive ar(src);
    try {
        std::unique_ptr<CObject> obj(ar.ReadObject(expected));
    } catch (const CArchiveException& e) {
        return e.cause();
    }
    return 0;
}

std::string read_text(const std::vector<uint8_t>& bytes) {
    MemorySource src(bytes.data(), bytes.size());
    CArchive ar(src);
    return ar.ReadString();
}

}  // namespace

// The length prefix starts as one byte and widens by escapes: 0xFF leads to a word, 0xFFFF there
// to a dword, and 0xFFFFFFFF there to a qword. The word 0xFFFE marks UTF-16 instead, after which
// the length starts again at one byte.
TEST(Archive, TextPrefixForms) {
    using F = ArchiveBuilder::TextForm;
    // Five characters would fit the shortest form, but the reader must accept each wider one as
    // well.
    for (F form : {F::byte, F::word, F::dword, F::qword}) {
        ArchiveBuilder b;
        b.text("hello", form);
        EXPECT_EQ(read_text(b.bytes()), "hello") << int(form);
    }
    // 0xFF then word 5.
    EXPECT_EQ(read_text({0xFF, 0x05, 0x00, 'a', 'b', 'c', 'd', 'e'}), "abcde");
    // UTF-16: 0xFF, 0xFFFE, then the byte 3 and six bytes.
    EXPECT_EQ(read_text({0xFF, 0xFE, 0xFF, 0x03, 'x', 0, 'y', 0, 0x20, 0x03}), "xy?");
    for (F form : {F::byte, F::word, F::dword}) {
        ArchiveBuilder b;
        // Text is read into single bytes: U+00E9 becomes 0xE9, while U+0320 in the case above has
        // no such byte and turns into a question mark.
        b.text_utf16(u"K\u00e9y", form);
        EXPECT_EQ(read_text(b.bytes()), "K\xe9y");
    }
    ArchiveBuilder big;
    // 70000 is above 0xFFFF, so the length needs the dword form.
    big.text(std::string(70000, 'z'));
    EXPECT_EQ(read_text(big.bytes()).size(), 70000u);
    // A 64-bit length above 0x7FFFFFFF is a generic error, not an allocation.
    ArchiveBuilder huge;
    // All three escapes in a row, then a length just one above the limit.
    huge.byte(0xFF).word(0xFFFF).dword(0xFFFFFFFFu).qword(0x80000000ull);
    try {
        read_text(huge.bytes());
        FAIL();
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.cause(), CArchiveException::generic);
    }
    // A length beyond the remaining bytes fails before allocating.
    for (uint32_t len : {0x7FFFFFFFu, 0xFFFFFFFEu}) {
        ArchiveBuilder b;
        b.byte(0xFF).word(0xFFFF).dword(len).raw("abc", 3);
        try {
            read_text(b.bytes());
            FAIL();
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.cause(), CArchiveException::endOfFile);
        }
    }
}

TEST(Archive, PrimitivesAndCounts) {
    ArchiveBuilder b;
    // The counts must come back as plain numbers whichever form they are stored in; 70000 does not
    // fit in 16 bits.
    b.byte(7).i16(-2).i32(-100000).f32(1.5f).f64(-0.25).rect(1, 2, 3, 4).count(12).count(5, true).count(70000);
    MemorySource src(b.bytes().data(), b.size());
    CArchive ar(src);
    EXPECT_EQ(ar.ReadByte(), 7);
    EXPECT_EQ(ar.ReadShort(), -2);
    EXPECT_EQ(ar.ReadInt(), -100000);
    EXPECT_EQ(ar.ReadFloat(), 1.5f);
    EXPECT_EQ(ar.ReadDouble(), -0.25);
    EXPECT_EQ(ar.ReadRect(), (KvRect{1, 2, 3, 4}));
    EXPECT_EQ(ar.ReadCount(), 12u);
    EXPECT_EQ(ar.ReadCount(), 5u);
    EXPECT_EQ(ar.ReadCount(), 70000u);
    uint8_t raw[4] = {9, 9, 9, 9};
    EXPECT_EQ(ar.ReadRaw(raw, 4), 0u);  // raw reads at the end are not errors
    // Unlike a raw read, which reports how many bytes it got, a typed read has no way to return
    // less and throws.
    EXPECT_THROW(ar.ReadByte(), CArchiveException);
}

// The cause names what the archive is, not what was tried: reading from a storing archive gives
// writeOnly, and writing to a loading one gives readOnly.
TEST(Archive, DirectionErrors) {
    std::vector<uint8_t> sink;
    CArchive out(sink);
    try {
        out.ReadInt();
        FAIL();
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.cause(), CArchiveException::writeOnly);
    }
    MemorySource src(nullptr, 0);
    CArchive in(src);
    try {
        in.WriteInt(1);
        FAIL();
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.cause(), CArchiveException::readOnly);
    }
}

TEST(Archive, WriterMirrorsReader) {
    std::vector<uint8_t> sink;
    CArchive out(sink);
    out.WriteString("short");
    // 300 is too long for a one-byte length and 0x12345 too large for a 16-bit count, so the
    // writer has to use its wider forms too.
    out.WriteString(std::string(300, 'w'));
    out.WriteCount(3);
    out.WriteCount(0x12345);
    out.WriteInt(-9);
    out.WriteFloat(2.0f);
    MemorySource src(sink.data(), sink.size());
    CArchive in(src);
    EXPECT_EQ(in.ReadString(), "short");
    EXPECT_EQ(in.ReadString(), std::string(300, 'w'));
    EXPECT_EQ(in.ReadCount(), 3u);
    EXPECT_EQ(in.ReadCount(), 0x12345u);
    EXPECT_EQ(in.ReadInt(), -9);
    EXPECT_EQ(in.ReadFloat(), 2.0f);
}

TEST(Archive, ObjectGraphWithBackReferences) {
    // The same graph is read with short and with 32-bit tags, and the result must not differ.
    for (bool big : {false, true}) {
        ArchiveBuilder c;
        c.set_big_tags(big);
        // The indexes run: class TNode 1, root 2, kid 3, class TDerived 4, its object 5. A class
        // takes an index only at its first use.
        const int r = c.object("TNode");
        c.i32(1).count(3);
        const int k = c.object("TNode");  // class-index tag
        c.i32(2).count(0).ref(r);         // the kid's link: its parent, still being read
        c.ref(k);                         // second child: the same kid again
        c.object("TDerived");
        c.i32(3).count(0).null_ref();
        c.ref(r);  // the root's link: itself
        MemorySource src(c.bytes().data(), c.size());
        CArchive ar(src);
        std::unique_ptr<TNode> n(ar.ReadObjectOf<TNode>());
        ASSERT_TRUE(n);
        EXPECT_EQ(n->value, 1);
        ASSERT_EQ(n->children.size(), 3u);
        EXPECT_EQ(n->children[0], n->children[1]);  // same instance, not a copy
        // This works only if an object gets its index before its own content is read, since the
        // root is still incomplete when the kid refers to it.
        EXPECT_EQ(n->children[0]->link, n.get());
        EXPECT_EQ(n->children[2]->GetRuntimeClass(), KV_CLASS(TDerived));
        EXPECT_EQ(n->link, n.get());
        // Three children but two owned: the repeated kid and the root's link to itself created
        // nothing.
        EXPECT_EQ(n->owned.size(), 2u);
    }
}

TEST(Archive, ObjectsAreWrittenAsTheReaderReadsThem) {
    ArchiveBuilder c;
    const int r = c.object("TNode");
    c.i32(1).count(3);
    const int k = c.object("TNode");
    c.i32(2).count(0).ref(r);
    c.ref(k);
    c.object("TDerived");
    c.i32(3).count(0).null_ref();
    c.ref(r);
    MemorySource src(c.bytes().data(), c.size());
    CArchive ar(src);
    std::unique_ptr<TNode> n(ar.ReadObjectOf<TNode>());
    ASSERT_TRUE(n);
    std::vector<uint8_t> sink;
    CArchive out(sink);
    out.WriteObject(n.get());
    // Equality of every byte means that the writer numbers classes and objects in the builder's
    // order and stores repeated objects as references, not as copies.
    EXPECT_EQ(sink, c.bytes());
    std::vector<uint8_t> null_sink;
    CArchive null_out(null_sink);
    // A null pointer is a single 16-bit tag of 0 and names no class.
    null_out.WriteObject(nullptr);
    EXPECT_EQ(null_sink, (std::vector<uint8_t>{0, 0}));
}

TEST(Archive, IndexesBeyondTheShortTagRange) {
    // More than 0x7FFE entries: the writer switches to 32-bit tags.
    ArchiveBuilder d;
    d.object("CObList");
    // 32777 items. Three indexes come before the first one (class CObList, the list, class
    // TOther), so the last item has index 32780, which is 0x800C.
    const uint32_t n = 0x7FFF + 10;
    d.count(n);
    int last = 0;
    for (uint32_t i = 0; i < n; ++i) {
        last = d.object("TOther");
        d.text("");
    }
    EXPECT_GT(last, 0x7FFF);
    MemorySource src(d.bytes().data(), d.size());
    CArchive ar(src);
    std::unique_ptr<CObList> l(ar.ReadObjectOf<CObList>());
    ASSERT_EQ(l->items.size(), n);
}

TEST(Archive, RefusalsWithCauses) {
    struct Case {
        const char* what;
        std::function<void(ArchiveBuilder&)> write;
        // Null means that any class is accepted.
        const SerialClass* expected;
        // 0 means that the read must succeed.
        int cause;
    };
    // Several cases end right after the tag or class name. The reader must refuse at that point;
    // if it went on to the content it would report endOfFile instead of the expected cause.
    const Case cases[] = {
        {"versionable class takes any schema",
         [](ArchiveBuilder& b) { b.object("TVersioned", 90); b.i32(0).count(0).null_ref(); },
         KV_CLASS(TNode), 0},
        {"fixed schema refused", [](ArchiveBuilder& b) { b.object("TNode", 2); }, KV_CLASS(TNode),
         CArchiveException::badSchema},
        {"wrong class", [](ArchiveBuilder& b) { b.object("TOther"); b.text("x"); }, KV_CLASS(TNode),
         CArchiveException::badClass},
        {"base where derived expected", [](ArchiveBuilder& b) { b.object("TNode"); b.i32(0).count(0).null_ref(); },
         KV_CLASS(TDerived), CArchiveException::badClass},
        {"unknown class", [](ArchiveBuilder& b) { b.object("NoSuchClass"); }, nullptr, CArchiveException::badClass},
        {"class name of 64 bytes", [](ArchiveBuilder& b) { b.object(std::string(64, 'C')); }, nullptr,
         CArchiveException::badClass},
        {"index past the highest", [](ArchiveBuilder& b) { b.ref(3); }, nullptr, CArchiveException::badIndex},
        {"class index 0", [](ArchiveBuilder& b) { b.word(0x8000); }, nullptr, CArchiveException::badIndex},
        {"class index past the highest", [](ArchiveBuilder& b) { b.word(0x8005); }, nullptr,
         CArchiveException::badIndex},
        {"big object index past the highest", [](ArchiveBuilder& b) { b.word(0x7FFF).dword(9); }, nullptr,
         CArchiveException::badIndex},
        {"object reference naming a class entry",
         [](ArchiveBuilder& b) {
             b.object("CObList");
             b.count(1).ref(1);  // index 1 is the class CObList
         },
         nullptr, CArchiveException::badIndex},
        {"class tag naming an object entry",
         [](ArchiveBuilder& b) {
             // The high bit of a short tag marks a class index, so 0x8002 asks for a class at
             // index 2. An entry of the wrong kind gives badClass here, but badIndex when an
             // object reference names a class.
             b.object("CObList");
             b.count(1).word(0x8002);  // index 2 is the list object
         },
         nullptr, CArchiveException::badClass},
        {"module document at schema 2", [](ArchiveBuilder& b) { b.object("CUG", 2); }, KV_CLASS(CUG),
         CArchiveException::badSchema},
        {"wire where a module is expected", [](ArchiveBuilder& b) { b.object("CLine2"); }, KV_CLASS(CUG),
         CArchiveException::badClass},
        {"abstract root class", [](ArchiveBuilder& b) { b.object("CObject", 0xFFFF); }, nullptr,
         CArchiveException::badClass},
    };
    for (const auto& c : cases) {
        // A new builder for each case restarts the numbering at 1, on which the fixed indexes in
        // the table rely.
        ArchiveBuilder b;
        c.write(b);
        EXPECT_EQ(read_error(b.bytes(), c.expected), c.cause) << c.what;
    }
}

TEST(Archive, SchemaIsVisibleToTheReaderAndRestored) {
    ArchiveBuilder b;
    b.object("TVersioned", 90);
    b.i32(0).count(1);
    b.object("TNode");
    b.i32(1).count(0).null_ref();
    b.null_ref();
    MemorySource src(b.bytes().data(), b.size());
    CArchive ar(src);
    std::unique_ptr<TNode> n(ar.ReadObjectOf<TNode>());
    // The reader sees the schema stored in the archive, 90, and not the 95 its class was declared
    // with. The nested node reports its own.
    EXPECT_EQ(n->schema_seen, 90u);
    EXPECT_EQ(n->children[0]->schema_seen, 1u);
}

TEST(Archive, DeepNestingIsRefused) {
    ArchiveBuilder b;
    // Each node announces one child and the next node is that child, so the nesting goes 1000
    // levels deep. The links are left out, so a reader that followed it all would run out of
    // bytes; the generic cause shows that it stopped earlier because of the depth.
    for (int i = 0; i < 1000; ++i) {
        b.object("TNode");
        b.i32(i).count(1);
    }
    EXPECT_EQ(read_error(b.bytes(), nullptr), CArchiveException::generic);
}

namespace {
// Packs many stored forms into one graph, so that cutting its bytes anywhere hits a different kind
// of read. The root's four children are a node, the same node again, a TDerived with a child of
// its own, and a second TVersioned.
std::vector<uint8_t> rich_archive() {
    ArchiveBuilder b;
    const int r = b.object("TVersioned", 93);
    b.i32(7).count(4);
    const int k = b.object("TNode");
    b.i32(8).count(0);
    // The link of the node just written, not a child of the root. The link always follows the
    // children.
    b.object("CByteArray");
    b.count(3).raw(std::vector<uint8_t>{1, 2, 3});
    b.ref(k);
    b.object("TDerived");
    b.i32(9).count(1);
    b.object("TNode");
    b.i32(10).count(0);
    // Link of the innermost node; the next TOther is the link of the TDerived around it.
    b.object("TOther");
    b.text_utf16(u"utf sixteen");
    b.object("TOther");
    b.text(std::string(300, 'q'));
    // 0x7FFF announces a 32-bit tag, whose top bit marks a class. Index 1 is the first class
    // stored.
    b.word(0x7FFF).dword(0x80000000u | 1);  // TVersioned again, big class tag
    b.i32(11).count(0).word(0x7FFF).dword(static_cast<uint32_t>(r));  // big back reference
    // The root's own link, which comes last because its four children are complete.
    b.object("CStringArray");
    b.strings({"one", "two", std::string(260, 't')});
    return b.bytes();
}
}  // namespace

TEST(Archive, RichArchiveReads) {
    const auto bytes = rich_archive();
    MemorySource src(bytes.data(), bytes.size());
    CArchive ar(src);
    std::unique_ptr<TNode> n(ar.ReadObjectOf<TNode>());
    ASSERT_TRUE(n);
    EXPECT_EQ(n->children.size(), 4u);
    EXPECT_EQ(n->children[3]->link, n.get());
    // Nothing may be left over: a field read too short would leave bytes behind even if the graph
    // looked right.
    EXPECT_EQ(ar.BytesRemaining(), 0u);
}

TEST(Archive, TruncationAtEveryByteIsEndOfFile) {
    const auto bytes = rich_archive();
    // Covers each length from 0 up to one byte short of the whole. A cut inside a tag, a length, a
    // text or a number must all end with the same cause, and none may pass as a complete object.
    for (size_t len = 0; len < bytes.size(); ++len) {
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(len));
        EXPECT_EQ(read_error(cut, nullptr), CArchiveException::endOfFile) << "length " << len;
    }
}

TEST(Archive, FileSourceReadsThroughItsBuffer) {
    TempFolder dir;
    ArchiveBuilder b;
    // The number and the short text come after 10000 characters, so they read correctly only if
    // the source has consumed exactly the bytes of the long text.
    b.text(std::string(10000, 'f')).i32(42).text("tail");
    const std::string path = dir.file("archive.bin");
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(b.bytes().data(), 1, b.size(), f);
    // Closing writes out what stdio still buffers, so the file is complete before it is opened for
    // reading.
    std::fclose(f);
    FileSource src(path);
    ASSERT_TRUE(src.is_open());
    CArchive ar(src);
    // The archive takes its file name from the source it reads.
    EXPECT_EQ(ar.GetFileName(), path);
    EXPECT_EQ(ar.ReadString().size(), 10000u);
    EXPECT_EQ(ar.ReadInt(), 42);
    EXPECT_EQ(ar.ReadString(), "tail");
    EXPECT_THROW(ar.ReadByte(), CArchiveException);
}

}  // namespace archive_test
