// Writes a seed corpus for one fuzz target into a folder.
#include <cstdio>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "common/conversions.h"
#include "document/module_registry.h"
#include "document/pin_types.h"
#include "tools/writers/archive_builder.h"
#include "tools/writers/patch_writer.h"
#include "tools/writers/skin_writer.h"
#include "tests/files/sf2_fixtures.h"
#include "tests/fuzz/fuzz_patch.h"
#include "tests/support/riff_writer.h"
#include "tests/support/sf2_writer.h"
#include "tests/support/smf_builder.h"
#include "tests/support/wave_builder.h"

namespace {
// Puts the mode byte first because the fuzz targets take their choices from data[0] and their
// input from data + 1. An older file of the same number is overwritten; if the file can't be
// opened, for instance because the folder does not exist, the seed is dropped silently.
void save(const std::string& dir, int n, uint8_t mode, const ArchiveBuilder& b) {
    const std::string path = dir + "/seed_" + std::to_string(n);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fputc(mode, f);
    std::fwrite(b.bytes().data(), 1, b.size(), f);
    std::fclose(f);
}

// Skin blocks: mode 2 reads PNG streams, mode 6 raw pixels.
std::vector<std::pair<uint8_t, ArchiveBuilder>> skin_seeds() {
    std::vector<std::pair<uint8_t, ArchiveBuilder>> out;
    SkinFields standard{"default"};
    SkinImageFields knob = make_test_image("knob", 8, 24, 1);
    // Three frames of 8 rows, numbered 0 to 2, fill the height of 24.
    knob.frame_width = 8;
    knob.frame_height = 8;
    knob.last_frame = 2;
    standard.images = {knob, make_test_image("background", 6, 6, 2)};
    standard.fonts = {{"control_label", "Arial", 12, 0xFFFFFF}, {"tty", "Courier New", 11, 0x00FF00}};
    SkinFields blue{"Blue"};
    blue.images = {make_test_image("button", 4, 8, 3)};
    for (int32_t version : {94994, 94960}) {
        ArchiveBuilder b;
        b.set_file_version(version);
        // The third skin's name differs from the first only in case.
        write_skin_block(b, {standard, blue, SkinFields{"DEFAULT"}});
        // The mode has to agree with the version the block was written for: bit 2 makes
        // fuzz_archive.cpp read as 94960, and without it the reader uses 94994.
        out.emplace_back(version < 94961 ? 6 : 2, b);
    }
    // Contradicts itself: a raw count of 7 for a 4 by 4 image, and frames of no height. It is
    // written as raw pixels, hence mode 6.
    SkinImageFields damaged = make_test_image("bad", 4, 4, 4);
    damaged.raw_count = 7;
    damaged.frame_height = 0;
    ArchiveBuilder raw;
    raw.set_file_version(94960);
    write_skin_block(raw, {SkinFields{"default", {damaged}, {}}});
    out.emplace_back(6, raw);
    SkinImageFields cut = make_test_image("cut", 4, 4, 5);
    std::vector<uint8_t> stream = encode_png(4, 4, cut.pixels);
    // Half of a valid stream, so the decoder gets a proper start and then runs out of data.
    stream.resize(stream.size() / 2);
    cut.png_stream = stream;
    ArchiveBuilder png;
    write_skin_block(png, {SkinFields{"default", {cut}, {}}});
    out.emplace_back(2, png);
    // Past finding: an IDAT chunk claiming 2 GB made the decoder allocate it.
    ArchiveBuilder oversized;
    write_skin_block(oversized, {oversized_png_skin()});
    out.emplace_back(2, oversized);
    return out;
}

// Each block below makes one archive, which main saves with mode 0 so that it is read as a run of
// objects. The PatchWriter owns the modules and wires a block describes, and what is passed to
// write() sets the order in the archive.
std::vector<ArchiveBuilder> archive_seeds() {
    std::vector<ArchiveBuilder> out;
    {
        ArchiveBuilder b;
        // The list's three elements are a new object, a reference back to that same object through
        // f, and a string array.
        b.object("CObList");
        b.count(3);
        const int f = b.object("imbedded_file");
        b.text("sub\\x.dll").i32(4).raw(std::vector<uint8_t>{1, 2, 3, 4});
        b.ref(f);
        b.object("CStringArray");
        // The text of 300 characters is longer than a single length byte can state.
        b.strings({"a", "bb", std::string(300, 'c')});
        out.push_back(b);
    }
    {
        ArchiveBuilder b;
        b.set_big_tags(true);
        b.object("CByteArray");
        b.count(2).byte(1).byte(2);
        b.object("CByteArray");
        b.count(0);
        out.push_back(b);
    }
    // Modules with pins of every class and wires between them, at an old
    // and the current file version.
    for (const int32_t v : {37, 94994}) {
        // Built afresh for each version, so both archives describe the same patch and differ by
        // what the version changes in the writing.
        PatchWriter w(GetModuleRegistry());
        auto& a = w.module_without_pins("Group", 43);
        auto& b2 = w.module_without_pins("", 10);
        auto& out_pin = a.add_pin(0, "1");
        out_pin.direction = DR_OUT;
        auto& in_pin = b2.add_pin(0, "2");
        auto& io = a.add_pin(1, "");
        io.cls = PatchWriter::PinClass::io;
        io.direction = DR_CONTAINER_IO;
        io.partner = &b2.add_pin(1, "");
        io.partner->cls = PatchWriter::PinClass::io;
        // Closes the pair: each of the two io pins now names the other as its partner.
        io.partner->partner = &io;
        a.add_controled_pin(2, "K", DR_OUT, DT_FSAMPLE);
        b2.add_feature_pin(PatchWriter::PinClass::feature3, 0, "F", DR_IN, DT_FLOAT, "", true);
        auto& wire = w.connect(out_pin, in_pin);
        ArchiveBuilder b;
        b.set_file_version(v);
        w.write(b, a);
        w.write(b, b2);
        w.write(b, wire);
        out.push_back(b);
    }
    // The panel objects: a tabbed box tagging a module, a panel group and a
    // sub panel met inside its list.
    {
        PatchWriter w(GetModuleRegistry());
        auto& m = w.module_without_pins("Group", 43);
        auto& group = w.panel_box();
        auto& portal = w.portal();
        portal.target = "Synth";
        auto& tabs = w.tab_box();
        tabs.tag(m, 1).tag(group, 0).tag(portal, 2);
        ArchiveBuilder b;
        // Only the box and the module are written directly; the group and the portal get into the
        // archive through the box's tags.
        w.write(b, tabs);
        w.write(b, m);
        out.push_back(b);
    }
    // The module documents of their own classes: a multistage envelope with
    // its texts, a feedback delay wired into it, a switch.
    {
        PatchWriter w(GetModuleRegistry());
        auto& env = w.module("Multistage Env");
        // The first text is complete, while the second breaks off inside its last bracket.
        env.control->texts = {"(0.1,1.0)S(0.4,0.8)(1.0,0.0)", "(0.2,0.5)(0.3"};
        auto& fd = w.module("Feedback Delay");
        auto& sw = w.module_without_pins("Switch (1->Many)", 38);
        sw.class_name = "CSwitch";
        auto& wire = w.connect(fd.pin("Audio Out"), env.pin("Gate"));
        ArchiveBuilder b;
        b.set_file_version(94994);
        w.write(b, env);
        w.write(b, fd);
        w.write(b, sw);
        w.write(b, wire);
        out.push_back(b);
    }
    // A module-library module whose library is missing (the placeholder
    // keeps its pins and wires), wired to a group.
    {
        PatchWriter w(GetModuleRegistry());
        auto& lib = w.module_without_pins("Missing Library", -1);
        lib.class_name = "CPlugin";
        lib.module_id = std::make_unique<std::string>("Missing Library");
        // The pins are added as 2, 0 and 25, neither in order nor without gaps, so the reader
        // can't take a pin's place in the list for its number.
        auto& lib_out = lib.add_pin(2, "");
        lib_out.direction = DR_OUT;
        lib.add_pin(0, "0.3");
        lib.add_pin(25, "beyond the placeholder's pins");
        auto& group = w.module_without_pins("Group", 43);
        auto& in = group.add_pin(0, "");
        auto& wire = w.connect(lib_out, in);
        ArchiveBuilder b;
        b.set_file_version(94994);
        w.write(b, lib);
        w.write(b, group);
        w.write(b, wire);
        out.push_back(b);
    }
    // The MIDI documents: a keyboard with its panel rectangle, an automator
    // wired to a drum trigger.
    {
        PatchWriter w(GetModuleRegistry());
        auto& kb = w.module("KeyBoard");
        auto& automator = w.module("MIDI Automator");
        auto& drums = w.module("Drum Trigger");
        auto& wire = w.connect(automator.pin("MIDI Out"), drums.pin("MIDI In"));
        ArchiveBuilder b;
        b.set_file_version(94994);
        w.write(b, kb);
        w.write(b, automator);
        w.write(b, drums);
        w.write(b, wire);
        out.push_back(b);
    }
    return out;
}

// Mode 1 of fuzz_archive.cpp reads a text and then a count in turn, so the chain must alternate
// the same way. It holds five pairs where the target asks for 64, so reading also runs past the
// end.
std::vector<ArchiveBuilder> text_seeds() {
    using F = ArchiveBuilder::TextForm;
    ArchiveBuilder b;
    // The length form is forced on texts that would fit the shortest one. The count 70000 is above
    // 65535 and so does not fit in 16 bits.
    b.text("abc", F::byte).count(1).text("word", F::word).count(70000).text("dw", F::dword).count(2);
    b.text_utf16(u"wide").count(0).text("q", F::qword).count(5);
    return {b};
}
// Chunks of the fuzz patch (mode byte: bit 0 one program, the rest the
// current program) and chunks in the two other key forms.
std::vector<std::pair<uint8_t, std::vector<uint8_t>>> chunk_seeds() {
    std::vector<std::pair<uint8_t, std::vector<uint8_t>>> out;
    fuzz::FuzzPatch patch;
    // A new FuzzPatch stands at program 3, and 3 << 1 gives 6, so the target loads the bank with
    // the same current program it was made with. The next seed sets bit 0 as well, giving 7 for
    // one program.
    out.emplace_back(uint8_t{6}, MakeProgramChunk(patch, false));
    out.emplace_back(uint8_t{7}, MakeProgramChunk(patch, true));
    ArchiveBuilder by_name;
    // Two parameter names and two program names call for the four values that follow. The names
    // come in another order than the patch's controls, and "Cutoff" matches two of them.
    by_name.i32(kChunkMagicByName).i32(2).text("Wave").text("Cutoff").i32(2).text("A").text("B");
    by_name.text("1").text("2").text("0.5").text("0.25");
    out.emplace_back(uint8_t{0}, by_name.bytes());
    ArchiveBuilder by_position;
    // Three entries and one program name, so three values follow. The numbers 7, 8 and 9 are none
    // of the patch's ids, which run from 1 to 5, and "x" is not a number.
    by_position.i32(kChunkMagicByPosition).i32(3).i32(7).i32(8).i32(9).i32(1).text("P");
    by_position.text("1").text("x").text("3");
    out.emplace_back(uint8_t{1}, by_position.bytes());
    return out;
}

// The saved states of the control patch (mode bit 7): its bank at a few
// current programs, the same without the trailer (as older versions saved
// it), and one program.
std::vector<std::pair<uint8_t, std::vector<uint8_t>>> stored_state_seeds() {
    std::vector<std::pair<uint8_t, std::vector<uint8_t>>> out;
    fuzz::StoredPatch stored;
    CContainer* patch = stored.patch();
    // Without a patch there is nothing to save, so the list stays empty and no seed is written.
    if (!patch) return out;
    for (int32_t program : {0, 5, 15}) {
        // Set before the chunks are made, so that they and the mode byte speak of the same
        // program.
        patch->SetCurrentProgram(program);
        std::vector<uint8_t> bank = MakeProgramChunk(*patch, false);
        // The shift binds tighter than the or: program 5 gives 0x80 | 10 = 0x8A, and 0x8B below
        // with bit 0 set for one program.
        out.emplace_back(static_cast<uint8_t>(0x80 | program << 1), bank);
        // The whole bank has already been copied into out, so cutting the trailer here changes
        // only the seed that comes next.
        bank.resize(bank.size() - kChunkTrailerSize);
        out.emplace_back(static_cast<uint8_t>(0x80 | program << 1), bank);
        out.emplace_back(static_cast<uint8_t>(0x81 | program << 1), MakeProgramChunk(*patch, true));
    }
    return out;
}

// The fx-file form of the fuzz patch's chunks (mode byte: bit 0 one program).
std::vector<uint8_t> fx_bytes(bool one_program) {
    fuzz::FuzzPatch patch;
    const std::vector<uint8_t> chunk = MakeProgramChunk(patch, one_program);
    FxHeader h;
    FillFxHeader(patch, h, one_program ? kFxProgramMagic : kFxBankMagic);
    const auto n = static_cast<int32_t>(chunk.size());
    std::vector<uint8_t> out;
    if (one_program) {
        h.chunk_size = n;
        // The size leaves out the first two fields of 4 bytes each, the file magic and the size
        // itself. A program's chunk starts at byte 60, which gives 52 + n; a bank's starts at 160,
        // which gives 152 + n.
        h.byte_size = 52 + n;
        copy_to_buffer("Name", h.name, 20);
    } else {
        h.program_count = 128;
        h.byte_size = 152 + n;
    }
    const auto header = encode_fx_header(h);
    out.assign(header.begin(), header.end());
    if (!one_program) {
        // Zeroes fill the gap up to the chunk. This must come before the size is stored, since
        // bytes 156 to 159 have to exist to be assigned.
        out.resize(kFxBankChunkOffset, 0);
        // The chunk size goes in most significant byte first: n = 0x00012345 is stored as 00 01 23
        // 45.
        for (int i = 0; i < 4; ++i) out[156 + static_cast<size_t>(i)] = static_cast<uint8_t>(n >> (24 - 8 * i));
    }
    out.insert(out.end(), chunk.begin(), chunk.end());
    return out;
}
}  // namespace

