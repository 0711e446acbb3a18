/*
 * Checks the saving and loading of programs as files, either the current program (fxp) or the
 * whole bank (fxb). A file is a big-endian header followed by the chunk that MakeProgramChunk
 * builds, so the tests put the expected bytes together by hand and also use that chunk as a
 * snapshot of a patch's entire state. The usual path is to fill a patch, save it, alter the file,
 * load it into a fresh patch and compare chunks. Failures are expected as recorded messages and
 * not as exceptions. A load that is refused must leave the patch as it was, and a save that fails
 * must leave the old file.
 */
#include "document/programs/fx_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/fourcc.h"
#include "document/programs/program_chunk.h"
#include "tests/panels/test_controls.h"
#include "tests/support/failing_file_seam.h"
#include "tests/support/temp_folder.h"

namespace fx_file_test {

using namespace doc_test;
using namespace ctl_test;

namespace {

// A patch with one numeric and one text control. The patch keeps a pointer into types, so types is
// declared first and outlives it, and a Patch must not be copied or moved.
struct Patch {
    Patch() {
        register_control_types(types);
        patch.registry = &types.registry;
        cutoff = patch.add_control(types, "Test Slider", "Cutoff", 11);
        label = patch.add_control(types, "Test Entry", "Label", 12);
    }
    // Gives every program values of its own, so a mix-up of programs shows. Program 3 becomes
    // "Sound 3" with 1.5 and "L3".
    void fill() {
        for (int i = 0; i < kProgramCount; ++i) {
            patch.names[static_cast<size_t>(i)] = "Sound " + std::to_string(i);
            cutoff->SetDoubleValue(i, i * 0.5);
            label->SetValueText(i, "L" + std::to_string(i));
        }
    }
    TestTypes types;
    TestPatch patch;
    TestControl* cutoff;
    TestControl* label;
};

// A file that cannot be opened reads as empty, so a non-empty result also proves that the file
// exists.
std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Appends the highest byte first, whatever the machine's own order: 128 becomes 00 00 00 80.
void be32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// Copies four characters without the closing zero.
void text4(std::vector<uint8_t>& out, const char* t) { out.insert(out.end(), t, t + 4); }

}  // namespace

TEST(FxFile, ProgramFileBytes) {
    TempFolder tmp;
    Patch p;
    p.fill();
    // A file for one program holds the current one, so program 2 is selected before its name is
    // set and saved.
    p.patch.SetCurrentProgram(2);
    p.patch.names[2] = "ABCDEFGHIJKLMNOPQRSTUVWXY";  // 25 characters
    const std::string path = tmp.file("one.fxp");
    SaveFxFile(p.patch, true, path);
    const std::vector<uint8_t> chunk = MakeProgramChunk(p.patch, true);

    std::vector<uint8_t> expected;
    text4(expected, "CcnK");
    // The size counts what follows its own field. The header has 60 bytes and the first two fields
    // take 8, which leaves 52 plus the chunk.
    be32(expected, static_cast<uint32_t>(52 + chunk.size()));
    text4(expected, "FPCh");
    be32(expected, 1);
    text4(expected, "Kvt1");
    be32(expected, 0);
    be32(expected, 1);
    const std::string name = "ABCDEFGHIJKLMNOPQRS";  // 19 characters
    expected.insert(expected.end(), name.begin(), name.end());
    // The name field runs from byte 28 to 56. The 25 characters are cut to 19 and zeros fill the
    // rest.
    expected.resize(56, 0);
    be32(expected, static_cast<uint32_t>(chunk.size()));
    expected.insert(expected.end(), chunk.begin(), chunk.end());
    EXPECT_EQ(read_file(path), expected);
}

TEST(FxFile, BankFileBytes) {
    TempFolder tmp;
    Patch p;
    p.fill();
    const std::string path = tmp.file("all.fxb");
    SaveFxFile(p.patch, false, path);
    const std::vector<uint8_t> chunk = MakeProgramChunk(p.patch, false);

    std::vector<uint8_t> expected;
    text4(expected, "CcnK");
    // The bank header has 160 bytes, and less the first 8 that is 152.
    be32(expected, static_cast<uint32_t>(152 + chunk.size()));
    text4(expected, "FBCh");
    be32(expected, 1);
    text4(expected, "Kvt1");
    be32(expected, 0);
    be32(expected, 128);
    // Where a program file has its name, a bank has 128 zero bytes, from 28 to 156. The chunk's
    // size follows them.
    expected.resize(156, 0);
    be32(expected, static_cast<uint32_t>(chunk.size()));
    expected.insert(expected.end(), chunk.begin(), chunk.end());
    EXPECT_EQ(read_file(path), expected);
}

TEST(FxFile, FilesRoundTripIntoAFreshPatch) {
    TempFolder tmp;
    Patch a;
    a.fill();
    a.patch.SetCurrentProgram(3);
    SaveFxFile(a.patch, false, tmp.file("bank.fxb"));
    SaveFxFile(a.patch, true, tmp.file("one.fxp"));

    Patch b;
    MessageRecorder messages;
    LoadPrograms(b.patch, false, tmp.file("bank.fxb"));
    EXPECT_TRUE(messages.texts.empty());
    // The owner is told once that its programs have been loaded.
    EXPECT_EQ(b.patch.loaded_hooks, 1);
    EXPECT_EQ(b.patch.names, a.patch.names);
    // Equal chunks mean that names and control values agree in all programs, not just in the ones
    // looked at here.
    EXPECT_EQ(MakeProgramChunk(b.patch, false), MakeProgramChunk(a.patch, false));

    Patch c;
    // A program file goes into whichever program is current, not the one it was saved from.
    // Program 3 of the first patch lands in program 7, and its values are checked there.
    c.patch.SetCurrentProgram(7);
    LoadFxFile(c.patch, true, tmp.file("one.fxp"));
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_EQ(c.patch.names[7], "Sound 3");
    EXPECT_DOUBLE_EQ(c.cutoff->GetDoubleValue(7), 1.5);
    EXPECT_EQ(c.label->GetValueText(7), "L3");
}

// A file is accepted if its id equals the patch's own, or if either of the two is KVdt. Neither a
// foreign id nor 0 gets in.
TEST(FxFile, AcceptsItsOwnIdAndKVdt) {
    TempFolder tmp;
    Patch source;
    source.fill();
    const struct {
        int32_t file_id;
        int32_t own_id;
        bool accepted;
    } cases[] = {
        {text_to_fourcc("Kvt1"), text_to_fourcc("Kvt1"), true},
        {text_to_fourcc("KVdt"), text_to_fourcc("Kvt1"), true},
        {text_to_fourcc("Othr"), text_to_fourcc("Kvt1"), false},
        {text_to_fourcc("Othr"), text_to_fourcc("KVdt"), true},
        {0, text_to_fourcc("Kvt1"), false},
    };
    for (const auto& k : cases) {
        // The id written into the file comes from the patch that saves it, so changing it here
        // produces files of other origins.
        source.patch.unique_id = k.file_id;
        const std::string path = tmp.file("id.fxp");
        SaveFxFile(source.patch, true, path);
        Patch target;
        target.patch.unique_id = k.own_id;
        MessageRecorder messages;
        LoadFxFile(target.patch, true, path);
        if (k.accepted) {
            EXPECT_TRUE(messages.texts.empty()) << k.file_id;
            EXPECT_EQ(target.patch.names[0], "Sound 0");
        } else {
            EXPECT_EQ(messages.texts, std::vector<std::string>{kFxNotCompatibleText}) << k.file_id;
            EXPECT_EQ(target.patch.names[0], "Patch 1");
        }
    }
}

TEST(FxFile, MismatchedMagicsAndSizesAreRefused) {
    TempFolder tmp;
    Patch source;
    source.fill();
    const std::string fxp = tmp.file("good.fxp"), fxb = tmp.file("good.fxb");
    SaveFxFile(source.patch, true, fxp);
    SaveFxFile(source.patch, false, fxb);
    const std::vector<uint8_t> p = read_file(fxp), b = read_file(fxb);

    // Works on a copy and overwrites four bytes from the given offset in big-endian order, as the
    // header stores them. The rows below use 0 and 8 for the two magics, 4 for the byte size, and
    // 56 in a program or 156 in a bank for the chunk size.
    auto patched = [](std::vector<uint8_t> bytes, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (24 - 8 * i));
        return bytes;
    };
    // Each row breaks one thing in an otherwise good file. A chunk size equal to the whole file's
    // size is too large, because the chunk starts only after the 60 or 160 bytes of header.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        bool one_program;
    } cases[] = {
        {"chunk magic", patched(p, 0, 0x43636E4C), true},
        {"bank magic for a program", patched(p, 8, 0x46424368), true},
        {"program magic for a bank", patched(b, 8, 0x46504368), false},
        {"bank file as program", b, true},
        {"chunk beyond the file", patched(p, 56, static_cast<uint32_t>(p.size())), true},
        {"negative chunk size", patched(p, 56, 0x80000000u), true},
        {"byte size beyond the file", patched(p, 4, static_cast<uint32_t>(p.size())), true},
        {"bank chunk beyond the file", patched(b, 156, static_cast<uint32_t>(b.size())), false},
        {"short header", std::vector<uint8_t>(p.begin(), p.begin() + 40), true},
        {"short bank", std::vector<uint8_t>(b.begin(), b.begin() + 100), false},
        {"cut chunk", std::vector<uint8_t>(p.begin(), p.end() - 3), true},
        {"empty", {}, true},
    };
    for (const auto& k : cases) {
        const std::string path = tmp.file(k.one_program ? "bad.fxp" : "bad.fxb");
        write_file(path, k.bytes);
        Patch target;
        // The fresh patch's state before the load; the same bytes are expected after it, which
        // shows that nothing was applied in part.
        const std::vector<uint8_t> before = MakeProgramChunk(target.patch, false);
        MessageRecorder messages;
        EXPECT_NO_THROW(LoadFxFile(target.patch, k.one_program, path)) << k.what;
        EXPECT_EQ(messages.texts, std::vector<std::string>{kFxNotCompatibleText}) << k.what;
        EXPECT_EQ(MakeProgramChunk(target.patch, false), before) << k.what;
    }
}

