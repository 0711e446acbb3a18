// Every reader of outside data against a count or length claiming
// gigabytes: the input is refused, or read only as far as it holds, and no
// single allocation is larger than a bound proportional to the input.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/cfile.h"
#include "document/archive/archive.h"
#include "document/archive/byte_source.h"
#include "document/archive/collections.h"
#include "document/imbedded_file.h"
#include "document/load_version.h"
#include "document/programs/fx_file.h"
#include "document/programs/program_chunk.h"
#include "gui/skins/anim_bitmap.h"
#include "gui/skins/png_reader.h"
#include "gui/skins/skin_bitmap.h"
#include "gui/skins/skin_info.h"
#include "gui/skins/skin_manager.h"
#include "hosting/vst_fx_file.h"
#include "hosting/vst_stored_state.h"
#include "modules/files/smf_sequence.h"
#include "modules/files/soundfont_bank.h"
#include "modules/files/wav_reader.h"
#include "tests/document/test_modules.h"
#include "tests/engine/alloc_counter.h"
#include "tests/fuzz/fuzz_patch.h"
#include "tools/writers/archive_builder.h"
#include "tools/writers/png_encoder.h"
#include "tests/support/riff_writer.h"
#include "tests/support/sf2_writer.h"
#include "tools/writers/skin_writer.h"
#include "tests/support/smf_builder.h"
#include "tests/support/temp_folder.h"
#include "tests/support/vst_patch.h"
#include "tests/support/wave_builder.h"

