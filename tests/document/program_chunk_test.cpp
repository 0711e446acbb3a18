/*
 * Checks how a patch's program names and parameter values are written to a block of bytes and read
 * back, and that a damaged block leaves the patch as it was. Tests take bytes from
 * MakeProgramChunk or build them by hand, load them and compare names, values and messages.
 * Comparing a patch's bank bytes before and after a load stands in for a look at its names and
 * values. A MessageRecorder has to exist before the load whose messages it collects. The tests at
 * the end take the same route through a real CContainer with GetChunk and SetChunk.
 */
#include "document/programs/program_chunk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "document/container.h"
#include "tests/panels/test_controls.h"
#include "tools/writers/archive_builder.h"

namespace program_chunk_test {

using namespace doc_test;
using namespace ctl_test;

namespace {

// A patch with a slider, a list entry, a text entry, a plain parameter and
// an output, each with its own id.
struct Patch {
    // The document and the registry are set before the first add_control, so the controls join a
    // patch that is already connected. The ids 11 to 15 follow the order of creation, which
    // differs from the sorted order that chunks use: 11, 13, 14, 12, 15.
    Patch() {
        register_control_types(types);
        patch.document = &doc;
        patch.registry = &types.registry;
        cutoff = patch.add_control(types, "Test Slider", "Cutoff", 11);
        wave = patch.add_control(types, "Test Choice", "Wave", 12);
        label = patch.add_control(types, "Test Entry", "Label", 13);
        plain = patch.add_plain("Plain", 14);
        level = patch.add_control(types, "Test Slider", "Level", 15);
        level->output = true;
    }
    // Distinct names and values in every program.
    void fill() {
        // Program 4, for example, gets the name "Prog 4, a=b", cutoff 1.0, wave 1, label "text
        // 4,=x" and level 104. The commas and equals signs would expose a reader that splits texts
        // at them. Multiples of 0.25 are exact in binary, so they survive the trip through text
        // and can be compared with EXPECT_EQ.
        for (int i = 0; i < kProgramCount; ++i) {
            patch.names[static_cast<size_t>(i)] = "Prog " + std::to_string(i) + (i % 3 ? ", a=b" : "");
            cutoff->SetDoubleValue(i, i * 0.25);
            wave->SetIntValue(i, i % 7 - 3);
            label->SetValueText(i, "text " + std::to_string(i) + ",=x");
            level->SetDoubleValue(i, 100 + i);
        }
        // A plain parameter has one value for the whole patch, not one for each program, so it is
        // set outside the loop.
        plain->value = "plain value";
    }
    std::vector<uint8_t> bank() { return MakeProgramChunk(patch, false); }