TEST(FxFile, DamagedChunkInsideAGoodFileChangesNoValue) {
    TempFolder tmp;
    Patch source;
    source.fill();
    const std::string path = tmp.file("x.fxb");
    SaveFxFile(source.patch, false, path);
    std::vector<uint8_t> bytes = read_file(path);
    // The bank's chunk starts at 160. Setting both the first and the last byte of the count makes
    // it absurd in either byte order, while the header stays correct, so the damage is met only
    // when the chunk itself is read.
    bytes[160 + 4] = 0xFF;  // the parameter count
    bytes[160 + 7] = 0x7F;
    write_file(path, bytes);
    Patch target;
    const std::vector<uint8_t> before = MakeProgramChunk(target.patch, false);
    EXPECT_NO_THROW(LoadFxFile(target.patch, false, path));
    EXPECT_EQ(MakeProgramChunk(target.patch, false), before);
}

// Every file that does not fit is refused whole: one message, and neither
// the programs nor the current program's name change.
TEST(FxFile, DamagedFilesAreRefusedWhole) {
    TempFolder tmp;
    Patch source;
    source.fill();
    source.patch.SetCurrentProgram(4);
    const std::string fxp = tmp.file("good.fxp"), fxb = tmp.file("good.fxb");
    SaveFxFile(source.patch, true, fxp);
    SaveFxFile(source.patch, false, fxb);
    struct Case {
        std::string what;
        std::vector<uint8_t> bytes;
        bool one_program;
    };
    std::vector<Case> cases;
    for (const bool one : {true, false}) {
        const std::vector<uint8_t> good = read_file(one ? fxp : fxb);
        const size_t chunk_at = one ? 60 : 160;
        std::vector<size_t> ends;
        // Every field boundary of the header is tried. Inside the chunk, steps of 97 bytes keep
        // the number of files reasonable and still hit varying places.
        for (size_t at = 4; at <= chunk_at; at += 4) ends.push_back(at);
        for (size_t at = chunk_at + 1; at < good.size(); at += 97) ends.push_back(at);
        for (size_t end : ends) {
            cases.push_back({"cut at " + std::to_string(end), std::vector<uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(end)), one});
            std::vector<uint8_t> grown = good;
            // An inserted byte moves everything behind it, so the sizes in the header no longer
            // match the file.
            grown.insert(grown.begin() + static_cast<std::ptrdiff_t>(end), uint8_t{7});
            cases.push_back({"a byte at " + std::to_string(end), grown, one});
        }
        // Extra bytes at the end are refused too: the file must have exactly the length that its
        // header implies.
        for (size_t extra : {1, 8, 4096}) {
            std::vector<uint8_t> longer = good;
            longer.resize(good.size() + extra, 0);
            cases.push_back({"appended " + std::to_string(extra), longer, one});
        }
        // The chunk's value text of the current program's slider.
        std::vector<uint8_t> abc = good;
        // The program file holds program 4, the current one, while in the bank the search takes
        // the value of program 0.
        const std::string value = source.cutoff->GetValueText(one ? 4 : 0);
        const auto at = std::search(abc.begin() + static_cast<std::ptrdiff_t>(chunk_at), abc.end(), value.begin(), value.end());
        ASSERT_NE(at, abc.end());
        // Overwrites in place, so the length and all the sizes stay right and only the number can
        // no longer be read.
        std::copy_n("abc", 3, at);
        cases.push_back({"value abc", abc, one});
        std::vector<uint8_t> magic = good;
        // Flips one bit in the chunk's own first byte. The file header remains valid, so the
        // chunk's check has to catch this.
        magic[chunk_at] ^= 1;
        cases.push_back({"chunk magic", magic, one});
    }
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what + (k.one_program ? " (fxp)" : " (fxb)"));
        const std::string path = tmp.file(k.one_program ? "bad.fxp" : "bad.fxb");
        write_file(path, k.bytes);
        Patch target;
        // Default names count from 1 while programs count from 0, so program 9 is "Patch 10". A
        // name loaded too early would replace it.
        target.patch.SetCurrentProgram(9);
        const std::vector<uint8_t> before = MakeProgramChunk(target.patch, false);
        MessageRecorder messages;
        EXPECT_NO_THROW(LoadFxFile(target.patch, k.one_program, path));
        EXPECT_EQ(messages.texts, std::vector<std::string>{kFxNotCompatibleText});
        EXPECT_EQ(MakeProgramChunk(target.patch, false), before);
        EXPECT_EQ(target.patch.names[9], "Patch 10");
    }
}