namespace reader_bounds_test {

namespace {

// What a reader may take: a few times its input, and a fixed amount for its
// own buffers.
constexpr size_t kBytesPerInputByte = 64;
// Small inputs are governed by this part: 100 bytes may cause a block of 6400 + 262144 = 268544
// bytes at most.
constexpr size_t kFixedBytes = 256 * 1024;

// 16 below 2^32: the largest kind of claim for an unsigned field, and -16 if a reader takes it as
// signed. Adding an 8-byte chunk header still does not wrap in 32 bits.
constexpr uint32_t kFourGigabytes = 0xFFFFFFF0u;
// 15 below the largest int32_t, so it stays positive in a signed field and a check for negative
// counts alone will not catch it.
constexpr int32_t kTwoGigabytes = 0x7FFFFFF0;

// Most significant byte first, as PNG and fx files store numbers. The caller must make sure that
// four bytes exist at the offset.
void put_be32_at(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (24 - 8 * i));
}
// Least significant byte first, as RIFF and BMP files store numbers, with the same need for four
// existing bytes.
void put_le32_at(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// A file that cannot be opened gives an empty result, the same as an empty file, so callers have
// to check the size before patching.
Bytes file_bytes(const std::string& path) {
    Bytes out;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        // Kept as int so that a data byte of 0xFF stays distinct from EOF.
        int c;
        while ((c = std::fgetc(f)) != EOF) out.push_back(static_cast<uint8_t>(c));
        std::fclose(f);
    }
    return out;
}

// ---- PNG ---------------------------------------------------------------------------------------

Bytes small_png() {
    const SkinImageFields f = make_test_image("p", 16, 16, 4);
    return encode_png(16, 16, f.pixels);
}

// A stream whose header claims another size over the same image data.
Bytes png_claiming_size(uint32_t width, uint32_t height) {
    // The header chunk comes first in a PNG, with the width at offset 0 of its data and the height
    // at 4. The claim 65536 x 65536 is 2^32 pixels, which wraps to 0 in 32-bit arithmetic.
    std::vector<PngChunk> chunks = png_chunks(small_png());
    put_be32_at(chunks.at(0).data, 0, width);
    put_be32_at(chunks.at(0).data, 4, height);
    return png_stream(chunks);
}

// The sizes start at -1 so that finding 0 proves the reader cleared them itself on failure.
bool png_refused(const Bytes& b) {
    int32_t w = -1, h = -1;
    std::vector<uint32_t> px;
    return !PngReadMemory(b.data(), b.size(), w, h, px) && w == 0 && h == 0 && px.empty();
}

// ---- BMP ---------------------------------------------------------------------------------------

// A 24-bit picture whose header claims another size, depth and compression.
Bytes bmp_claiming(int32_t side, uint16_t bits, uint32_t compression, const Bytes& data) {
    // Keeps the 14-byte file header and the 40-byte info header of a one-pixel picture, then
    // overwrites width (18), height (22), depth (28) and compression (30). The file size at offset
    // 2 is set to the true length, so only the picture's claims are false. At 24 bits, 16384 x
    // 16384 would need 805306368 bytes.
    Bytes b = encode_bmp(1, 1, {0x808080});
    b.resize(54);
    put_le32_at(b, 18, static_cast<uint32_t>(side));
    put_le32_at(b, 22, static_cast<uint32_t>(side));
    b[28] = static_cast<uint8_t>(bits);
    b[29] = static_cast<uint8_t>(bits >> 8);
    put_le32_at(b, 30, compression);
    b.insert(b.end(), data.begin(), data.end());
    put_le32_at(b, 2, static_cast<uint32_t>(b.size()));
    return b;
}

// ---- archives ----------------------------------------------------------------------------------

// Reads the bytes with `read` at a file version; true when the archive
// refused them or `read` says it read only what they hold.
bool archive_read(const Bytes& bytes, int32_t version, const std::function<bool(CArchive&)>& read) {
    // The scope sets the file version for as long as the read lasts. A callback that returns false
    // after reading to its end therefore means the claim was accepted; only CArchiveException
    // counts as a refusal, and other exceptions pass through.
    LoadVersionScope v(version);
    MemorySource source(bytes.data(), bytes.size());
    try {
        CArchive ar(source);
        return read(ar);
    } catch (const CArchiveException&) {
        return true;
    }
}

Bytes skin_block(const SkinFields& skin, int32_t version) {
    ArchiveBuilder b;
    b.set_file_version(version);
    write_skin_block(b, {skin});
    return b.bytes();
}

// The skin block read into a manager of its own: refused, or its image
// left empty.
bool skin_image_refused(const Bytes& bytes, int32_t version) {
    // The local manager is installed as the shared instance for the read. A thrown archive
    // exception, a missing "default" skin and a null "knob" image all count as refused.
    SkinManager skins;
    SkinManager::SetInstance(&skins);
    const bool refused = archive_read(bytes, version, [&](CArchive& ar) {
        skins.Serialize(ar);
        SkinInfo* skin = skins.FindSkin("default");
        if (!skin) return true;
        CAnimBitmap* image = skin->GetBitmap("knob", false);
        const bool empty = image == nullptr;
        // GetBitmap handed out a reference, so an image that did load is released before the
        // manager goes away.
        if (image) image->Release();
        return empty;
    });
    // Cleared before the local manager is destroyed, or the shared pointer would dangle into the
    // next row.
    SkinManager::SetInstance(nullptr);
    return refused;
}

// The damage is done to the description of a good image, so each row differs from a readable skin
// in just the fields it changes.
SkinFields skin_with(const std::function<void(SkinImageFields&)>& damage) {
    SkinImageFields knob = make_test_image("knob", 16, 16, 2);
    damage(knob);
    return SkinFields("default", {knob});
}

// ---- SoundFont, MIDI and WAVE files ------------------------------------------------------------

Bytes phdr_record(const char* name) {
    // A preset header takes 38 bytes, the first 20 of them the name; the remaining fields stay
    // zero.
    Bytes r(38, 0);
    for (size_t i = 0; name[i] && i < 20; ++i) r[i] = static_cast<uint8_t>(name[i]);
    return r;
}

Bytes soundfont(const Bytes& smpl, const Bytes& phdr) {
    return riff_form("sfbk", {riff_list("sdta", {smpl}), riff_list("pdta", {phdr})});
}

// A non-zero result is a refusal. A bank that does load may report no more than its bytes can
// hold, at 2 bytes a sample and 38 a preset: a file of 380 bytes allows up to 190 samples and 10
// presets.
bool soundfont_bounded(const Bytes& b) {
    CMemFile file(b.data(), b.size());
    auto* bank = new SoundFontBank();
    // This reference keeps the bank alive through the checks and is given back by the release at
    // the end.
    bank->add_ref();
    const int r = bank->sf2_read(file);
    // The sample count is widened to 64 bits first, because doubling a huge 32-bit count could
    // wrap to a small number and pass.
    const bool bounded = r != 0 || (uint64_t{bank->sample_count()} * 2 <= b.size() &&
                                    static_cast<size_t>(bank->preset_count()) * 38 <= b.size());
    SoundFontBank::release(bank);
    return bounded;
}

// Loading is allowed, but then the sequence must have noted a problem and hold no more than the
// one track that is really there.
bool midi_file_bounded(const Bytes& b) {
    smf_sequence s;
    if (s.smf_load(b, 44100.0) != smf_sequence::SMF_LOADED) return true;
    return s.track_count() <= 1 && s.problems() != 0;
}

// A loaded file must report no more data than the whole file holds, and its loop must end within
// that data.
bool wave_bounded(const Bytes& b) {
    wav_reader reader;
    if (reader.wav_load(std::make_unique<CMemFile>(b.data(), b.size())) != wav_reader::WAV_LOADED) return true;
    return reader.data_size() <= b.size() && (!reader.has_loop() || reader.loop_end() <= reader.data_size());
}

// Eight 16-bit values, so the honest data size is 16 bytes.
WaveLayout short_wave() {
    WaveLayout w;
    w.data = pcm16({1, 2, 3, 4, 5, 6, 7, 8});
    return w;
}

// The "data" chunk of a WAVE file with its size field replaced.
Bytes wave_with_data_size(uint32_t claimed) {
    Bytes b = wave_file(short_wave());
    // Searches from just past the 12-byte RIFF header, byte by byte, and changes the first "data"
    // tag found. The bound of 8 leaves room for the tag and the size field written after it.
    for (size_t at = 12; at + 8 <= b.size(); ++at)
        if (b[at] == 'd' && b[at + 1] == 'a' && b[at + 2] == 't' && b[at + 3] == 'a') {
            put_le32_at(b, at + 4, claimed);
            break;
        }
    return b;
}

// ---- program chunks and fx files ---------------------------------------------------------------

bool chunk_refused(const Bytes& b) {
    // Refusal means a false result together with exactly one message to the user; a silent failure
    // or a repeated message fails the row.
    fuzz::FuzzPatch patch;
    doc_test::MessageRecorder messages;
    alloc_counter::start();  // the patch is made before
    return !LoadProgramChunk(patch, b.data(), b.size(), false) && messages.texts.size() == 1;
}

// The fuzz patch's own program or bank file, its chunk size replaced.
Bytes fx_file_claiming(bool one_program, uint32_t chunk_size) {
    TempFolder tmp;
    const std::string path = tmp.file(one_program ? "p.fxp" : "p.fxb");
    fuzz::FuzzPatch patch;
    SaveFxFile(patch, one_program, path);
    Bytes b = file_bytes(path);
    // The size field sits at offset 56 in a program file, and in the four bytes just before the
    // chunk itself in a bank file.
    const size_t at = one_program ? 56 : kFxBankChunkOffset - 4;
    // If saving gave a short or empty file, it is returned unpatched instead of being written past
    // its end.
    if (b.size() >= at + 4) put_be32_at(b, at, chunk_size);
    return b;
}

bool fx_file_refused(const Bytes& b, bool one_program) {
    TempFolder tmp;
    const std::string path = tmp.file(one_program ? "x.fxp" : "x.fxb");
    write_bytes(path, b);
    fuzz::FuzzPatch patch;
    doc_test::MessageRecorder messages;
    alloc_counter::start();  // the file is written before
    LoadFxFile(patch, one_program, path);
    // LoadFxFile's outcome is judged by its message: exactly one, with the "not compatible" text.
    return messages.texts == std::vector<std::string>{kFxNotCompatibleText};
}

// A hosted plug-in's parameter-form file, its first program's value count
// replaced.
Bytes vst_fx_claiming(bool bank, uint32_t values) {
    // Starts from a well-formed file with two values in each program, so the count is the one
    // false field.
    VstFxFile f;
    f.bank = bank;
    f.programs.resize(bank ? 2 : 1);
    for (VstFxProgram& p : f.programs) p.values = {0.5f, 0.25f};
    Bytes b = write_vst_fx_file(f);
    // The value count is at offset 24 of a program record. In a bank the first record follows the
    // bank header, so that length is added.
    put_be32_at(b, (bank ? kFxBankHeader : 0) + 24, values);
    return b;
}

// The limits passed in are the largest int32_t, so they refuse nothing and the reader has to
// compare the counts with the bytes it was given. An error text is required as well.
bool vst_fx_refused(const Bytes& b, bool bank) {
    VstFxFile file;
    std::string error;
    // A plug-in that claims as many parameters and programs as it likes.
    return !read_vst_fx_file(b, bank, 0x7FFFFFFF, 0x7FFFFFFF, file, error) && !error.empty();
}

// The damage is applied to the fields before they are written, so the false counts sit at their
// proper places in the stream.
Bytes vst_state(const std::function<void(VstStateFields&)>& damage) {
    VstStateFields s = gain_plugin_state("test_vst_gain.dll", 0.5f);
    damage(s);
    ArchiveBuilder b;
    write_vst_state(b, s);
    return b.bytes();
}

// Reading through to the end returns false, so the row passes only if the reader throws an archive
// exception.
bool vst_state_refused(const Bytes& b) {
    return archive_read(b, kCurrentFileVersion, [](CArchive& ar) {
        read_vst_stored_state(ar, kCurrentFileVersion);
        return false;
    });
}

// The same rule for a class that serializes itself: a default-constructed object must throw while
// loading.
template <class T>
bool object_refused(const Bytes& b) {
    return archive_read(b, kCurrentFileVersion, [](CArchive& ar) {
        T object;
        object.Serialize(ar);
        return false;
    });
}

Bytes archive(const std::function<void(ArchiveBuilder&)>& write) {
    ArchiveBuilder b;
    write(b);
    return b.bytes();
}

// One case: the label for failure output, the false input, and a check that returns true if the
// reader refused it or stayed within what it holds.
struct Row {
    const char* what;
    Bytes input;
    std::function<bool(const Bytes&)> refused_or_bounded;
};

}  // namespace