    // Members are destroyed in reverse order, so the patch goes before the document and the
    // registry it points to. Keep types and doc declared ahead of it. The control pointers are
    // borrowed from the patch's add functions and nothing in this struct deletes them.
    TestTypes types;
    FakeDocument doc;
    TestPatch patch;
    TestControl* cutoff;
    TestControl* wave;
    TestControl* label;
    TestPlainParameter* plain;
    TestControl* level;
};

// With one_program true the first stored program goes into the patch's current program; with false
// the stored programs fill the patch from program 0 on.
bool load(Patch& p, const std::vector<uint8_t>& bytes, bool one_program) {
    return LoadProgramChunk(p.patch, bytes.data(), bytes.size(), one_program);
}

// Keeps the order of the list, since the callers compare order as well as content.
std::vector<std::string> names_of(const std::vector<generic_parameter*>& list) {
    std::vector<std::string> names;
    for (generic_parameter* p : list) names.push_back(p->GetName());
    return names;
}

}  // namespace

// Names compare by character code, so "Zeta" comes before "cutoff" ('Z' is 0x5A, 'c' is 0x63).
// Level would stand between Label and Plain by name, but as an output it goes behind the inputs.
TEST(ProgramChunk, ParametersSortOutputsLastThenByName) {
    Patch p;
    p.patch.add_control(p.types, "Test Slider", "cutoff", 20);
    p.patch.add_control(p.types, "Test Slider", "Zeta", 21);
    EXPECT_EQ(names_of(GetSortedParameters(p.patch)),
              (std::vector<std::string>{"Cutoff", "Label", "Plain", "Wave", "Zeta", "cutoff", "Level"}));
}

TEST(ProgramChunk, BankLayout) {
    Patch p;
    p.fill();
    const std::vector<uint8_t> bytes = p.bank();
    // The expected bytes are built by hand, so a change of layout shows up here even if the writer
    // and the reader change together. The order is magic, parameter count, ids, program count,
    // names, values and trailer. Values run parameter by parameter: the 128 texts of Cutoff come
    // first, then the 128 of Label.
    ArchiveBuilder b;
    b.i32(kChunkMagic).i32(5);
    for (int32_t id : {11, 13, 14, 12, 15}) b.i32(id);  // Cutoff, Label, Plain, Wave, Level
    b.i32(128);
    for (int i = 0; i < 128; ++i) b.text(p.patch.names[static_cast<size_t>(i)]);
    for (CControl* c : {static_cast<CControl*>(p.cutoff), static_cast<CControl*>(p.label)})
        for (int i = 0; i < 128; ++i) b.text(c->GetValueText(i));
    // The single text of the plain parameter is repeated for each of the 128 programs, which keeps
    // the number of values equal to parameters times programs.
    for (int i = 0; i < 128; ++i) b.text("plain value");
    for (CControl* c : {static_cast<CControl*>(p.wave), static_cast<CControl*>(p.level)})
        for (int i = 0; i < 128; ++i) b.text(c->GetValueText(i));
    b.i32(kChunkTrailerTag).i32(0);  // the current program
    EXPECT_EQ(bytes, b.bytes());
    // The last four bytes hold the program number and the four before them the tag, so the range
    // from end - 8 to end - 4 is the tag as it lies in memory.
    EXPECT_EQ(std::string(bytes.end() - 8, bytes.end() - 4), "KVcp");
}

TEST(ProgramChunk, BankRoundTripRestoresEveryNameAndValue) {
    Patch a;
    a.fill();
    const std::vector<uint8_t> bytes = a.bank();
    Patch b;
    MessageRecorder messages;
    ASSERT_TRUE(load(b, bytes, false));
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_EQ(b.patch.names, a.patch.names);
    for (int i = 0; i < kProgramCount; ++i) {
        EXPECT_EQ(b.cutoff->GetDoubleValue(i), a.cutoff->GetDoubleValue(i)) << i;
        EXPECT_EQ(b.wave->control_get_int(i), a.wave->control_get_int(i)) << i;
        EXPECT_EQ(b.label->GetValueText(i), a.label->GetValueText(i)) << i;
        EXPECT_EQ(b.level->GetDoubleValue(i), a.level->GetDoubleValue(i)) << i;
    }
    EXPECT_EQ(b.plain->value, "plain value");
    // Writing the loaded patch again covers what the loop does not look at, such as the exact text
    // of each value and the trailer.
    EXPECT_EQ(b.bank(), bytes);
}

// The source stores its program 5 and the target takes it as program 9. The index does not travel
// with the chunk: both patches write equal one-program bytes although their current programs
// differ.
TEST(ProgramChunk, OneProgramLoadsIntoTheCurrentProgram) {
    Patch a;
    a.fill();
    a.patch.SetCurrentProgram(5);
    const std::vector<uint8_t> bytes = MakeProgramChunk(a.patch, true);
    Patch b;
    b.patch.SetCurrentProgram(9);
    const std::vector<uint8_t> before = b.bank();
    ASSERT_TRUE(load(b, bytes, true));
    EXPECT_EQ(b.patch.names[9], a.patch.names[5]);
    EXPECT_EQ(b.cutoff->GetDoubleValue(9), a.cutoff->GetDoubleValue(5));
    EXPECT_EQ(b.wave->control_get_int(9), a.wave->control_get_int(5));
    EXPECT_EQ(b.label->GetValueText(9), a.label->GetValueText(5));
    // The source's index must stay untouched in the target: program 5 keeps its default value and
    // its default name, which counts from 1 and so reads "Patch 6".
    EXPECT_EQ(b.cutoff->GetDoubleValue(5), 0.0);
    EXPECT_EQ(b.patch.names[5], "Patch 6");
    EXPECT_EQ(MakeProgramChunk(b.patch, true), bytes);
    EXPECT_NE(b.bank(), before);
}

namespace {

// A chunk of two parameters with the given magic, keys and programs.
ArchiveBuilder chunk_of(int32_t magic, const std::vector<int32_t>& ids, const std::vector<std::string>& names,
                        const std::vector<std::string>& programs, const std::vector<std::string>& values) {
    // The parameter keys are names for the by-name magic and ids for any other magic, an unknown
    // one included. The caller passes the values parameter by parameter, names or ids times
    // programs in number. Nothing here checks that count, so a mismatch gives a malformed chunk.
    ArchiveBuilder b;
    b.i32(magic);
    if (magic == kChunkMagicByName) {
        b.i32(static_cast<int32_t>(names.size()));
        for (const auto& n : names) b.text(n);
    } else {
        b.i32(static_cast<int32_t>(ids.size()));
        for (int32_t id : ids) b.i32(id);
    }
    b.i32(static_cast<int32_t>(programs.size()));
    for (const auto& n : programs) b.text(n);
    for (const auto& v : values) b.text(v);
    return b;
}

}  // namespace

TEST(ProgramChunk, ByPositionIgnoresIdsAndWrapsAround) {
    Patch p;
    MessageRecorder messages;
    // Sorted: Cutoff, Label, Plain, Wave, Level; six entries: the sixth
    // starts again at Cutoff.
    const ArchiveBuilder b = chunk_of(kChunkMagicByPosition, {901, 902, 903, 904, 905, 906}, {}, {"One"},
                                      {"1", "lab", "pl", "2", "3", "4"});
    // The ids 901 to 906 match no parameter, yet no message appears, because entry k goes to
    // sorted parameter k modulo 5. Entry 5 lands on Cutoff again, and its "4" replaces the "1"
    // that entry 0 had stored.
    ASSERT_TRUE(load(p, b.bytes(), true));
    EXPECT_EQ(p.patch.names[0], "One");
    EXPECT_DOUBLE_EQ(p.cutoff->GetDoubleValue(0), 4.0);
    EXPECT_EQ(p.label->GetValueText(0), "lab");
    EXPECT_EQ(p.plain->value, "pl");
    EXPECT_EQ(p.wave->control_get_int(0), 2);
    EXPECT_DOUBLE_EQ(p.level->GetDoubleValue(0), 3.0);
    EXPECT_TRUE(messages.texts.empty());
}

TEST(ProgramChunk, ByNameFindsParametersAnywhere) {
    Patch p;
    MessageRecorder messages;
    const ArchiveBuilder b =
        chunk_of(kChunkMagicByName, {}, {"Level", "Wave", "Cutoff"}, {"A", "B"}, {"1", "2", "3", "4", "5", "6"});
    // With two programs each parameter owns two neighbouring values: Level takes "1" and "2", Wave
    // "3" and "4", Cutoff "5" and "6". The chunk holds two names, so program 2 keeps its default
    // "Patch 3".
    ASSERT_TRUE(load(p, b.bytes(), false));
    EXPECT_DOUBLE_EQ(p.level->GetDoubleValue(0), 1.0);
    EXPECT_DOUBLE_EQ(p.level->GetDoubleValue(1), 2.0);
    EXPECT_EQ(p.wave->control_get_int(0), 3);
    EXPECT_EQ(p.wave->control_get_int(1), 4);
    EXPECT_DOUBLE_EQ(p.cutoff->GetDoubleValue(1), 6.0);
    EXPECT_EQ(p.patch.names[1], "B");
    EXPECT_EQ(p.patch.names[2], "Patch 3");
    EXPECT_TRUE(messages.texts.empty());
}

TEST(ProgramChunk, DuplicateNamesTakeTheNextAfterTheCursorThenTheFirst) {
    Patch p;
    TestControl* d1 = p.patch.add_control(p.types, "Test Slider", "Dup", 30);
    TestControl* d2 = p.patch.add_control(p.types, "Test Slider", "Dup", 31);
    // Children order puts the later child first: sorted "Cutoff", d2, d1, ...
    const auto sorted = GetSortedParameters(p.patch);
    // The load below depends on this order, so the test stops here if the sort places the two
    // equal names differently.
    ASSERT_EQ(sorted[1], static_cast<generic_parameter*>(d2));
    ASSERT_EQ(sorted[2], static_cast<generic_parameter*>(d1));
    const ArchiveBuilder b =
        chunk_of(kChunkMagicByName, {}, {"Dup", "Dup", "Dup"}, {"x"}, {"1", "2", "3"});
    ASSERT_TRUE(load(p, b.bytes(), true));
    // Entry 0: the cursor stands on Cutoff, the search finds d2; entry 1:
    // the cursor's d1; entry 2: the cursor's Label does not match, the
    // search finds d2 again.
    EXPECT_DOUBLE_EQ(d2->GetDoubleValue(0), 3.0);
    // The second entry alone reaches d1, so it keeps "2", while d2 has its "1" from the first
    // entry replaced by the "3" of the third.
    EXPECT_DOUBLE_EQ(d1->GetDoubleValue(0), 2.0);
}

TEST(ProgramChunk, UnknownParametersAreDroppedWithOneMessage) {
    Patch p;
    MessageRecorder messages;
    // Ids 999 and 998 have no parameter here, but their values must still be stepped over: Wave is
    // the second entry and has to get the second text, "5". Two unknown ids give one message for
    // the load, not one each.
    const ArchiveBuilder b = chunk_of(kChunkMagic, {999, 12, 998}, {}, {"A"}, {"1", "5", "2"});
    ASSERT_TRUE(load(p, b.bytes(), true));
    EXPECT_EQ(p.wave->control_get_int(0), 5);
    EXPECT_DOUBLE_EQ(p.cutoff->GetDoubleValue(0), 0.0);
    EXPECT_EQ(messages.texts, std::vector<std::string>{kParametersNotLoadedText});

    TestTypes types;
    // A patch without parameters still takes the program name. The load succeeds and reports the
    // three entries it could not place with the same single message.
    TestPatch empty;
    messages.texts.clear();
    ASSERT_TRUE(LoadProgramChunk(empty, b.bytes().data(), b.size(), true));
    EXPECT_EQ(empty.names[0], "A");
    EXPECT_EQ(messages.texts, std::vector<std::string>{kParametersNotLoadedText});
}

TEST(ProgramChunk, PlainParametersKeepTheLastProgramsText) {
    Patch p;
    const ArchiveBuilder b = chunk_of(kChunkMagic, {14}, {}, {"A", "B", "C"}, {"a", "b", "c"});
    ASSERT_TRUE(load(p, b.bytes(), false));
    // The texts of all stored programs are set one after the other, so the value left at the end
    // is that of the last program, "c".
    EXPECT_EQ(p.plain->sets, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(ProgramChunk, BankProgramsBeyond128AreDropped) {
    Patch p;
    std::vector<std::string> programs, values;
    // The patch has programs 0 to 127, so the names and values numbered 128 and 129 have no place.
    // The load still succeeds, and program 127 keeps its own value rather than one of the two
    // surplus ones.
    for (int i = 0; i < 130; ++i) {
        programs.push_back("N" + std::to_string(i));
        values.push_back(std::to_string(i));
    }
    const ArchiveBuilder b = chunk_of(kChunkMagic, {11}, {}, programs, values);
    ASSERT_TRUE(load(p, b.bytes(), false));
    EXPECT_EQ(p.patch.names[127], "N127");
    EXPECT_DOUBLE_EQ(p.cutoff->GetDoubleValue(127), 127.0);
}

TEST(ProgramChunk, OneProgramChunkWithSeveralProgramsReadsWithItsStride) {
    Patch p;
    p.patch.SetCurrentProgram(4);
    // Three programs of two parameters: the first stored program goes to
    // the current one and every parameter keeps its own values.
    const ArchiveBuilder b =
        chunk_of(kChunkMagic, {11, 12}, {}, {"first", "second", "third"}, {"1", "2", "3", "7", "8", "9"});
    // The value of parameter k for the first stored program lies at k * 3: Cutoff reads index 0,
    // "1", and Wave index 3, "7". A reader that took a one-program chunk to hold one value per
    // parameter would give Wave the "2".
    ASSERT_TRUE(load(p, b.bytes(), true));
    EXPECT_EQ(p.patch.names[4], "first");
    EXPECT_EQ(p.patch.names[5], "Patch 6");
    EXPECT_DOUBLE_EQ(p.cutoff->GetDoubleValue(4), 1.0);
    EXPECT_EQ(p.wave->control_get_int(4), 7);
    EXPECT_DOUBLE_EQ(p.cutoff->GetDoubleValue(5), 0.0);
}

TEST(ProgramChunk, UnknownMagicChangesNothingAndShowsNothing) {
    Patch p;
    p.fill();
    const std::vector<uint8_t> before = p.bank();
    MessageRecorder messages;
    // An unknown magic is kept apart from damage: the load returns false just as it does for a
    // damaged chunk, but without a message.
    ArchiveBuilder b = chunk_of(852171, {11}, {}, {"A"}, {"1"});
    EXPECT_FALSE(load(p, b.bytes(), false));
    EXPECT_EQ(p.bank(), before);
    EXPECT_TRUE(messages.texts.empty());
}

TEST(ProgramChunk, DamagedChunksChangeNothing) {
    Patch a;
    a.fill();
    const std::vector<uint8_t> good = a.bank();
    Patch p;
    p.fill();
    // The values have to differ from those in the good chunk. If both patches held the same
    // cutoffs, a load that applied part of the chunk before failing would leave the bank unchanged
    // and go unnoticed.
    for (int i = 0; i < kProgramCount; ++i) p.cutoff->SetDoubleValue(i, -1);
    const std::vector<uint8_t> before = p.bank();
    MessageRecorder messages;
    // Each damaged chunk is refused with one message; an empty one silently.
    auto refused = [&](const std::vector<uint8_t>& bytes, bool one) {
        const size_t before_load = messages.texts.size();
        EXPECT_NO_THROW(EXPECT_FALSE(load(p, bytes, one)));
        const size_t shown = messages.texts.size() - before_load;
        EXPECT_EQ(shown, bytes.empty() ? 0u : 1u);
        for (size_t i = before_load; i < messages.texts.size(); ++i) EXPECT_EQ(messages.texts[i], kChunkDamagedText);
    };
    // Every truncation of a good chunk (but the one that leaves it without
    // its trailer: a chunk as older versions wrote it).
    for (size_t n = 0; n < good.size(); n += (n < 64 ? 1 : 37)) {
        SCOPED_TRACE(n);
        // This length holds a complete bank without its trailer, which loads with success and
        // would break the expectation of a refusal.
        if (n == good.size() - kChunkTrailerSize) continue;
        refused(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)), false);
    }
    EXPECT_FALSE(LoadProgramChunk(p.patch, nullptr, 0, false));
    // Counts the bytes cannot hold, no programs, negative counts.
    const std::vector<ArchiveBuilder> bad = {
        ArchiveBuilder().i32(kChunkMagic).i32(0x7FFFFFFF).i32(11).i32(1).text("A").text("1"),
        ArchiveBuilder().i32(kChunkMagic).i32(-1).i32(1).text("A"),
        ArchiveBuilder().i32(kChunkMagic).i32(1).i32(11).i32(0x7FFFFFFF).text("A").text("1"),
        ArchiveBuilder().i32(kChunkMagic).i32(1).i32(11).i32(0),
        ArchiveBuilder().i32(kChunkMagic).i32(1).i32(11).i32(-5).text("A").text("1"),
        ArchiveBuilder().i32(kChunkMagicByName).i32(0x40000000).text("Cutoff").i32(1).text("A").text("1"),
        ArchiveBuilder().i32(kChunkMagic).i32(1).i32(11).i32(1).text("A").byte(0xFF).word(0xFFFF).dword(0x7FFFFFFF),
        ArchiveBuilder().i32(0xD00CA),
    };
    for (size_t k = 0; k < bad.size(); ++k) {
        SCOPED_TRACE(k);
        // Both modes are tried, because a bad count has to be refused even when a single program
        // is wanted.
        for (bool one : {false, true}) refused(bad[k].bytes(), one);
    }
    // One comparison at the end is enough: had any of the refused loads changed a name or value,
    // the bank would differ here.
    EXPECT_EQ(p.bank(), before);
}

namespace {

// The bytes with the 8-byte trailer left off (a bank chunk as older
// versions wrote it), or with another trailer.
std::vector<uint8_t> without_trailer(std::vector<uint8_t> bytes) {
    // The bytes must hold at least a trailer, since the subtraction is unsigned and a shorter
    // input would wrap around to a huge size.
    bytes.resize(bytes.size() - kChunkTrailerSize);
    return bytes;
}
std::vector<uint8_t> with_trailer(const std::vector<uint8_t>& bytes, int32_t tag, int32_t program) {
    ArchiveBuilder b;
    // The last bytes are cut off whatever they hold, so the input has to be a bank that already
    // ends in a trailer.
    b.raw(without_trailer(bytes)).i32(tag).i32(program);
    return b.bytes();
}

// Loads a chunk that must be refused whole: false, one message, nothing
// changed.
void expect_refused(Patch& p, const std::vector<uint8_t>& bytes, bool one_program, const std::string& what) {
    const std::vector<uint8_t> before = p.bank();
    // The current program is compared by itself as well, because a bank records it only when it
    // can be selected.
    const int32_t current = p.patch.current;
    MessageRecorder messages;
    EXPECT_FALSE(load(p, bytes, one_program)) << what;
    EXPECT_EQ(messages.texts, std::vector<std::string>{kChunkDamagedText}) << what;
    EXPECT_EQ(p.patch.current, current) << what;
    EXPECT_EQ(p.bank(), before) << what;
}

}  // namespace

TEST(ProgramChunk, TheBankTrailerBringsBackTheCurrentProgram) {
    Patch a;
    a.fill();
    a.patch.SetCurrentProgram(3);
    const std::vector<uint8_t> bank = a.bank();
    // Pins the trailer to the current program: putting the tag and a 3 in place of the last bytes
    // must give the bank back unchanged.
    ASSERT_EQ(bank, with_trailer(bank, kChunkTrailerTag, 3));

    Patch b;
    ASSERT_TRUE(load(b, bank, false));
    EXPECT_EQ(b.patch.current, 3);
    EXPECT_EQ(b.bank(), bank);

    // Older chunks load with the program unchanged.
    for (int32_t current : {0, 9}) {
        Patch c;
        c.patch.SetCurrentProgram(current);
        ASSERT_TRUE(load(c, without_trailer(bank), false));
        EXPECT_EQ(c.patch.current, current);
        EXPECT_EQ(c.patch.names, a.patch.names);
        EXPECT_EQ(c.cutoff->GetDoubleValue(100), a.cutoff->GetDoubleValue(100));
    }
    // A bank loaded as one program keeps the current program too.
    Patch d;
    // In one-program mode the trailer's 3 has no effect: the first stored program, number 0, goes
    // into the current program 5.
    d.patch.SetCurrentProgram(5);
    ASSERT_TRUE(load(d, bank, true));
    EXPECT_EQ(d.patch.current, 5);
    EXPECT_EQ(d.patch.names[5], a.patch.names[0]);

    // A current program that no state may select is not written.
    a.patch.selectable = 3;
    EXPECT_EQ(a.bank(), without_trailer(bank));
    a.patch.selectable = kProgramCount;
    a.patch.current = -1;
    EXPECT_EQ(a.bank(), without_trailer(bank));
}

TEST(ProgramChunk, TrailersThatDoNotFitAreRefused) {
    Patch a;
    a.fill();
    a.patch.SetCurrentProgram(3);
    const std::vector<uint8_t> bank = a.bank();
    Patch p;
    // With 16 selectable programs the highest valid number is 15. The cases probe both sides of
    // that limit: 16 is refused and 15 loads at the end of the test.
    p.patch.selectable = 16;
    p.patch.SetCurrentProgram(2);
    std::vector<uint8_t> longer = bank;
    longer.push_back(0);
    // The tag "KVcp" stored low byte first is 0x7063564B, so the unknown tag 0x7063564C differs
    // from it by one in its first byte. The trailer is checked in one-program mode too, although
    // its program number is not used there.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"unknown tag", with_trailer(bank, 0x7063564C, 3)},
        {"program beyond the published ones", with_trailer(bank, kChunkTrailerTag, 16)},
        {"program beyond the names", with_trailer(bank, kChunkTrailerTag, 128)},
        {"negative program", with_trailer(bank, kChunkTrailerTag, -1)},
        {"half a trailer", std::vector<uint8_t>(bank.begin(), bank.end() - 4)},
        {"a byte after the trailer", longer},
    };
    for (const auto& k : cases)
        for (bool one : {false, true}) expect_refused(p, k.bytes, one, k.what);
    ASSERT_TRUE(load(p, with_trailer(bank, kChunkTrailerTag, 15), false));
    EXPECT_EQ(p.patch.current, 15);
}