// A save that cannot complete (a folder that cannot be written, a full
// disk, a file that cannot take the old one's place) leaves the old file
// byte for byte, no ".part" file and one message.
TEST(FxFile, AFailedSaveKeepsTheOldFile) {
    TempFolder tmp;
    Patch p;
    p.fill();
    using Fault = FailingFileSeam::Fault;
    // A kind of failure and, for the full disk, how many bytes still fit.
    struct Failure {
        Fault fault;
        uint64_t room;
    };
    for (const bool one : {true, false}) {
        const std::string path = tmp.file(one ? "keep.fxp" : "keep.fxb");
        SaveFxFile(p.patch, one, path);
        const std::vector<uint8_t> old = read_file(path);
        // Changes what would be written, so a save that went through would be noticed. The bank
        // pass needs a number other than 99, since its old file already contains the 99 of the
        // first pass.
        p.cutoff->SetDoubleValue(0, one ? 99.0 : 77.0);
        // The full disk is met at once, after 59 bytes and so within the header, in the middle of
        // the file, and 10 bytes before its end.
        const Failure faults[] = {{Fault::read_only_folder, 0}, {Fault::disk_full, 0},
                                  {Fault::disk_full, 59},       {Fault::disk_full, old.size() / 2},
                                  {Fault::disk_full, old.size() - 10}, {Fault::close_fails, 0},
                                  {Fault::replace_fails, 0}};
        for (const auto& f : faults) {
            // Puts both numbers into one trace value: the thousands from 10 upwards give the
            // fault, the rest the room.
            SCOPED_TRACE(static_cast<int>(f.fault) * 10000 + static_cast<int>(f.room));
            // Lives for one pass of the loop, so the fault is gone again when the last save below
            // runs.
            FailingFileSeam seam(f.fault, f.room);
            MessageRecorder messages;
            SaveFxFile(p.patch, one, path);
            EXPECT_EQ(messages.texts, std::vector<std::string>{kFxCouldNotOpenText});
            EXPECT_EQ(read_file(path), old);
            EXPECT_FALSE(std::filesystem::exists(path + ".part"));
        }
        // The same save succeeds without a fault and changes the file, which shows that the faults
        // alone held it back.
        SaveFxFile(p.patch, one, path);
        EXPECT_NE(read_file(path), old);
    }
}