TEST(ReaderBounds, ClaimsOfGigabytesAreRefusedOrBoundedByTheInput) {
    // Skin images are written as raw pixels at version 94960 and as PNG streams at the current
    // one, so each skin row is built and read with the same version.
    const int32_t raw = 94960, png = kCurrentFileVersion;
    TempFolder tmp;
    // Makes a check for one picture file. The path is captured by value because the check runs
    // later, inside the row loop, while the temporary folder still exists.
    auto image_file = [&](const char* name) {
        return [path = tmp.file(name)](const Bytes& b) {
            write_bytes(path, b);
            CSkinBitmap image;
            alloc_counter::start();  // the file is written before
            // For these files the expected outcome is a LoadFile that returns true but leaves the
            // image without pixels.
            return image.LoadFile(path, -1, -1) && !image.has_pixels();
        };
    };
    // All inputs are built here, before the loop starts counting, so the writers' own allocations
    // are not charged to the readers.
    const Row rows[] = {
        // PNG streams, decoded.
        {"png: an IDAT chunk claiming 2 GB", png_with_idat_length(small_png(), 2000000000u), png_refused},
        {"png: a tEXt chunk claiming 4 GB", [] {
             std::vector<PngChunk> c = png_chunks(small_png());
             // Inserted directly after the header chunk, where the decoder meets it before any
             // image data; three real bytes stand behind the claim.
             c.insert(c.begin() + 1, PngChunk{"tEXt", {'a', 0, 'b'}, kFourGigabytes});
             return png_stream(c);
         }(), png_refused},
        {"png: a 16384 x 4096 header over 16 x 16 pixels of data", png_claiming_size(16384, 4096), png_refused},
        {"png: a 65536 x 65536 header", png_claiming_size(65536, 65536), png_refused},
        {"png file: an IDAT chunk claiming 2 GB", png_with_idat_length(small_png(), 2000000000u), image_file("i.png")},
        // BMP files.
        {"bmp: 16384 x 16384 at 24 bits over 12 bytes", bmp_claiming(16384, 24, 0, Bytes(12, 7)), image_file("a.bmp")},
        {"bmp: 16384 x 16384 run-length coded in one code", bmp_claiming(16384, 8, 1, {0, 1}), image_file("b.bmp")},
        // Skin records of the document.
        {"skin: the PNG record of the fuzz finding", skin_block(oversized_png_skin(), png),
         [=](const Bytes& b) { return skin_image_refused(b, png); }},
        {"skin: a PNG record claiming 2 GB of stream", skin_block(skin_with([](SkinImageFields& f) {
             f.png_size = kTwoGigabytes;
         }), png), [=](const Bytes& b) { return skin_image_refused(b, png); }},
        {"skin: a raw record claiming 16384 x 16384 pixels", skin_block(skin_with([](SkinImageFields& f) {
             f.stored_width = f.stored_height = 16384;
             // The count equals width x height, 268435456, so the fields agree with each other and
             // only the missing bytes can give the claim away.
             f.raw_count = 16384 * 16384;
         }), raw), [=](const Bytes& b) { return skin_image_refused(b, raw); }},
        {"skin: a block claiming 2^31 skins", archive([](ArchiveBuilder& b) { b.i32(0x7FFFFFFF).text("default"); }),
         [=](const Bytes& b) { return skin_image_refused(b, png); }},
        // SoundFont banks.
        {"sf2: sample data claiming 4 GB",
         soundfont(riff_chunk_sized("smpl", kFourGigabytes, Bytes(64, 1), false),
                   riff_chunk("phdr", phdr_record("EOP"))),
         soundfont_bounded},
        {"sf2: preset headers claiming 4 GB",
         soundfont(riff_chunk("smpl", Bytes(64, 1)), riff_chunk_sized("phdr", kFourGigabytes, phdr_record("A"), false)),
         soundfont_bounded},
        {"sf2: a RIFF form claiming 4 GB", [] {
             Bytes b = Sf2Bank().write();
             // The form's size follows the "RIFF" tag at offset 4. The rest of the bank is intact,
             // so the reader may load it as long as its counts fit the file.
             put_le32_at(b, 4, kFourGigabytes);
             return b;
         }(), soundfont_bounded},
        // Standard MIDI Files.
        {"smf: a track claiming 4 GB",
         smf_file(0, 96, {smf_chunk_sized("MTrk", kFourGigabytes, smf_track(SmfTrack().on(0, 0, 60, 100).end(0)))}),
         midi_file_bounded},
        {"smf: a header announcing 65535 tracks",
         smf_file_announcing(1, 65535, 96, {smf_track(SmfTrack().on(0, 0, 60, 100).end(0))}), midi_file_bounded},
        // WAVE files.
        {"wav: a data chunk claiming 4 GB", wave_with_data_size(kFourGigabytes), wave_bounded},
        {"wav: a loop chunk claiming 4 GB", [] {
             WaveLayout w = short_wave();
             // The loop data itself is well formed; only the length of the chunk around it is
             // false.
             w.before.push_back(riff_chunk_sized("smpl", kFourGigabytes, smpl_chunk_data({1, 0, 4}), false));
             return wave_file(w);
         }(), wave_bounded},
        // Program chunks.
        {"chunk: 2^31 parameter ids", archive([](ArchiveBuilder& b) { b.i32(kChunkMagic).i32(0x7FFFFFFF).i32(1); }),
         chunk_refused},
        {"chunk: 2^31 programs", archive([](ArchiveBuilder& b) { b.i32(kChunkMagic).i32(1).i32(7).i32(0x7FFFFFFF); }),
         chunk_refused},
        {"chunk: a value text claiming 4 GB", archive([](ArchiveBuilder& b) {
             // A text length of 0xFF means that a 16-bit length follows, and 0xFFFF there means
             // that a 32-bit one follows, which is how the claim reaches 4 GB.
             b.i32(kChunkMagic).i32(1).i32(7).i32(1).text("P").byte(0xFF).word(0xFFFF).dword(kFourGigabytes);
         }), chunk_refused},
        // Program and bank files of the patch.
        {"fxp: a chunk claiming 2 GB", fx_file_claiming(true, kTwoGigabytes),
         [](const Bytes& b) { return fx_file_refused(b, true); }},
        {"fxb: a chunk claiming 4 GB", fx_file_claiming(false, kFourGigabytes),
         [](const Bytes& b) { return fx_file_refused(b, false); }},
        // Program and bank files of hosted plug-ins.
        {"hosted fxp: 2^30 values", vst_fx_claiming(false, 0x40000000u),
         [](const Bytes& b) { return vst_fx_refused(b, false); }},
        {"hosted fxb: a program of 2^31 values", vst_fx_claiming(true, 0x7FFFFFFFu),
         [](const Bytes& b) { return vst_fx_refused(b, true); }},
        // Stored states of hosted plug-ins.
        {"hosted state: 2^31 programs", vst_state([](VstStateFields& s) { s.program_count = 0x7FFFFFFF; }),
         vst_state_refused},
        {"hosted state: 2^30 parameters", vst_state([](VstStateFields& s) { s.parameter_count = 0x40000000; }),
         vst_state_refused},
        {"hosted state: a bank chunk claiming 2 GB", vst_state([](VstStateFields& s) {
             s.chunk_flag = 1;
             // Three real bytes stand behind a claimed size of 2147483632.
             s.bank_chunk = {1, 2, 3};
             s.bank_chunk_size = kTwoGigabytes;
         }), vst_state_refused},
        {"hosted state: 2^31 controller words", vst_state([](VstStateFields& s) { s.midi_word_count = 0x7FFFFFFF; }),
         vst_state_refused},
        // The archive's own counts and lengths.
        {"archive: a text claiming 4 GB", archive([](ArchiveBuilder& b) { b.byte(0xFF).word(0xFFFF).dword(kFourGigabytes); }),
         [](const Bytes& b) { return archive_read(b, kCurrentFileVersion, [](CArchive& ar) { ar.ReadString(); return false; }); }},
        {"archive: a UTF-16 text claiming 2 G characters", archive([](ArchiveBuilder& b) {
             // 0xFF with 0xFFFE marks the text as UTF-16, after which the length starts afresh.
             // 0x7FFFFFFF characters of two bytes come to 4294967294 bytes, so the size in bytes
             // no longer fits a signed 32-bit number.
             b.byte(0xFF).word(0xFFFE).byte(0xFF).word(0xFFFF).dword(0x7FFFFFFF);
         }), [](const Bytes& b) { return archive_read(b, kCurrentFileVersion, [](CArchive& ar) { ar.ReadString(); return false; }); }},
        {"archive: a byte array claiming 4 G bytes", archive([](ArchiveBuilder& b) { b.count(kFourGigabytes); }),
         object_refused<CByteArray>},
        {"archive: a string array claiming 4 G texts", archive([](ArchiveBuilder& b) { b.count(kFourGigabytes).text("a"); }),
         object_refused<CStringArray>},
        {"archive: an object list claiming 4 G objects", archive([](ArchiveBuilder& b) { b.count(kFourGigabytes).null_ref(); }),
         object_refused<CObList>},
        {"archive: an embedded file claiming 2 GB", archive([](ArchiveBuilder& b) { b.text("a.wav").i32(kTwoGigabytes); }),
         object_refused<imbedded_file>},
    };
    // In such a build the size limit covers fewer allocations, so a pass says less; the note puts
    // that in the output.
    if (!alloc_counter::sees_c_allocator())
        std::printf("note: blocks of the C allocator are not counted in this build\n");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Checks that prepare files or patches of their own start the counter again afterwards, so
        // only the reading is measured.
        alloc_counter::start();
        const bool ok = row.refused_or_bounded(row.input);
        // Stopped before the expectations, whose own strings and messages would otherwise be
        // counted.
        alloc_counter::stop();
        EXPECT_TRUE(ok);
        // The limit is on the largest single block, not the total, since one oversized block is
        // the sign of a claim believed before it was checked.
        EXPECT_LE(alloc_counter::largest(), kBytesPerInputByte * row.input.size() + kFixedBytes)
            << row.input.size() << " bytes of input";
    }
}

}  // namespace reader_bounds_test