// Each value text a control reads as a number is one: the chunk is
// applied whole (held to the control's range) or refused whole.
TEST(ProgramChunk, ValueTextsAreCheckedAndHeldToTheControlsRange) {
    Patch p;
    p.cutoff->hold_to(0.0, 10.0);
    p.wave->hold_to(-3.0, 3.0);
    auto chunk = [](const std::string& cutoff, const std::string& wave, const std::string& label,
                    const std::string& name) {
        // Each parameter has two values, one for "name" and one for "second", and the tested texts
        // belong to the first program. In a bank load the plain parameter therefore ends up with
        // "p", its second text.
        return chunk_of(kChunkMagic, {11, 12, 13, 14}, {}, {name, "second"},
                        {cutoff, "1", wave, "1", label, "x", "plain", "p"})
            .bytes();
    };
    // Refused whole: texts that are no number for a control of numbers.
    for (const auto& [cutoff, wave] : std::vector<std::pair<std::string, std::string>>{
             {"abc", "1"}, {"1", "abc"}, {"", "1"}, {"5 V", "1"}, {"1", "2.5x"}, {std::string("1\0", 2), "1"}})
        for (bool one : {false, true}) expect_refused(p, chunk(cutoff, wave, "t", "N"), one, cutoff + "/" + wave);

    // Applied whole: numbers beyond the range are held to it, those that
    // are no finite number read as the default; texts and names stay as
    // they are, bytes 0 and 0xFF included.
    const std::string odd_name("a\0b\xFF", 4);
    const struct {
        const char* cutoff;
        const char* wave;
        double cutoff_held;
        int32_t wave_held;
    } applied[] = {
        {"8500", "7", 10.0, 3}, {"1e39", "-1e39", 10.0, -3}, {"-0.5", "-4", 0.0, -3},
        {"nan", "nan", 0.0, 0}, {"inf", "2", 0.0, 2},        {" 2.5 ", "-2", 2.5, -2},
    };
    // "1e39" is too large for a float but still finite as a double, so it is held to 10, while
    // "inf" and "nan" give the default 0. Blanks around a number are accepted, as " 2.5 " shows.
    for (const auto& k : applied) {
        MessageRecorder messages;
        ASSERT_TRUE(load(p, chunk(k.cutoff, k.wave, "abc", odd_name), false)) << k.cutoff;
        EXPECT_TRUE(messages.texts.empty());
        EXPECT_EQ(p.cutoff->GetDoubleValue(0), k.cutoff_held) << k.cutoff;
        EXPECT_EQ(p.wave->control_get_int(0), k.wave_held) << k.wave;
        EXPECT_EQ(p.label->GetValueText(0), "abc");
        EXPECT_EQ(p.plain->value, "p");
        EXPECT_EQ(p.patch.names[0], odd_name);
    }
    // The control's default is its range's nearest value to 0.
    p.cutoff->hold_to(2.0, 10.0);
    ASSERT_TRUE(load(p, chunk("nan", "0", "", "N"), true));
    EXPECT_EQ(p.cutoff->GetDoubleValue(0), 2.0);
    // What was applied comes back as the chunk.
    EXPECT_EQ(MakeProgramChunk(p.patch, true),
              chunk_of(kChunkMagic, {11, 13, 14, 12, 15}, {}, {"N"}, {"2", "", "plain", "0", "0"}).bytes());
}