// The chunk has to be obtained before the target is touched. If the file were opened for writing
// first, a refusal would already have cost its three bytes.
TEST(FxFile, SaveDisabledLeavesAnExistingFile) {
    TempFolder tmp;
    Patch p;
    p.patch.refuse_chunk = true;
    const std::string path = tmp.file("keep.fxb");
    write_file(path, {1, 2, 3});
    MessageRecorder messages;
    SaveFxFile(p.patch, false, path);
    EXPECT_EQ(messages.texts, std::vector<std::string>{kFxSaveDisabledText});
    EXPECT_EQ(read_file(path), (std::vector<uint8_t>{1, 2, 3}));
}

TEST(FxFile, OpenFailuresAndNames) {
    TempFolder tmp;
    Patch p;
    MessageRecorder messages;
    // The folder does not exist, so the save fails. It gives the same message as the load of a
    // missing file below.
    SaveFxFile(p.patch, true, tmp.file("missing/x.fxp"));
    LoadFxFile(p.patch, true, tmp.file("missing.fxp"));
    EXPECT_EQ(messages.texts, (std::vector<std::string>{kFxCouldNotOpenText, kFxCouldNotOpenText}));

    // No name and no dialog: nothing happens.
    messages.texts.clear();
    SaveFxFile(p.patch, true, "");
    LoadFxFile(p.patch, true, "");
    EXPECT_TRUE(messages.texts.empty());

    // Stands in for the file dialog. It notes each question with the extension and direction, and
    // returns a prepared name and answer: 1 goes ahead with the name, 2 gives up.
    struct Services : FxFileServices {
        int BrowseForFile(std::string& name, const std::string& extension, bool for_reading) override {
            asked.push_back(extension + (for_reading ? " r" : " w"));
            name = chosen;
            return answer;
        }
        std::string ResolveFileName(const std::string& name, const std::string& extension) override {
            return name + "." + extension;
        }
        std::vector<std::string> asked;
        std::string chosen;
        int answer = 1;
    } services;
    set_fx_file_services(&services);
    services.chosen = tmp.file("chosen");
    SaveFxFile(p.patch, false, "");
    // The dialog returned the name without an extension, and ResolveFileName made it "chosen.fxb"
    // before the file was written.
    EXPECT_FALSE(read_file(tmp.file("chosen.fxb")).empty());
    // The name is still filled in, so the answer alone has to stop the load, and without a
    // message.
    services.answer = 2;
    LoadFxFile(p.patch, false, "");
    EXPECT_EQ(services.asked, (std::vector<std::string>{"fxb w", "fxb r"}));
    EXPECT_TRUE(messages.texts.empty());
    // services is a local object, so its pointer must be withdrawn before the test returns, or
    // later tests would call into a dead object.
    set_fx_file_services(nullptr);
}