// Takes the target's name and an existing folder, and returns 2 when either is missing. An unknown
// name writes nothing and still returns 0. The counter n runs through all seeds of a run, so a
// second run into the same folder replaces the files of the first.
int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const std::string target = argv[1], dir = argv[2];
    int n = 0;
    if (target == "fuzz_archive") {
        for (const auto& b : archive_seeds()) save(dir, n++, 0, b);
        for (const auto& b : text_seeds()) save(dir, n++, 1, b);
        for (const auto& [mode, b] : skin_seeds()) save(dir, n++, mode, b);
    }
    if (target == "fuzz_chunk") {
        for (const auto& [mode, bytes] : stored_state_seeds()) {
            // save takes an ArchiveBuilder, which serves here only to carry the finished bytes.
            ArchiveBuilder b;
            b.raw(bytes);
            save(dir, n++, mode, b);
        }
        for (const auto& [mode, bytes] : chunk_seeds()) {
            ArchiveBuilder b;
            b.raw(bytes);
            save(dir, n++, mode, b);
        }
    }
    if (target == "fuzz_fx_file") {
        for (const bool one : {true, false}) {
            ArchiveBuilder b;
            b.raw(fx_bytes(one));
            // The mode must match the form of the file, as bit 0 tells the target whether to load
            // a program or a bank.
            save(dir, n++, one ? 1 : 0, b);
        }
    }
    if (target == "fuzz_riff" || target == "fuzz_sf2") {
        // Both targets get the same files, since a SoundFont bank is a RIFF file too; each thus
        // also meets a form that is not its main one.
        std::vector<Bytes> files = {sf_test::test_bank().write()};
        Bytes fmt;
        // PCM, stereo, 16 bits: a frame takes 2 * 2 = 4 bytes, and 44100 * 4 = 176400 bytes a
        // second. The fields must stay in this order.
        put_le16(fmt, 1);
        put_le16(fmt, 2);
        put_le32(fmt, 44100);
        put_le32(fmt, 176400);
        put_le16(fmt, 4);
        put_le16(fmt, 16);
        // The "odd " chunk has three bytes, and RIFF pads odd lengths, so a walker has to skip one
        // byte more than the chunk states.
        files.push_back(riff_form("WAVE", {riff_chunk("fmt ", fmt), riff_list("INFO", {riff_chunk("odd ", {1, 2, 3})}),
                                           riff_chunk("data", Bytes(64, 7))}));
        // A bank with one sample, one instrument and one preset, each index 0 pointing at the only
        // entry of its kind.
        Sf2Bank one;
        one.add_sample(Sf2Sample::ramp("r", 20));
        one.add_instrument("i", {{{gen(54, 1), gen_sample(0)}}});
        one.add_preset("p", 0, 0, {{{gen_instrument(0)}}});
        files.push_back(one.write());
        for (const Bytes& f : files) {
            ArchiveBuilder b;
            b.raw(f);
            // For the RIFF target 16 means start at byte 0 and copy the chunks; for the SoundFont
            // target 0 selects bank 0.
            save(dir, n++, target == "fuzz_riff" ? 16 : 0, b);
        }
    }
    if (target == "fuzz_smf") {
        SmfTrack a;
        // The pair {62, 90} brings no status byte and leans on the running status of the note
        // before it. The pair {61, 5} does the same after a sysex, which in a MIDI file cancels
        // running status.
        a.tempo(0, 500000).on(0, 0, 60, 100).data(48, {62, 90}).sysex(0, {1, 2, 0xF7}).data(0, {61, 5});
        a.msg(10, 0xC3, {7}).off(96, 0, 60).end(0);
        SmfTrack b;
        // The pair {36, 0} is a note-on with velocity 0 under running status, which MIDI treats as
        // a note-off.
        b.on(24, 9, 36, 100).data(24, {36, 0}).meta(0, 0x03, {'d'}).end(0);
        // The first file has a chunk of unknown type between its tracks, which a reader must step
        // over. The division 0xE728 has its top bit set and so means time code: 0xE7 is -25, for
        // 25 frames a second, and 0x28 is 40 ticks a frame, which makes 1000 ticks a second. The
        // last track stops inside a delta time, as 0x81 and 0x82 both announce a further byte.
        const std::vector<Bytes> files = {
            smf_file(1, 96, {smf_track(a), smf_chunk("XUNK", {1, 2, 3}), smf_track(b)}),
            smf_file(0, 480, {smf_track(a)}),
            smf_file(0, 0xE728, {smf_track(b)}),
            smf_file(0, 12, {smf_track(SmfTrack().on(0, 0, 60, 1).raw({0x81, 0x82}))}),
        };
        for (const Bytes& f : files)
            for (uint8_t mode : {0, 1, 2, 5}) {
                ArchiveBuilder bytes;
                bytes.raw(f);
                save(dir, n++, mode, bytes);
            }
    }
    if (target == "fuzz_wav") {
        std::vector<Bytes> files;
        WaveLayout mono;
        // Holds both ends of the 16-bit range, where scaling to float is most likely to go wrong.
        mono.data = pcm16({0, 100, -100, 32767, -32768, 5, 6, 7});
        mono.has_loop = true;
        mono.loop = {1, 2, 6};
        files.push_back(wave_file(mono));
        WaveLayout stereo8;
        stereo8.channels = 2;
        stereo8.bits = 8;
        // Six bytes in two channels make three frames. WAVE stores 8-bit samples unsigned, so 128
        // is silence and 0 and 255 are the extremes.
        stereo8.data = pcm8({0, 128, 255, 1, 2, 3});
        stereo8.before.push_back(riff_chunk("odd ", {1, 2, 3}));
        files.push_back(wave_file(stereo8));
        WaveLayout flt;
        // Format tag 3 is IEEE float in a WAVE file, which goes with the 32 bits and the float
        // data.
        flt.tag = 3;
        flt.bits = 32;
        flt.data = float32({0.5f, -0.5f, 1.0f});
        files.push_back(wave_file(flt));
        for (const Bytes& f : files)
            for (uint8_t mode : {0, 0xFF, 0x55}) {
                ArchiveBuilder bytes;
                bytes.raw(f);
                save(dir, n++, mode, bytes);
            }
    }
    return 0;
}