TEST(ProgramChunk, ReadingFromAStoringArchiveIsTheWriteOnlyError) {
    Patch p;
    std::vector<uint8_t> sink;
    // An archive built on a byte vector to be filled is a storing one, so the first read from it
    // throws. ReadProgramChunk lets that exception through to its caller, whereas the refused
    // loads in the tests above end in a plain false.
    CArchive ar(sink);
    try {
        ReadProgramChunk(ar, p.patch, false);
        FAIL();
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.cause(), CArchiveException::writeOnly);
    }
}

// Each copy is named from the current program's name as it is then: a
// range that holds the current program renames it first.
TEST(ProgramChunk, CopyProgramsNamesFromTheCurrentNameAtEachCopy) {
    // The end of a range is inclusive: 3 to 5 makes three copies. A range is held to programs 0 to
    // 127, and the copy number counts real copies, so -3 to 0 starts with "(Copy 1)" at program 0.
    // In the third row program 1 is current and is renamed by the second copy, which is why
    // program 2 becomes "(Copy 3) (Copy 2) Src".
    const struct {
        int32_t current, start, end;
        std::vector<std::pair<int, std::string>> names;
    } cases[] = {
        {0, 3, 5, {{3, "(Copy 1) Src"}, {4, "(Copy 2) Src"}, {5, "(Copy 3) Src"}, {6, "Patch 7"}}},
        {0, 0, 1, {{0, "(Copy 1) Src"}, {1, "(Copy 2) (Copy 1) Src"}}},
        {1, 0, 2, {{0, "(Copy 1) Src"}, {1, "(Copy 2) Src"}, {2, "(Copy 3) (Copy 2) Src"}}},
        {2, 126, 400, {{126, "(Copy 1) Src"}, {127, "(Copy 2) Src"}}},
        {2, -3, 0, {{0, "(Copy 1) Src"}, {1, "Patch 2"}}},
    };
    for (const auto& k : cases) {
        Patch p;
        p.patch.SetCurrentProgram(k.current);
        p.patch.names[static_cast<size_t>(k.current)] = "Src";
        p.cutoff->SetDoubleValue(k.current, 2.5);
        p.label->SetValueText(k.current, "copied");
        CopyPrograms(p.patch, k.start, k.end);
        for (const auto& [i, name] : k.names) EXPECT_EQ(p.patch.names[static_cast<size_t>(i)], name) << i;
        // The first program really copied to, which for a negative start is 0.
        const int32_t first = std::max(k.start, 0);
        EXPECT_DOUBLE_EQ(p.cutoff->GetDoubleValue(first), 2.5);
        EXPECT_EQ(p.label->GetValueText(first), "copied");
    }
}