TEST(FxFile, OwnersWithTheirOwnFileForm) {
    // An owner that declines the fx form. SavePrograms and LoadPrograms then hand the name to its
    // own methods, and the log shows that the loaded call follows a load but not a save.
    struct Other : ProgramFileOwner {
        bool UsesFxFiles() override { return false; }
        void SaveProgramsOther(bool one, const std::string& name) override { log.push_back("save " + name); }
        void LoadProgramsOther(bool one, const std::string& name) override { log.push_back("load " + name); }
        void OnProgramsLoaded() override { log.push_back("loaded"); }
        std::vector<std::string> log;
    } other;
    SavePrograms(other, true, "a");
    LoadPrograms(other, false, "b");
    EXPECT_EQ(other.log, (std::vector<std::string>{"save a", "load b", "loaded"}));

    FxHeader header;
    // This owner overrides nothing about the header, so the defaults are used, with a program
    // count of 1 even under the bank magic.
    FillFxHeader(other, header, kFxBankMagic);
    const auto bytes = encode_fx_header(header);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "CcnK");
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 12), "FBCh");
    // The count occupies bytes 24 to 27 with the highest first, so a small number sits in byte 27.
    EXPECT_EQ(bytes[27], 1);
    EXPECT_EQ(decode_fx_header(bytes.data()).program_count, 1);
}

}  // namespace fx_file_test
