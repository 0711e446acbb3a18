// Skin images: the blitters on the paint tile, clipping, the gamma tables,
// stored records and image files.
#include <gtest/gtest.h>

#include <memory>

#include "document/archive/archive.h"
#include "document/archive/byte_source.h"
#include "document/load_version.h"
#include "gui/skins/gamma_tables.h"
#include "gui/skins/png_chunks.h"
#include "gui/skins/png_reader.h"
#include "gui/skins/skin_bitmap.h"
#include "platform/bitmap_file.h"
#include "platform/gdi_bitmap.h"
#include "platform/paint_tile.h"
#include "platform/software_dc.h"
#include "tools/writers/png_encoder.h"
#include "tools/writers/skin_writer.h"
#include "tests/support/temp_folder.h"

namespace skin_bitmap_test {

namespace {

// Holds the tile and gives a context on it, filled with one word.
struct Tile {
    // The reference is taken before the pixels are touched. The fill writes straight to the tile's
    // 128 x 128 words before a context exists on them.
    explicit Tile(uint32_t fill) {
        PaintTile::AddRef();
        InitGammaTables();
        std::fill(PaintTile::Pixels(), PaintTile::Pixels() + 128 * 128, fill);
        dc = PaintTile::MakeDC();
    }
    // The context draws on the tile's memory, so it goes first and the reference to the tile after
    // it.
    ~Tile() {
        dc.reset();
        PaintTile::Release();
    }
    // The flush brings pending drawing into the pixels; without it a second context on the same
    // memory could read old values.
    uint32_t at(int32_t x, int32_t y) {
        dc->Flush();
        SoftwareDC probe(PaintTile::Pixels(), 128, 128, true);
        return probe.PixelAt(x, y);
    }
    std::unique_ptr<CDC> dc;
};

// The top byte of a word is transparency, not opacity: 0x00FFFFFF is opaque white and 0xFFFFFFFF
// is fully clear.
std::unique_ptr<CSkinBitmap> solid(uint32_t word, int32_t w = 4, int32_t h = 4) {
    auto b = std::make_unique<CSkinBitmap>("solid");
    b->SetPixels(w, h, std::vector<uint32_t>(static_cast<size_t>(w * h), word));
    return b;
}

// Builds a map holding exactly the given byte. The map stores 255 less the mean of the channels,
// so the source is painted with 255 - value in all three: 128 gives 0x7F7F7F, whose mean of 127
// turns back into 128. Equal channels leave nothing to round.
std::unique_ptr<CSkinBitmap> grey(uint8_t value, int32_t w = 4, int32_t h = 4) {
    auto b = std::make_unique<CSkinBitmap>("grey", 1);
    BitmapPixels bmp;
    bmp.width = w;
    bmp.height = h;
    const uint32_t v = 255u - value;  // grey byte = 255 - mean
    bmp.pixels.assign(static_cast<size_t>(w * h), v | (v << 8) | (v << 16));
    b->MakeGreyMap(bmp);
    return b;
}

// The version has to be in force while the object is read, so the scope opens first and closes
// after the read. The archive reads from the source, which therefore is declared before it and
// outlives it.
std::unique_ptr<CSkinBitmap> read_record(const std::vector<uint8_t>& bytes, int32_t version) {
    LoadVersionScope v(version);
    MemorySource source(bytes.data(), bytes.size());
    CArchive ar(source);
    return std::unique_ptr<CSkinBitmap>(ar.ReadObjectOf<CSkinBitmap>());
}

// Writes one image record in the layout of the given version: height before width, then the name,
// then the pixels. Below 94961 these are a count, a zero and raw words; from 94961 on, a byte
// length and a PNG stream. The optional stored fields replace the true sizes, which lets a case
// claim something its pixels do not bear out.
std::vector<uint8_t> skin_bitmap_record(const SkinImageFields& f, int32_t version) {
    ArchiveBuilder b;
    b.set_file_version(version);
    b.object("CSkinBitmap");
    b.i32(f.stored_height.value_or(f.height)).i32(f.stored_width.value_or(f.width)).text(f.name);
    if (version < 94961) {
        const int32_t n = f.raw_count.value_or(f.width * f.height);
        b.i32(n).i32(0);
        // Bounded by the claimed count and by the pixels at hand: a count of 12 writes 12 of 16
        // words, and a negative count writes none.
        for (int32_t i = 0; i < n && i < static_cast<int32_t>(f.pixels.size()); ++i) b.dword(f.pixels[static_cast<size_t>(i)]);
    } else {
        // The argument of value_or is evaluated even when a stream is supplied, so the fields must
        // always describe a picture that can be encoded.
        const auto stream = f.png_stream.value_or(encode_png(f.width, f.height, f.pixels));
        b.i32(static_cast<int32_t>(stream.size())).raw(stream);
    }
    return b.bytes();
}

}  // namespace

TEST(Blitters, TransparencyZeroHalfAndFullForEachBlitter) {
    struct Case {
        const char* blitter;
        uint32_t transparency;  // or grey byte for the tint
        uint32_t want;
    };
    // White over black; half transparency through the gamma tables is
    // checked against the formula below.
    const Case cases[] = {
        {"plain", 0, 0xFFFFFF},   {"plain", 128, 0x7F7F7F},  {"plain", 255, 0x000000},
        {"gamma", 0, 0xFFFFFF},   {"gamma", 128, 0},  {"gamma", 255, 0x000000},
        {"tinted", 0, 0xFFFFFF},  {"tinted", 128, 0}, {"tinted", 255, 0x000000},
    };
    for (const Case& c : cases) {
        Tile tile(0);
        const std::string b = c.blitter;
        if (b == "tinted") {
            auto g = grey(static_cast<uint8_t>(c.transparency));
            g->DrawTinted(*tile.dc, 10, 10, 4, 4, 0, 0, 0xFFFFFF);
        } else {
            // Transparency goes into the top byte, above opaque white.
            auto s = solid(0xFFFFFF | (c.transparency << 24));
            if (b == "plain")
                s->Draw(*tile.dc, 10, 10, 4, 4, 0, 0);
            else
                s->DrawGamma(*tile.dc, 10, 10, 4, 4, 0, 0);
        }
        // The destination covers 10 to 13 on both axes, so (11, 11) is inside it and (9, 9), read
        // at the end, just outside.
        const uint32_t got = tile.at(11, 11);
        if (b == "plain") {
            // The plain blend works on the stored bytes: 255 * (255 - 128) / 255 = 127. The wanted
            // value is compared for this blitter alone; the other two are checked by the
            // conditions below.
            EXPECT_EQ(got, c.want) << b << " " << c.transparency;
        } else {
            // Gamma-correct: half transparency is brighter than 127 in each channel.
            const uint32_t r = (got >> 16) & 0xFF, g = (got >> 8) & 0xFF, bl = got & 0xFF;
            EXPECT_EQ(r, g);
            EXPECT_EQ(g, bl);
            if (c.transparency == 0) {
                EXPECT_EQ(r, 255u);
            }
            if (c.transparency == 255) {
                EXPECT_EQ(r, 0u);
            }
            if (c.transparency == 128) {
                const int32_t* G = gamma_to_linear();
                // The weight is the transparency scaled to 16384 and rounded to nearest: (2097152
                // + 127) / 255 = 8224. White to black in linear light is then 16384 - 8224 = 8160,
                // about half, which converts back to a byte above 127.
                const int32_t w = (128 * 16384 + 127) / 255;
                EXPECT_EQ(r, LinearToGamma8(G[255] + ((G[0] - G[255]) * w) / 16384)) << b;
                EXPECT_GT(r, 127u);
            }
        }
        EXPECT_EQ(tile.at(9, 9), 0u) << "outside the destination";
    }
}

TEST(Blitters, TintTakesTheColourWhereTheGreyMapIsWhite) {
    Tile tile(0x00112233);
    auto g = grey(0);
    // Windows colours keep red in the low byte and the tile keeps it in the high one, so 0x0000FF
    // has to arrive as 0xFF0000.
    g->DrawTinted(*tile.dc, 0, 0, 2, 2, 0, 0, 0x0000FF);  // red as a Windows colour
    EXPECT_EQ(tile.at(0, 0), 0xFF0000u);
    // A grey byte of 255 is fully transparent, so the tint must leave the background exactly as it
    // was, with no rounding loss through the gamma tables.
    auto clear = grey(255);
    clear->DrawTinted(*tile.dc, 5, 5, 2, 2, 0, 0, 0x0000FF);
    EXPECT_EQ(tile.at(5, 5), 0x112233u);
}

TEST(Blitters, AGreyMapNeverReachesAColourBlitterNorColoursTheTint) {
    Tile tile(0x00010203);
    auto g = grey(0);
    // The kinds of image do not mix: a grey map is ignored by the two colour blitters, and a
    // colour image by the tint. Pixel (1, 1) lies in all three destinations, so a write by any of
    // them would show.
    g->Draw(*tile.dc, 0, 0, 4, 4, 0, 0);
    g->DrawGamma(*tile.dc, 0, 0, 4, 4, 0, 0);
    auto s = solid(0xFFFFFF);
    s->DrawTinted(*tile.dc, 0, 0, 4, 4, 0, 0, 0xFF);
    EXPECT_EQ(tile.at(1, 1), 0x010203u);
}

TEST(Blitters, ClippingAgainstEveryEdgeOfTheClipBoxAndTheImage) {
    struct Case {
        KvRect clip;       // device
        int32_t x, y, w, h, sx, sy;
        KvRect drawn;      // device, expected
    };
    // An empty rectangle means that nothing may be drawn. The image is 16 x 16, so a source
    // starting at (10, 12) leaves 6 x 4 pixels however large the destination is. A source of (-3,
    // -2) moves the first drawn pixel from (10, 10) to (13, 12) and leaves 5 x 6 of the 8 x 8
    // asked for.
    const Case cases[] = {
        {{20, 20, 60, 60}, 0, 30, 10, 10, 0, 0, {}},                    // wholly left
        {{20, 20, 60, 60}, 70, 30, 10, 10, 0, 0, {}},                   // right
        {{20, 20, 60, 60}, 30, 0, 10, 10, 0, 0, {}},                    // above
        {{20, 20, 60, 60}, 30, 70, 10, 10, 0, 0, {}},                   // below
        {{20, 20, 60, 60}, 15, 30, 10, 10, 0, 0, {20, 30, 25, 40}},     // straddles the left edge
        {{20, 20, 60, 60}, 30, 15, 10, 10, 0, 0, {30, 20, 40, 25}},     // the top edge
        {{20, 20, 60, 60}, 55, 55, 10, 10, 0, 0, {55, 55, 60, 60}},     // right and bottom
        {{0, 0, 128, 128}, 0, 0, 40, 40, 10, 12, {0, 0, 6, 4}},         // source past the image (16 x 16)
        {{0, 0, 128, 128}, 10, 10, 8, 8, -3, -2, {13, 12, 18, 18}},     // source before it
        {{0, 0, 128, 128}, 120, 120, 16, 16, 0, 0, {120, 120, 128, 128}},  // the tile's edge
    };
    for (const Case& c : cases) {
        Tile tile(0);
        tile.dc->IntersectClipRect(c.clip);
        std::vector<uint32_t> px(16 * 16);
        // Opaque white over a zero tile makes each written pixel non-zero, so drawn and untouched
        // pixels can be told apart.
        for (size_t i = 0; i < px.size(); ++i) px[i] = 0x00FFFFFFu;
        CSkinBitmap image("grid");
        image.SetPixels(16, 16, px);
        image.Draw(*tile.dc, c.x, c.y, c.w, c.h, c.sx, c.sy);
        // The whole tile is compared, so a stray pixel outside the expected rectangle counts as
        // much as a missing one inside.
        int wrong = 0;
        for (int32_t y = 0; y < 128; ++y)
            for (int32_t x = 0; x < 128; ++x)
                if ((tile.at(x, y) != 0) != c.drawn.Contains({x, y})) ++wrong;
        EXPECT_EQ(wrong, 0) << c.x << "," << c.y << " src " << c.sx << "," << c.sy;
    }
}

TEST(Blitters, ClipMovesTheSourceWithTheDestination) {
    Tile tile(0);
    tile.dc->IntersectClipRect({20, 20, 60, 60});
    CSkinBitmap image("x");
    int32_t x = 15, y = 30, w = 10, h = 10, sx = 2, sy = 3;
    // Clip changes its arguments in place and returns true when nothing is left to draw. Here x
    // moves from 15 to the clip edge at 20, so the source moves by the same 5, from 2 to 7, and
    // the width drops from 10 to 5. Without the matching move the picture would slide along with
    // the edge.
    EXPECT_FALSE(image.Clip(*tile.dc, x, y, w, h, sx, sy));
    EXPECT_EQ(x, 20);
    EXPECT_EQ(sx, 7);
    EXPECT_EQ(w, 5);
    int32_t x2 = 0, y2 = 0, w2 = 10, h2 = 10, sx2 = 0, sy2 = 0;
    EXPECT_TRUE(image.Clip(*tile.dc, x2, y2, w2, h2, sx2, sy2));
}

TEST(Blitters, BlittersWriteNothingIntoAContextThatIsNotTheTile) {
    Tile tile(0);
    // The surface has the tile's own dimensions and a fill of 5, so size cannot tell the two apart
    // and any write would change the 5.
    SoftwareSurface other(128, 128, 5);
    auto s = solid(0xFFFFFF);
    s->Draw(other, 0, 0, 4, 4, 0, 0);
    s->DrawGamma(other, 0, 0, 4, 4, 0, 0);
    EXPECT_EQ(other.PixelAt(1, 1), 5u);
}

TEST(GammaTables, EdgeValuesAndTheInverse) {
    InitGammaTables();
    const int32_t* G = gamma_to_linear();
    EXPECT_EQ(G[0], 0);
    EXPECT_EQ(G[1], 0);
    EXPECT_EQ(G[2], 0);
    EXPECT_EQ(G[255], 16384);
    // The round trip starts at 3 because the first three entries are all 0 and cannot be told
    // apart afterwards; they come back as 0. From 3 on, the entries have to be distinct for this
    // to hold.
    for (int i = 3; i < 256; ++i) EXPECT_EQ(LinearToGamma8(G[i]), i) << i;
    EXPECT_EQ(LinearToGamma8(G[0]), 0);
    EXPECT_EQ(LinearToGamma8(G[1]), 0);
    EXPECT_EQ(LinearToGamma8(G[2]), 0);
    EXPECT_EQ(LinearToGamma8(16384), 255);
    // Values outside 0 to 16384 are clamped to the ends, so a small overshoot in a blend cannot
    // index past the table.
    EXPECT_EQ(LinearToGamma8(100000), 255);
    EXPECT_EQ(LinearToGamma8(-5), 0);
}

TEST(SkinBitmapRecords, RawAndPngRecordsOfOnePictureGiveEqualPixels) {
    const SkinImageFields picture = make_test_image("knob", 13, 7, 3);
    // 94960 is the last version with raw words and 94961 the first with a PNG stream, so the pair
    // sits on both sides of the switch.
    auto raw = read_record(skin_bitmap_record(picture, 94960), 94960);
    auto png = read_record(skin_bitmap_record(picture, 94961), 94961);
    ASSERT_TRUE(raw && png);
    EXPECT_EQ(raw->width(), 13);
    EXPECT_EQ(png->height(), 7);
    EXPECT_EQ(raw->name(), "knob");
    EXPECT_EQ(raw->pixels(), picture.pixels);
    EXPECT_EQ(png->pixels(), picture.pixels);
    EXPECT_EQ(png->load_problem(), "");
}

TEST(SkinBitmapRecords, DamagedRecordsLeaveTheImageEmptyAndSayWhy) {
    struct Case {
        const char* what;
        int32_t version;
        SkinImageFields fields;
    };
    SkinImageFields base = make_test_image("k", 4, 4);
    // Each case starts from its own copy of the sound 4 x 4 picture and changes just what it
    // names, so cases cannot affect one another.
    auto with = [&](auto change) {
        SkinImageFields f = base;
        change(f);
        return f;
    };
    // The sizes and the count are claims to be checked against each other. 65536 x 65536 is 2 to
    // the power 32, which wraps to 0 in 32 bits and would then agree with the stored count of 0,
    // so the product cannot be trusted to a 32-bit multiplication. A width of -4 with a count of
    // 16 has the right magnitude and the wrong sign.
    const Case cases[] = {
        {"n is not w x h", 94960, with([](SkinImageFields& f) { f.raw_count = 12; })},
        {"negative width", 94960, with([](SkinImageFields& f) { f.stored_width = -4; f.raw_count = 16; })},
        {"huge sizes", 94960, with([](SkinImageFields& f) { f.stored_width = 65536; f.stored_height = 65536; f.raw_count = 0; })},
        {"no pixels for a size", 94960, with([](SkinImageFields& f) { f.raw_count = -3; })},
        {"truncated png", 94961, with([&](SkinImageFields& f) {
             // The record's length field is written from the shortened stream, so the record
             // itself is complete and the fault lies within the PNG. That is why an empty image is
             // expected here and not an archive exception.
             auto s = encode_png(4, 4, base.pixels);
             s.resize(s.size() / 2);
             f.png_stream = s;
         })},
        {"not a png", 94961, with([](SkinImageFields& f) { f.png_stream = std::vector<uint8_t>(40, 7); })},
        {"empty png", 94961, with([](SkinImageFields& f) { f.png_stream = std::vector<uint8_t>{}; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto image = read_record(skin_bitmap_record(c.fields, c.version), c.version);
        // A damaged picture still yields an object, with its width reset to 0, so the rest of a
        // file can go on loading.
        ASSERT_TRUE(image);
        EXPECT_FALSE(image->has_pixels());
        EXPECT_EQ(image->width(), 0);
        EXPECT_NE(image->load_problem(), "");
    }
}

TEST(PngStreams, TheChunkWalkRefusesWhatCannotDecodeAndKeepsWhatDoes) {
    const SkinImageFields picture = make_test_image("p", 9, 5, 6);
    const std::vector<uint8_t> good = encode_png(9, 5, picture.pixels);
    // Splits the sound stream into chunks, lets the case change them and joins them again. The
    // chunks stand in the order IHDR, IDAT, IEND, which the indices in the cases rely on.
    auto edit = [&](auto change) {
        std::vector<PngChunk> chunks = png_chunks(good);
        change(chunks);
        return png_stream(chunks);
    };
    auto header = [](std::vector<PngChunk>& c, uint32_t w, uint32_t h) {
        // PNG numbers are big-endian, with the width in the first four bytes of IHDR and the
        // height in the next four: 16385 is written as 0, 0, 0x40, 1.
        for (int i = 0; i < 4; ++i) {
            c[0].data[static_cast<size_t>(i)] = static_cast<uint8_t>(w >> (24 - 8 * i));
            c[0].data[4 + static_cast<size_t>(i)] = static_cast<uint8_t>(h >> (24 - 8 * i));
        }
    };
    std::vector<uint8_t> no_end_check = good;
    no_end_check.resize(no_end_check.size() - 4);  // IEND without its check word
    std::vector<uint8_t> trailing = good;
    trailing.insert(trailing.end(), {1, 2, 3});
    struct Case {
        const char* what;
        std::vector<uint8_t> stream;
        bool decodes;
    };
    // The refused headers isolate the limits. 16385 is one past the largest side. 8192 x 8193 has
    // permitted sides but 67117056 pixels, more than the 67108864 in 2 to the power 26. 2048 x
    // 2048 respects both limits, but the data for 9 x 5 cannot fill it.
    const Case cases[] = {
        {"as written", good, true},
        {"an ancillary chunk before the data", edit([](auto& c) { c.insert(c.begin() + 1, PngChunk{"tEXt", {'k', 0, 'v'}}); }), true},
        {"the data split over two chunks", edit([](auto& c) {
             // The tail is copied before the data is cut to 5 bytes, and the reference is not used
             // after the insert, which may move the vector's elements.
             PngChunk& data = c[1];
             PngChunk second{"IDAT", std::vector<uint8_t>(data.data.begin() + 5, data.data.end())};
             data.data.resize(5);
             c.insert(c.begin() + 2, second);
         }), true},
        {"IEND without its check word", no_end_check, true},
        {"bytes after IEND", trailing, true},
        {"IDAT claiming 2 GB", png_with_idat_length(good, 2000000000u), false},
        {"IDAT claiming one byte more than it holds", edit([](auto& c) { c[1].length = static_cast<uint32_t>(c[1].data.size() + 1); }), false},
        {"an ancillary chunk claiming 4 GB", edit([](auto& c) { c.insert(c.begin() + 1, PngChunk{"tEXt", {}, 0xFFFFFFF0u}); }), false},
        {"no IEND", edit([](auto& c) { c.pop_back(); }), false},
        {"no IDAT", edit([](auto& c) { c.erase(c.begin() + 1); }), false},
        {"IDAT before IHDR", edit([](auto& c) { std::swap(c[0], c[1]); }), false},
        {"two IHDR", edit([](auto& c) { c.insert(c.begin() + 1, c[0]); }), false},
        {"a header of 16385 x 1", edit([&](auto& c) { header(c, 16385, 1); }), false},
        {"a header of 8192 x 8193 (above 2^26 pixels)", edit([&](auto& c) { header(c, 8192, 8193); }), false},
        {"a header of 2048 x 2048 over data for 9 x 5", edit([&](auto& c) { header(c, 2048, 2048); }), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PngHeader h;
        // The chunk check and the full decode have to give the same verdict in each case, so the
        // check neither lets through what later fails nor refuses a picture that loads.
        EXPECT_EQ(png_stream_fits(c.stream.data(), c.stream.size(), h), c.decodes);
        int32_t w = 0, ht = 0;
        std::vector<uint32_t> px;
        EXPECT_EQ(PngReadMemory(c.stream.data(), c.stream.size(), w, ht, px), c.decodes);
        if (c.decodes) {
            EXPECT_EQ(px, picture.pixels);
        }
    }
}

TEST(PngStreams, APictureDeflatedAsFarAsDeflateGoesStillLoads) {
    const std::vector<uint8_t> stream = png_black_fully_deflated(2048, 2048);
    // 2048 x 2049 is 4196352, so this holds for a stream of at most 4238 bytes. Deflate can shrink
    // data by roughly 1032 to 1, and a plausibility check with a stricter ratio would refuse this
    // valid picture.
    ASSERT_GT(2048u * 2049u, stream.size() * 990);  // near the most deflate can reach
    int32_t w = 0, h = 0;
    std::vector<uint32_t> px;
    ASSERT_TRUE(PngReadMemory(stream.data(), stream.size(), w, h, px));
    EXPECT_EQ(w, 2048);
    EXPECT_EQ(h, 2048);
    EXPECT_EQ(px, std::vector<uint32_t>(2048u * 2048u, 0u));
}

TEST(SkinBitmapRecords, ARecordCutShortIsAnArchiveError) {
    const SkinImageFields picture = make_test_image("knob", 8, 8);
    for (int32_t version : {94960, 94961}) {
        std::vector<uint8_t> bytes = skin_bitmap_record(picture, version);
        // Five bytes are missing from the record while its own counts still ask for them. Running
        // out of input throws, unlike a complete record with bad contents, which gives an empty
        // image.
        bytes.resize(bytes.size() - 5);
        EXPECT_THROW(read_record(bytes, version), CArchiveException) << version;
    }
}

TEST(SkinBitmapFiles, BmpMaskTransparentPointAndGreyRules) {
    TempFolder folder;
    const std::vector<uint32_t> colours = {0x0000FF, 0x00FF00, 0xFF0000, 0x0000FF,
                                           0x123456, 0x0000FF, 0xFFFFFF, 0x000000};
    write_bytes(folder.file("plain.bmp"), encode_bmp(4, 2, colours));
    write_bytes(folder.file("masked.bmp"), encode_bmp(4, 2, colours));
    // A 2 x 1 mask: white = fully transparent, grey = half; outside it opaque.
    write_bytes(folder.file("masked_mask.bmp"), encode_bmp(2, 1, {0xFFFFFF, 0x808080}));

    CSkinBitmap keyed;
    // LoadFile returns true on failure, hence ASSERT_FALSE for a load that works. The point (0, 0)
    // picks the transparent colour, 0x0000FF, and pixels of that colour elsewhere, such as index
    // 3, are cleared too: they lose their colour and become 0xFF000000.
    ASSERT_FALSE(keyed.LoadFile(folder.file("plain.bmp"), 0, 0));
    EXPECT_EQ(keyed.width(), 4);
    EXPECT_EQ(keyed.pixels()[0], 0xFF000000u);
    EXPECT_EQ(keyed.pixels()[3], 0xFF000000u);
    EXPECT_EQ(keyed.pixels()[1], 0x00FF00u);

    CSkinBitmap opaque;
    // An x of -1 turns the colour key off, so the same pixel stays opaque blue.
    ASSERT_FALSE(opaque.LoadFile(folder.file("plain.bmp"), -1, 0));
    EXPECT_EQ(opaque.pixels()[0], 0x0000FFu);

    CSkinBitmap masked;
    // The mask is found by its name, the image's with _mask added. It takes the place of the
    // colour key: pixel 0 is transparent but keeps its blue, where the keyed load cleared it. The
    // mask's grey of 0x80 becomes the top byte of pixel 1, and pixels beyond the 2 x 1 mask stay
    // opaque.
    ASSERT_FALSE(masked.LoadFile(folder.file("masked.bmp"), 0, 0));
    EXPECT_EQ(masked.pixels()[0], 0xFF0000FFu);
    EXPECT_EQ(masked.pixels()[1], 0x8000FF00u);
    EXPECT_EQ(masked.pixels()[2], 0x00FF0000u);
    EXPECT_EQ(masked.pixels()[4], 0x00123456u);

    CSkinBitmap grey_bmp("g", 1);
    ASSERT_FALSE(grey_bmp.LoadFile(folder.file("masked.bmp"), 0, 0));
    EXPECT_TRUE(grey_bmp.is_grey());
    EXPECT_EQ(grey_bmp.grey_map()[6], 0);    // white
    EXPECT_EQ(grey_bmp.grey_map()[7], 255);  // black
    // Pure blue has a mean of 255 / 3 = 85, so its grey byte is 170.
    EXPECT_EQ(grey_bmp.grey_map()[0], 255 - 255 / 3);

    CSkinBitmap missing;
    EXPECT_TRUE(missing.LoadFile(folder.file("none.bmp"), 0, 0));
}

TEST(SkinBitmapFiles, PngFilesLoadAs32BitAndBrokenOnesFail) {
    TempFolder folder;
    const SkinImageFields picture = make_test_image("p", 5, 3);
    write_bytes(folder.file("p.png"), encode_png(5, 3, picture.pixels));
    auto broken = encode_png(5, 3, picture.pixels);
    // IEND takes 12 bytes, so cutting 20 reaches 8 bytes into the data chunk. Losing the end
    // marker alone would not prove that damaged data is refused.
    broken.resize(broken.size() - 20);
    write_bytes(folder.file("broken.PNG"), broken);

    CSkinBitmap grey_flagged("p", 1);
    // The grey flag has no effect on a PNG file: the image keeps its 32-bit pixels and no grey map
    // is made.
    ASSERT_FALSE(grey_flagged.LoadFile(folder.file("p.png"), -1, -1));
    EXPECT_EQ(grey_flagged.pixels(), picture.pixels);
    EXPECT_TRUE(grey_flagged.grey_map().empty());

    CSkinBitmap b;
    EXPECT_TRUE(b.LoadFile(folder.file("broken.PNG"), -1, -1));
    EXPECT_FALSE(b.has_pixels());
}

TEST(SkinBitmapFiles, TheGdiBitmapBlacksOutTransparentPixels) {
    CSkinBitmap s("s");
    // A transparency of 1 out of 255 is enough to turn a pixel black in the GDI bitmap; an opaque
    // pixel keeps its colour.
    s.SetPixels(2, 1, {0x00ABCDEF, 0x01FFFFFF});
    const GdiBitmap* gdi = s.GetGdiBitmap();
    ASSERT_NE(gdi, nullptr);
    // A second call gives the same pointer, so the bitmap is built once and kept for later calls.
    EXPECT_EQ(gdi, s.GetGdiBitmap());
    EXPECT_EQ(gdi->pixels(), (std::vector<uint32_t>{0xABCDEF, 0}));
}

TEST(BmpReader, SizesAreCheckedBeforeReading) {
    std::vector<uint8_t> good = encode_bmp(3, 2, std::vector<uint32_t>(6, 0x010203));
    BitmapPixels out;
    ASSERT_TRUE(read_bmp_bytes(good.data(), good.size(), out));
    EXPECT_EQ(out.at(2, 1), 0x010203u);
    // Overwrites one 32-bit little-endian header field in a fresh copy: offset 10 is the start of
    // the pixel data, 18 the width and 22 the height.
    auto patched = [&](size_t at, uint32_t v) {
        std::vector<uint8_t> b = good;
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
        return b;
    };
    // The height 0x80000000 is the most negative 32-bit number, which has no positive counterpart,
    // so the usual negation for top-down rows would overflow. The cut to 60 bytes keeps the 54
    // header bytes and loses most of the pixels.
    const std::vector<std::vector<uint8_t>> bad = {
        patched(18, 0x7FFFFFFF), patched(22, 0x80000000u), patched(18, 0), patched(10, 0xFFFFFFF0u),
        patched(22, 1000), std::vector<uint8_t>(good.begin(), good.begin() + 60),
    };
    for (const auto& b : bad) EXPECT_FALSE(read_bmp_bytes(b.data(), b.size(), out));
}

TEST(BmpReader, HeaderClaimsAreCheckedAgainstTheFileSize) {
    const std::vector<uint8_t> good = encode_bmp(300, 2, std::vector<uint32_t>(600, 0x010203));
    // Patches any number of 32-bit fields and, if bits_at is not 0, one 16-bit field, which the
    // run-length cases use for the bits per pixel at offset 28. Offset 0 can serve as "none"
    // because it holds the file's signature.
    auto with = [&](std::initializer_list<std::pair<size_t, uint32_t>> fields, size_t bits_at = 0, uint16_t bits = 0) {
        std::vector<uint8_t> b = good;
        for (const auto& [at, v] : fields)
            for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
        if (bits_at) {
            b[bits_at] = static_cast<uint8_t>(bits);
            b[bits_at + 1] = static_cast<uint8_t>(bits >> 8);
        }
        return b;
    };
    std::vector<uint8_t> core(good.begin(), good.begin() + 26);  // the 12-byte header: 16-bit sides
    core[14] = 12;
    // The width is stored as 44 + 1 * 256 = 300, the height as 2, with one plane and 24 bits per
    // pixel. A row is 300 * 3 = 900 bytes, already a multiple of 4, so the pixels need 1800 bytes
    // after the 26 of the headers.
    core[18] = 44, core[19] = 1, core[20] = 2, core[21] = 0, core[22] = 1, core[23] = 0, core[24] = 24, core[25] = 0;
    struct Case {
        const char* what;
        std::vector<uint8_t> head;
        uint64_t file_size;
        bool fits;
    };
    // The file size is passed apart from the header bytes, so a huge file can be claimed without
    // allocating one. With 1 << 40 bytes on offer, a height of 16385 can fail on its side limit
    // alone. Run-length data is not held to width times height: four bytes pass for 300 x 2, but
    // two bytes cannot justify 16384 x 16384.
    const Case cases[] = {
        {"as written", good, good.size(), true},
        {"top-down rows", with({{22, static_cast<uint32_t>(-2)}}), good.size(), true},
        {"one row short", good, good.size() - 904 / 2, false},
        {"16384 x 16384 over two rows", with({{18, 16384}, {22, 16384}}), good.size(), false},
        {"a side beyond 16384", with({{22, 16385}}), 1ull << 40, false},
        {"run-length: two rows of codes", with({{30, 1}}, 28, 8), 54 + 4, true},
        {"run-length: 16384 x 16384 in one code", with({{18, 16384}, {22, 16384}, {30, 1}}, 28, 8), 54 + 2, false},
        {"the core header", core, 26 + 2 * 900, true},
        {"the core header short", core, 26 + 900, false},
        {"not a bitmap", std::vector<uint8_t>(54, 'x'), 54, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(bmp_size_justified(c.head.data(), c.head.size(), c.file_size), c.fits);
    }
}

}  // namespace skin_bitmap_test