TEST(ProgramChunk, CurrentProgramOutsideTheNamesIsNeverAnIndex) {
    Patch p;
    p.fill();
    const std::vector<uint8_t> before = p.bank();
    // 0x10005 has to stay last, since it is the one value that changes the patch, and the
    // comparison with the earlier bank would fail after it.
    for (int32_t current : {128, 300, -1, 0x10005}) {
        p.patch.current = current;
        const ArchiveBuilder b = chunk_of(kChunkMagic, {11, 12}, {}, {"X"}, {"1", "2"});
        if (current == 0x10005) {
            // The low 16 bits count: program 5.
            ASSERT_TRUE(load(p, b.bytes(), true));
            EXPECT_EQ(p.patch.names[5], "X");
            continue;
        }
        // A current program outside 0 to 127 does not make the load fail; there is simply no
        // program to write to, so names and values stay as they were.
        EXPECT_TRUE(load(p, b.bytes(), true)) << current;
        EXPECT_NO_THROW(MakeProgramChunk(p.patch, true)) << current;
        // The bank's trailer depends on the current program, and the earlier bank was taken at
        // program 0, so it is set back before comparing.
        p.patch.current = 0;
        EXPECT_EQ(p.bank(), before) << current;
    }
}

// ---- through the container module document --------------------------------------------------------

namespace {

// A real container holding a slider, a list entry and a text entry.
struct ContainerPatch {
    ContainerPatch() {
        register_control_types(types);
        top.reset(types.make<CContainer>("Container"));
        cutoff = add("Test Slider", "Cutoff", 31);
        wave = add("Test Choice", "Wave", 32);
        label = add("Test Entry", "Label", 33);
    }
    TestControl* add(const std::string& type, const std::string& name, int32_t id) {
        // The type name must belong to a type that makes a TestControl. The id becomes the key
        // under which the control's values are stored in a chunk.
        auto* c = types.make<TestControl>(type);
        top->AddChild(c);
        c->SetName(name);
        c->SetParameterId(id);
        return c;
    }
    void fill() {
        for (int i = 0; i < kProgramCount; ++i) {
            top->SetProgramName(i, "Sound " + std::to_string(i) + (i % 2 ? ", x=y" : ""));
            cutoff->SetDoubleValue(i, i * 0.5);
            // Values run from -2 to 2 with a period of 5, so program 7 has wave 0, cutoff 3.5 and
            // label "label 7", the numbers the one-program test expects.
            wave->SetIntValue(i, i % 5 - 2);
            label->SetValueText(i, "label " + std::to_string(i));
        }
    }
    std::vector<uint8_t> chunk(bool one_program) {
        void* block = nullptr;
        // The block belongs to the container's side and is not freed here. Copying it at once
        // keeps the result independent of later GetChunk calls.
        const int32_t size = top->GetChunk(&block, one_program);
        const auto* bytes = static_cast<const uint8_t*>(block);
        return std::vector<uint8_t>(bytes, bytes + size);
    }
    // Returns SetChunk's own result, which the tests expect to be 1 for an applied chunk and 0 for
    // a refused one.
    int32_t set(const std::vector<uint8_t>& bytes, bool one_program) {
        return top->SetChunk(bytes.data(), static_cast<int32_t>(bytes.size()), one_program);
    }

    // Declared before the container so that it is destroyed after it: the registered types outlive
    // the objects made from them.
    TestTypes types;
    std::unique_ptr<CContainer> top;
    TestControl* cutoff;
    TestControl* wave;
    TestControl* label;
};

}  // namespace

TEST(ContainerChunk, ProgramsSeeDirectParametersInChildrenOrder) {
    ContainerPatch p;
    // A child added later comes first, so the order is the reverse of construction. This is the
    // unsorted list, not the order in which a chunk stores its parameters.
    EXPECT_EQ(names_of(p.top->GetProgramParameters()), (std::vector<std::string>{"Label", "Wave", "Cutoff"}));
    const std::vector<CDocOb*> all = p.top->ChildObjects();
    EXPECT_EQ(all, p.top->children());
    EXPECT_EQ(p.top->GetUniqueId(), 0);  // no document
}

TEST(ContainerChunk, BankAndOneProgramRoundTrip) {
    ContainerPatch a;
    a.fill();
    const std::vector<uint8_t> bank = a.chunk(false);
    ContainerPatch b;
    EXPECT_EQ(b.set(bank, false), 1);
    for (int i = 0; i < kProgramCount; ++i) {
        EXPECT_EQ(b.top->GetProgramName(i), a.top->GetProgramName(i));
        EXPECT_EQ(b.cutoff->GetDoubleValue(i), i * 0.5);
        EXPECT_EQ(b.wave->control_get_int(i), i % 5 - 2);
        EXPECT_EQ(b.label->GetValueText(i), "label " + std::to_string(i));
    }
    EXPECT_EQ(b.chunk(false), bank);

    // One program: the source's current program into the target's.
    a.top->SetCurrentProgram(7);
    const std::vector<uint8_t> one = a.chunk(true);
    ContainerPatch c;
    c.top->SetCurrentProgram(3);
    EXPECT_EQ(c.set(one, true), 1);
    EXPECT_EQ(c.top->GetProgramName(3), a.top->GetProgramName(7));
    EXPECT_EQ(c.cutoff->GetDoubleValue(3), 3.5);
    EXPECT_EQ(c.wave->control_get_int(3), 0);
    EXPECT_EQ(c.label->GetValueText(3), "label 7");
    EXPECT_EQ(c.top->GetProgramName(7), "Patch 8");
    // The bytes match although the program was number 7 in the source and is number 3 here,
    // because a one-program chunk does not say where it came from.
    EXPECT_EQ(c.chunk(true), one);
}

TEST(ContainerChunk, DamagedChunksChangeNothing) {
    ContainerPatch a;
    a.fill();
    const std::vector<uint8_t> bank = a.chunk(false);
    ContainerPatch b;
    // The target keeps its defaults and is never filled, so even a partly applied bank of the
    // other patch would change these bytes.
    const std::vector<uint8_t> before = b.chunk(false);
    std::vector<uint8_t> wrong_magic = bank;
    // Exclusive or with a nonzero value is sure to change the byte, whatever the magic is.
    wrong_magic[0] ^= 0x55;
    const std::vector<std::vector<uint8_t>> damaged = {
        std::vector<uint8_t>(bank.begin(), bank.end() - 3),
        std::vector<uint8_t>(bank.begin(), bank.begin() + 10),
        wrong_magic,
        {},
    };
    for (const auto& bytes : damaged) {
        EXPECT_EQ(b.set(bytes, false), 0);
        EXPECT_EQ(b.set(bytes, true), 0);
        EXPECT_EQ(b.chunk(false), before);
    }
}

}  // namespace program_chunk_test
