// Skins: image descriptions, the skin block of a patch, skin and image
// lookup with the folder fallbacks, "global.txt", the font cache, scoped
// fonts, the container's "Skin" parameter and damaged skin blocks.
#include <gtest/gtest.h>

#include "document/archive/archive.h"
#include "document/archive/byte_source.h"
#include "document/container.h"
#include "document/generic_parameter.h"
#include "document/load_version.h"
#include "document/module_registry.h"
#include "document/patch_document.h"
#include "gui/skins/anim_bitmap.h"
#include "gui/skins/font_cache.h"
#include "gui/skins/font_categories_file.h"
#include "gui/skins/scoped_skin_font.h"
#include "gui/skins/skin_font_info.h"
#include "gui/skins/skin_info.h"
#include "gui/skins/skin_manager.h"
#include "gui/skins/skin_text_measure.h"
#include "platform/software_dc.h"
#include "tests/gui/gui_fixtures.h"
#include "tests/support/oscillator_patch.h"
#include "tools/writers/skin_writer.h"
#include "tests/support/temp_folder.h"

namespace skins_test {

using namespace gui_test;

namespace {

// Writes one image record and reads it back as a patch of the given version would be read. The
// version goes to both the builder and the LoadVersionScope, because writer and reader must agree
// on the layout. The caller owns the result.
std::unique_ptr<CAnimBitmap> read_anim(const SkinImageFields& f, int32_t version) {
    ArchiveBuilder b;
    b.set_file_version(version);
    write_anim_bitmap(b, f);
    LoadVersionScope v(version);
    MemorySource source(b.bytes().data(), b.size());
    CArchive ar(source);
    return std::unique_ptr<CAnimBitmap>(ar.ReadObjectOf<CAnimBitmap>());
}

// Feeds a document from memory: whatever name is asked for, the embedded patch is a copy of the
// bytes in `patch`, and the library lookup finds nothing. Fill `patch` before calling
// LoadEmbeddedPatch.
class PatchHost : public PatchDocumentHost {
public:
    void ExtractModuleDlls(std::vector<std::unique_ptr<imbedded_file>>& files) override { files.clear(); }
    bool FindEmbeddedPatch(const std::string&, std::vector<uint8_t>& bytes, std::string&) override {
        bytes = patch;
        return true;
    }
    bool ReadLibraryPatch(const std::string&, std::vector<uint8_t>&) override { return false; }
    std::vector<uint8_t> patch;
};

// A skins folder tree under a temporary folder, the manager's root.
struct SkinFolders {
    // "default" and "Blue" exist from the start, so a test can write straight into them. Another
    // skin name, such as "Green", has no folder here.
    SkinFolders() {
        skins.manager().SetRootFolder(folder.slash());
        std::filesystem::create_directories(folder.path() / "default");
        std::filesystem::create_directories(folder.path() / "Blue");
    }
    // Only composes the path. The skin's folder must exist already and the file need not.
    std::string file(const std::string& skin, const std::string& name) const {
        return (folder.path() / skin / name).string();
    }
    // Declared before `skins`, so the folder is made first and removed last, after the manager
    // that has it as its root is gone.
    TempFolder folder;
    ScopedSkinManager skins;
};

}  // namespace

TEST(AnimBitmaps, RawAndPngRecordsGiveEqualPixelsAndTheDescription) {
    // The strip is 20 wide and 60 high, so frames of 20 x 20 give 60 / 20 = 3 of them and a last
    // frame of 2. The description fits its picture, which is why no load problem is expected
    // below.
    SkinImageFields f = make_test_image("knob", 20, 60, 7);
    f.segment_count = 9;
    f.response = ABR_ROTARY;
    f.range_start = 3;
    f.range_end = 17;
    f.handle = {1, 2, 11, 12};
    f.frame_width = 20;
    f.frame_height = 20;
    f.last_frame = 2;
    f.type = ABT_SLIDER;
    // The same fields go through two neighbouring versions, 94960 with raw pixels and 94961 with a
    // PNG stream. A change in the version test of the reader or the writer shows up here.
    auto raw = read_anim(f, 94960);
    auto png = read_anim(f, 94961);
    ASSERT_TRUE(raw && png);
    EXPECT_EQ(raw->pixels(), f.pixels);
    EXPECT_EQ(png->pixels(), raw->pixels());
    for (CAnimBitmap* b : {raw.get(), png.get()}) {
        EXPECT_EQ(b->segment_count(), 9);
        EXPECT_EQ(b->response(), ABR_ROTARY);
        EXPECT_EQ(b->GetHandleRange(), (std::pair<int32_t, int32_t>{3, 17}));
        EXPECT_EQ(b->handle_rect(), (KvRect{1, 2, 11, 12}));
        EXPECT_EQ(b->frame_size(), (KvSize{20, 20}));
        EXPECT_EQ(b->last_frame(), 2);
        EXPECT_EQ(b->type(), ABT_SLIDER);
        EXPECT_EQ(b->load_problem(), "");
    }
}

// Each row stores a description for a 10 x 40 picture and gives what must be left after reading.
// Some misfits are corrected silently and others also leave a load problem, so `reported` is a
// separate column.
TEST(AnimBitmaps, StoredDescriptionsAreFittedToTheirPicture) {
    struct Case {
        const char* what;
        int32_t frame_w, frame_h, last;
        KvRect handle;
        KvSize want_frame;
        int32_t want_last;
        KvRect want_handle;
        bool reported;
    };
    // Frames of 10 x 10 fit 40 / 10 = 4 times, so the last frame can be at most 3 and a stored 12
    // becomes 3. A frame height of 0 gives the whole picture as one frame. A frame of 30 x 50 is
    // cut to 10 x 40, and the handle {-5, 30, 50, 90} is cut at the picture's edges to {0, 30, 10,
    // 40}. Only the zero height and the last frame beyond the end are reported.
    const Case cases[] = {
        {"fits", 10, 10, 3, {0, 0, 5, 5}, {10, 10}, 3, {0, 0, 5, 5}, false},
        {"frame height 0", 10, 0, 3, {0, 0, 5, 5}, {10, 40}, 0, {0, 0, 5, 5}, true},
        {"last frame beyond", 10, 10, 12, {0, 0, 5, 5}, {10, 10}, 3, {0, 0, 5, 5}, true},
        {"frame larger than the picture", 30, 50, 0, {0, 0, 5, 5}, {10, 40}, 0, {0, 0, 5, 5}, false},
        {"handle outside", 10, 10, 0, {-5, 30, 50, 90}, {10, 10}, 0, {0, 30, 10, 40}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SkinImageFields f = make_test_image("k", 10, 40);
        f.frame_width = c.frame_w;
        f.frame_height = c.frame_h;
        f.last_frame = c.last;
        f.handle = c.handle;
        auto b = read_anim(f, 94994);
        EXPECT_EQ(b->frame_size(), c.want_frame);
        EXPECT_EQ(b->last_frame(), c.want_last);
        EXPECT_EQ(b->handle_rect(), c.want_handle);
        EXPECT_EQ(!b->load_problem().empty(), c.reported);
    }
}

TEST(AnimBitmaps, DescriptionLines) {
    struct Case {
        const char* text;
        AnimDescription want;
    };
    // Builds an expected result from a default AnimDescription plus the changes a line should
    // make. An empty change therefore demands that the line leaves the description as it was.
    auto d = [](auto change) {
        AnimDescription x;
        change(x);
        return x;
    };
    // Rules the rows pin down: a semicolon ends the line's content, values match without regard to
    // case, and a comma separates numbers as a space does. A keyword must start its line, so a
    // leading space or comma hides it. An unknown word keeps the earlier value: "wobbly" after
    // "bargraph" leaves type 3. Missing numbers, or a zero in frame_size, change nothing, yet
    // "segment_count x12" does set a value, namely 0.
    const Case cases[] = {
        {"mouse_response rotary", d([](AnimDescription& x) { x.response = 3; })},
        {"tiled false", d([](AnimDescription& x) { x.response = 1; })},
        {"orientation vertical", d([](AnimDescription&) {})},
        {"orientation Horizontal", d([](AnimDescription& x) { x.response = 1; })},
        {"type knob ; a comment type button", d([](AnimDescription& x) { x.type = 1; })},
        {"type slider", d([](AnimDescription& x) { x.type = 0; })},
        {"type bargraph\ntype wobbly", d([](AnimDescription& x) { x.type = 3; })},
        {" type slider", d([](AnimDescription&) {})},
        {",type slider", d([](AnimDescription&) {})},
        {"frame_size 40,40", d([](AnimDescription& x) { x.frame = {40, 40}; x.frame_size_given = true; })},
        {"frame_size 40 0", d([](AnimDescription&) {})},
        {"frame_size 40", d([](AnimDescription&) {})},
        {"handle_rect 1 2 3 4", d([](AnimDescription& x) { x.handle = {1, 2, 3, 4}; })},
        {"handle_rect 1 2", d([](AnimDescription&) {})},
        {"segment 5 9\r\nline_end_length 7", d([](AnimDescription& x) { x.range_start = 5; x.range_end = 9; x.segment_count = 7; })},
        {"handle_range\nsegment_count", d([](AnimDescription&) {})},
        {"transparent_pixel 3 4", d([](AnimDescription& x) { x.transparent_point = {3, 4}; })},
        {"segment_count x12", d([](AnimDescription& x) { x.segment_count = 0; })},
    };
    for (const Case& c : cases) {
        AnimDescription got;
        parse_anim_description(c.text, got);
        // Each row compares the whole set of fields, so a line that also disturbs a field it does
        // not name fails too.
        EXPECT_EQ(got.type, c.want.type) << c.text;
        EXPECT_EQ(got.response, c.want.response) << c.text;
        EXPECT_EQ(got.frame, c.want.frame) << c.text;
        EXPECT_EQ(got.frame_size_given, c.want.frame_size_given) << c.text;
        EXPECT_EQ(got.handle, c.want.handle) << c.text;
        EXPECT_EQ(got.range_start, c.want.range_start) << c.text;
        EXPECT_EQ(got.range_end, c.want.range_end) << c.text;
        EXPECT_EQ(got.segment_count, c.want.segment_count) << c.text;
        EXPECT_EQ(got.transparent_point, c.want.transparent_point) << c.text;
    }
}

TEST(AnimBitmaps, LoadingAFileWithAndWithoutItsFrameLine) {
    TempFolder folder;
    // Both files hold the same 40 x 400 picture and only "knob" has a text file beside it, so
    // differences between the two results come from the description.
    const SkinImageFields strip = make_test_image("k", 40, 400);
    write_bytes(folder.file("knob.png"), encode_png(40, 400, strip.pixels));
    write_bytes(folder.file("plain.png"), encode_png(40, 400, strip.pixels));
    write_text(folder.file("knob.txt"), "type knob\nframe_size 40 40\nmouse_response rotary\n");
    CAnimBitmap knob("knob");
    // Load returns true on failure, hence ASSERT_FALSE for a good file and EXPECT_TRUE for the
    // missing one at the end.
    ASSERT_FALSE(knob.Load(folder.file("knob.png")));
    // Frames 40 high in a picture 400 high make ten, numbered 0 to 9. Without a frame line the
    // whole picture is the single frame 0.
    EXPECT_EQ(knob.last_frame(), 9);
    EXPECT_EQ(knob.response(), ABR_ROTARY);
    CAnimBitmap plain("plain");
    ASSERT_FALSE(plain.Load(folder.file("plain.png")));
    EXPECT_EQ(plain.frame_size(), (KvSize{40, 400}));
    EXPECT_EQ(plain.last_frame(), 0);
    // A transparent key point from the description, when no mask exists.
    const std::vector<uint32_t> colours = {0x111111, 0x222222, 0x111111, 0x333333};
    // The key point (0, 0) holds 0x111111. Each pixel of that colour becomes 0xFF000000, not just
    // the one at the point, so the first and third pixels change and the other two keep their
    // values.
    write_bytes(folder.file("led.bmp"), encode_bmp(2, 2, colours));
    write_text(folder.file("led.txt"), "transparent_pixel 0 0\n");
    CAnimBitmap led("led");
    ASSERT_FALSE(led.Load(folder.file("led.bmp")));
    EXPECT_EQ(led.pixels(), (std::vector<uint32_t>{0xFF000000u, 0x222222, 0xFF000000u, 0x333333}));
    CAnimBitmap missing("missing");
    EXPECT_TRUE(missing.Load(folder.file("missing.png")));
}

TEST(SkinLookup, DuplicateSkinsLeaveTheFirstAndIndexesArePositions) {
    ScopedSkinManager skins;
    // "default" repeats "Default" when case is ignored and is dropped. "b" is the fourth record
    // but gets index 2, because indexes count the skins kept and not the records read.
    skins.Read({SkinFields{"Default"}, SkinFields{"a"}, SkinFields{"default"}, SkinFields{"b"}});
    SkinManager& m = skins.manager();
    ASSERT_EQ(m.GetSkinCount(), 3);
    EXPECT_EQ(m.GetSkinNames(), "Default,a,b");
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(m.GetSkinByIndex(i)->index(), i);
    EXPECT_EQ(m.FindSkin("DEFAULT")->name(), "Default");
    EXPECT_EQ(m.FindSkin("nobody")->name(), "Default");
    // An index on either side of the range 0 to 2 gives the default skin, not null.
    EXPECT_EQ(m.GetSkinByIndex(-1), m.FindSkin("default"));
    EXPECT_EQ(m.GetSkinByIndex(3), m.FindSkin("default"));
}

TEST(SkinLookup, FallbacksForANameNoSkinHas) {
    {
        ScopedSkinManager skins;
        // "default" is deliberately not the first skin here: the name wins over the position. The
        // first skin is the choice only when none is called "default", as in the next block.
        skins.Read({SkinFields{"a"}, SkinFields{"default"}, SkinFields{"b"}});
        EXPECT_EQ(skins.manager().FindSkin("c")->name(), "default");
    }
    {
        ScopedSkinManager skins;
        skins.Read({SkinFields{"a"}, SkinFields{"b"}});
        EXPECT_EQ(skins.manager().FindSkin("c")->name(), "a");
    }
    {
        ScopedSkinManager skins;  // no skin at all: the folder's "default"
        SkinInfo* s = skins.manager().FindSkin("x");
        ASSERT_TRUE(s);
        EXPECT_EQ(s->name(), "default");
        // The skin handed out as a last resort does not join the list, so counts and indexes do
        // not change through a failed lookup.
        EXPECT_EQ(skins.manager().GetSkinCount(), 0);
    }
}

TEST(SkinLookup, KeysExtensionsCaseAndTheGreyFlag) {
    Messages messages;
    ScopedSkinManager skins;
    SkinFields s{"default"};
    s.images = {make_test_image("knob", 4, 4)};
    skins.Read({s});
    SkinInfo* skin = skins.manager().FindSkin("default");
    // GetBitmap hands its caller a reference of its own. adopt takes that reference over without
    // adding another, which the count of 3 below depends on.
    RefPtr<CAnimBitmap> a = RefPtr<CAnimBitmap>::adopt(skin->GetBitmap("knob.bmp"));
    // The extension is not part of the key, so "knob.bmp" and "knob.png" both find the image
    // stored as "knob".
    RefPtr<CAnimBitmap> b = RefPtr<CAnimBitmap>::adopt(skin->GetBitmap("knob.png"));
    ASSERT_TRUE(a);
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(a->RefCount(), 3);  // the cache and two holders
    EXPECT_EQ(skin->GetBitmap("Knob"), nullptr);  // exact case: not cached, no file
    EXPECT_EQ(skin->GetBitmap("knob", true), nullptr);  // a grey map is another image
    // The two failed lookups have different keys, one by its case and one by the grey flag, so
    // each brings its own message.
    EXPECT_EQ(messages.texts.size(), 2u);
}

TEST(SkinLookup, FilesOfTheSkinThenOfDefaultAndOneMessagePerMissingKey) {
    Messages messages;
    SkinFolders f;
    const SkinImageFields pic = make_test_image("x", 6, 6);
    // "knob" exists in both folders with different pixels, so the pixels tell which file was used.
    // "slider" is only in default's folder, as a BMP with a description beside it, and shows that
    // the fallback reads the description as well.
    write_bytes(f.file("Blue", "knob.png"), encode_png(6, 6, pic.pixels));
    write_bytes(f.file("default", "slider.bmp"), encode_bmp(6, 6, pic.pixels));
    write_text(f.file("default", "slider.txt"), "type slider\n");
    write_bytes(f.file("default", "knob.png"), encode_png(6, 6, std::vector<uint32_t>(36, 0)));
    f.skins.Read({SkinFields{"Blue"}});
    SkinInfo* blue = f.skins.manager().FindSkin("Blue");

    RefPtr<CAnimBitmap> knob = RefPtr<CAnimBitmap>::adopt(blue->GetBitmap("knob"));
    ASSERT_TRUE(knob);
    EXPECT_EQ(knob->pixels(), pic.pixels);  // the skin's own file, not default's
    RefPtr<CAnimBitmap> slider = RefPtr<CAnimBitmap>::adopt(blue->GetBitmap("slider"));
    ASSERT_TRUE(slider);
    EXPECT_EQ(slider->type(), ABT_SLIDER);
    // The grey map comes from the same file but is a separate cached object, so the flag belongs
    // to the key along with the name.
    RefPtr<CAnimBitmap> grey = RefPtr<CAnimBitmap>::adopt(blue->GetBitmap("slider", true));
    ASSERT_TRUE(grey);
    EXPECT_TRUE(grey->is_grey());
    EXPECT_NE(grey.get(), slider.get());

    EXPECT_EQ(blue->GetBitmap("missing"), nullptr);
    ASSERT_EQ(messages.texts.size(), 1u);
    // The message names the last place tried, the BMP in default's folder, and not the skin's own
    // folder.
    EXPECT_EQ(messages.texts[0], "Error Loading Image.  Check this file exists: " + f.folder.slash() + "default\\missing.bmp")
        << messages.texts[0];
    std::filesystem::remove(f.file("Blue", "knob.png"));
    // The failure is remembered for the key, so a repeated lookup returns null again without a
    // second message.
    EXPECT_EQ(blue->GetBitmap("missing"), nullptr);
    EXPECT_EQ(messages.texts.size(), 1u);
}

TEST(SkinLookup, NamesThatCouldLeaveTheSkinFoldersAreRefused) {
    Messages messages;
    SkinFolders f;
    // A real picture lies one level above the skins' own folders, exactly where "..\secret" leads
    // from Blue. A null result below thus means that the name was refused, not that there was
    // nothing to load.
    write_bytes((f.folder.path() / "secret.png").string(), encode_png(2, 2, std::vector<uint32_t>(4, 0)));
    // One name climbs out with "..", one carries a drive letter and one starts at the root. Each
    // is dropped with one message, which leaves Blue alone in the list.
    f.skins.Read({SkinFields{"Blue"}, SkinFields{"..\\..\\Windows"}, SkinFields{"C:x"}, SkinFields{"\\abs"}});
    EXPECT_EQ(f.skins.manager().GetSkinCount(), 1);
    EXPECT_EQ(messages.texts.size(), 3u);
    messages.texts.clear();
    SkinInfo* blue = f.skins.manager().FindSkin("Blue");
    // Every key is asked for twice: eight lookups may give only four messages, since a refusal is
    // remembered like a missing file.
    for (const char* key : {"..\\secret", "C:\\Windows\\x.png", "\\secret", "/secret"}) {
        EXPECT_EQ(blue->GetBitmap(key), nullptr) << key;
        EXPECT_EQ(blue->GetBitmap(key), nullptr) << key;
    }
    EXPECT_EQ(messages.texts.size(), 4u);
}

TEST(FontCategories, TheGlobalFileTable) {
    const std::vector<std::string> installed = {"Arial", "Courier New", "Times New Roman"};
    int asked = 0;
    // Counts its calls. Listing the installed families is expected once for a whole parse,
    // although the text has three font-family lines.
    auto families = [&] {
        ++asked;
        return installed;
    };
    // The first font-size comes before any category and makes no entry, and neither does a
    // FONT_CATEGORY without a name. That is why four category lines give three entries. A bare
    // font-size or font-color leaves the value it already has.
    const std::string text =
        "font-size 99\n"
        "FONT_CATEGORY Control_Label ; the labels\n"
        "font-family \"Not Installed\", arial\n"
        "font-size 14\n"
        "font-color #FF0000\n"
        "FONT_CATEGORY 'tty'\n"
        "font-family 'courier new'\n"
        "font-color 255\n"
        "font-size\n"
        "font-color\n"
        "FONT_CATEGORY\n"
        "; a comment line\n"
        "FONT_CATEGORY plug\n"
        "font-family Nothing\n"
        "font-size -3x\n";
    std::vector<std::unique_ptr<SkinFontInfo>> out;
    parse_font_categories(text, families, out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0]->category, "control_label");
    // The first family in the line that is installed is taken, with the spelling of the installed
    // list: "Not Installed" is passed over and "arial" becomes "Arial".
    EXPECT_EQ(out[0]->face, "Arial");
    EXPECT_EQ(out[0]->size, 14);
    EXPECT_EQ(out[0]->colour, 0xFF0000);
    EXPECT_EQ(out[1]->category, "tty");
    EXPECT_EQ(out[1]->face, "Courier New");
    EXPECT_EQ(out[1]->colour, 255);
    // The bare font-size line leaves the default of 12, just as the bare font-color line leaves
    // the 255 read before it.
    EXPECT_EQ(out[1]->size, 12);
    EXPECT_EQ(out[2]->category, "plug");
    EXPECT_EQ(out[2]->face, "Arial");
    // Reading stops at the first character that is not part of the number, so "-3x" gives -3, and
    // a negative size is kept.
    EXPECT_EQ(out[2]->size, -3);
    EXPECT_EQ(out[2]->colour, 0x7070FF);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(split_font_line("  a, \"b c\" ;x"), (std::vector<std::string>{"a", "b c"}));
}

TEST(FontCategories, OnlyAFolderSkinReadsItsGlobalFile) {
    SkinFolders f;
    write_text(f.file("default", "global.txt"), "FONT_CATEGORY tty\nfont-size 30\n");
    write_text(f.file("Blue", "global.txt"), "FONT_CATEGORY tty\nfont-size 40\n");
    SkinFields stored{"default"};
    // The size tells the source of an entry: 11 is from the patch, 30 from default's file and 40
    // from Blue's file.
    stored.fonts = {{"tty", "Courier New", 11, 0x00FF00}};
    f.skins.Read({stored});
    SkinInfo* doc_skin = f.skins.manager().FindSkin("default");
    ASSERT_EQ(doc_skin->font_categories().size(), 1u);
    EXPECT_EQ(doc_skin->GetFontInfo("tty").size, 11);
    EXPECT_EQ(doc_skin->GetFontInfo("TTY").face, "System");  // exact names; else the fallback

    // A SkinInfo built directly from a name takes its fonts from the folder, whereas one read from
    // a patch keeps the fonts stored with it, even if a folder of the same name has a
    // "global.txt".
    SkinInfo blue(&f.skins.manager(), "Blue");
    EXPECT_EQ(blue.GetFontInfo("tty").size, 40);
    SkinInfo other(&f.skins.manager(), "Green");  // no folder: default's file
    EXPECT_EQ(other.GetFontInfo("tty").size, 30);
}

TEST(FontCache, TheTwelfthPairEvictsTheOldestThatNobodyHolds) {
    ScopedSkinManager skins;
    SkinManager& m = skins.manager();
    std::vector<FontCache*> made;
    // Eleven sizes fill the cache exactly. The pointers in `made` belong to the manager, and
    // made[1] must not be used once the twelfth font has been requested.
    for (int32_t size = 1; size <= 11; ++size) made.push_back(m.GetFont(SkinFontInfo("c", "Arial", size, 0)));
    EXPECT_EQ(m.font_count(), 11u);
    // Only face and size identify a pair. Another category and colour with Arial 5 still return
    // made[4], and nothing is added.
    EXPECT_EQ(m.GetFont(SkinFontInfo("other", "Arial", 5, 1)), made[4]);  // held pairs come back
    EXPECT_EQ(m.font_count(), 11u);
    made[0]->AddRef();  // the oldest is in use
    // Size 1 is the oldest but is held, so size 2 has to give way. The count stays at 11, and the
    // next lookup finds size 1 as the same object.
    m.GetFont(SkinFontInfo("c", "Arial", 12, 0));
    EXPECT_EQ(m.font_count(), 11u);
    EXPECT_EQ(m.GetFont(SkinFontInfo("c", "Arial", 1, 0)), made[0]);
    // Size 2 (the oldest nobody held) went.
    m.GetFont(SkinFontInfo("c", "Arial", 2, 0));
    EXPECT_EQ(m.font_count(), 11u);
    // Balances the AddRef above, so that the cache has the only claim on the font again before the
    // manager goes.
    made[0]->Release();
}

TEST(FontCache, GenericFamiliesMapToRealFaces) {
    ScopedSkinManager skins;
    FontCache* serif = skins.manager().GetFont(SkinFontInfo("c", "serif", 14, 0));
    // The cache keeps the name it was asked for. The mapping to a real face happens only in the
    // spec used to create the font.
    EXPECT_EQ(serif->face(), "serif");
    ASSERT_TRUE(serif->font());
    // The height is the size negated, which in Windows font terms asks for a character height and
    // not a cell height.
    EXPECT_EQ(serif->font()->height(), -14);
    EXPECT_EQ(FontCache::spec_for("serif", 14).face, "Times New Roman");
    EXPECT_EQ(FontCache::spec_for("serif", 14).pitch_and_family, 16);
    EXPECT_EQ(FontCache::spec_for("monospace", 9).face, "Courier New");
    // Generic names match in lower case only. "Serif" is taken as the name of a face and passed on
    // unchanged.
    EXPECT_EQ(FontCache::spec_for("Serif", 9).face, "Serif");
    EXPECT_GT(serif->average_char_size().cx, 0);
}

TEST(ScopedFonts, SelectAndRestoreTheFourValues) {
    ScopedSkinManager skins;
    SkinFields s{"default"};
    // The size of 11 also decides the text extent below: with the native metrics a character is 11
    // / 2 = 5 wide, so "ab" measures 10 x 11.
    s.fonts = {{"tty", "Courier New", 11, 0x00FF00}};
    skins.Read({s});
    SoftwareSurface dc(4, 4);
    // Recognisable starting values, different from those the scoped font sets, so that the checks
    // after the block prove a restore.
    dc.SetTextColor(0x123);
    dc.SetTextAlign(6);
    {
        // No skin is called "x", so FindSkin falls back to "default" and the stored "tty" entry
        // applies.
        ScopedSkinFont font(skins.manager().FindSkin("x"), dc, "tty", 24);
        EXPECT_EQ(dc.text_colour(), 0x00FF00u);
        EXPECT_EQ(dc.text_align(), 24u);
        EXPECT_EQ(dc.bk_mode(), KV_TRANSPARENT);
        EXPECT_EQ(dc.font(), font.font()->handle());
        EXPECT_TRUE(font.font()->held());
#ifndef _WIN32
        // The native fonts' fixed metrics (real measuring: the window tests).
        EXPECT_EQ(dc.GetTextExtent("ab"), (KvSize{10, 11}));
#endif
        // An explicit Restore ends the hold at once, and the destructor still runs at the end of
        // the block. The two together must leave the surface as it was before.
        font.Restore();
        EXPECT_FALSE(font.font()->held());
    }
    EXPECT_EQ(dc.text_colour(), 0x123u);
    EXPECT_EQ(dc.text_align(), 6u);
    EXPECT_EQ(dc.bk_mode(), KV_OPAQUE);
    // The surface had no font selected before, so restoring means going back to null.
    EXPECT_EQ(dc.font(), nullptr);
}

TEST(SkinParameter, ValueTextReadsBackWhatItSelects) {
    ScopedSkinManager skins;
    skins.Read({SkinFields{"default"}, SkinFields{"Blue"}, SkinFields{"Red"}});
    // `made` owns the module. `c` is only a typed view of it and must not outlive it.
    std::unique_ptr<CDocOb> made(GetModuleRegistry().CreateModule("Container"));
    auto* c = dynamic_cast<CContainer*>(made.get());
    ASSERT_TRUE(c);
    generic_parameter* skin = c->FindParameter("Skin", false);
    ASSERT_TRUE(skin);
    EXPECT_EQ(skin->GetListText(), "default,Blue,Red");
    // The value is a position in the list, so three skins give a maximum of 2.
    EXPECT_EQ(skin->get_maximum(), 2);
    EXPECT_EQ(skin->GetValueText(), "0");
    skin->SetValueText("2");
    EXPECT_EQ(c->GetSkin()->name(), "Red");
    EXPECT_EQ(skin->GetValueText(), "2");
    // A position beyond the list selects the default skin, and the text then reads "0", the
    // position really in use, rather than the "7" that was set.
    skin->SetValueText("7");
    EXPECT_EQ(c->GetSkin()->name(), "default");
    EXPECT_EQ(skin->GetValueText(), "0");
}

TEST(SkinTextMeasuring, WidthsInTheContainersSkinFont) {
    ScopedSkinManager skins;
    SkinFields s{"default"};
    // No container is passed below, and the widths come from this entry: height 10 gives 5 per
    // character, so "TAB1" is 4 x 5 = 20 and "A" is 5.
    s.fonts = {{"tabbox", "Arial", 10, 0}};
    skins.Read({s});
#ifndef _WIN32
    // The native fonts' fixed metrics: half the height per character.
    EXPECT_EQ(skin_text_measure().TextWidths(nullptr, "tabbox", {"TAB1", "A"}), (std::vector<int32_t>{20, 5}));
#else
    // Real fonts vary between systems, so only the order of the widths is checked here.
    const std::vector<int32_t> w = skin_text_measure().TextWidths(nullptr, "tabbox", {"TAB1", "A"});
    EXPECT_GT(w[0], w[1]);
#endif
}

TEST(SkinBlocks, APatchWithSkinsLoadsAndItsImagesAreReady) {
    Messages messages;
    ScopedSkinManager skins;
    OscillatorPatchOptions o;
    o.header.has_skin = 1;
    SkinFields standard{"default"};
    standard.images = {make_test_image("knob", 8, 8), make_test_image("background", 16, 16)};
    standard.fonts = {{"control_label", "Arial", 13, 0xFFFFFF}};
    o.header.skins = {standard, SkinFields{"Blue"}};
    PatchHost host;
    host.patch = write_oscillator_patch(o);
    // Declared after the host and the manager, so the document is destroyed first, while both
    // still exist.
    CKelvortanDocVST doc(&host);
    // PatchHost ignores the name, so any text would give the same patch.
    ASSERT_TRUE(doc.LoadEmbeddedPatch("kv.dll"));
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_EQ(skins.manager().GetSkinCount(), 2);
    // The container has not been given a skin by this test, and it is expected to show "default",
    // the first one in the patch.
    SkinInfo* skin = doc.FirstSubContainer()->GetSkin();
    ASSERT_TRUE(skin);
    EXPECT_EQ(skin->name(), "default");
    RefPtr<CAnimBitmap> knob = RefPtr<CAnimBitmap>::adopt(skin->GetBitmap("knob"));
    ASSERT_TRUE(knob);
    EXPECT_EQ(knob->pixels(), standard.images[0].pixels);
    EXPECT_EQ(skin->GetFontInfo("control_label").size, 13);
}

TEST(SkinBlocks, DamagedBlocksGiveOneMessageEach) {
    struct Case {
        const char* what;
        int32_t version;
        std::function<void(SkinImageFields&)> damage;
        bool loads;  // the patch itself still loads
    };
    // The undamaged image is 4 x 8, or 32 pixels, so counts of 10 and 40 miss on either side. The
    // sizes -2 and -8 multiply to the stored count of 16, and 2^20 x 2^20 = 2^40 wraps to 0 in 32
    // bits, also the stored count. Checking the product alone would therefore accept both. Only a
    // raw count that runs past the end of the data costs the whole patch.
    const Case cases[] = {
        {"n is not w x h", 94960, [](SkinImageFields& f) { f.raw_count = 10; }, true},
        {"n above w x h", 94960, [](SkinImageFields& f) { f.raw_count = 40; f.pixels.resize(40); }, true},
        {"negative sizes", 94960, [](SkinImageFields& f) { f.stored_width = -2; f.stored_height = -8; f.raw_count = 16; }, true},
        {"huge sizes", 94960, [](SkinImageFields& f) { f.stored_width = 1 << 20; f.stored_height = 1 << 20; f.raw_count = 0; }, true},
        {"count beyond the bytes", 94960, [](SkinImageFields& f) { f.raw_count = 0x3FFFFFFF; }, false},
        {"truncated png", 94994, [](SkinImageFields& f) {
             auto s = encode_png(f.width, f.height, f.pixels);
             // Twelve bytes are exactly the closing IEND chunk of a PNG: length, type and checksum
             // of four bytes each. The pixel data itself is complete.
             s.resize(s.size() - 12);
             f.png_stream = s;
         }, true},
        {"png length beyond the bytes", 94994, [](SkinImageFields& f) {
             f.png_stream = std::vector<uint8_t>(8, 0x89);
         }, true},
        {"frame height 0", 94994, [](SkinImageFields& f) { f.frame_height = 0; }, true},
        {"last frame beyond the picture", 94994, [](SkinImageFields& f) { f.last_frame = 40; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh for each row, so the expected single message cannot come from an earlier one.
        Messages messages;
        ScopedSkinManager skins;
        OscillatorPatchOptions o;
        o.version = c.version;
        o.header.has_skin = 1;
        SkinFields s{"default"};
        SkinImageFields image = make_test_image("knob", 4, 8);
        image.frame_width = 4;
        image.frame_height = 4;
        image.last_frame = 1;
        // Has to follow the three frame lines, otherwise they would overwrite the damage of the
        // last two rows.
        c.damage(image);
        // A good image follows the damaged one. The reader must find its start again, or the rest
        // of the patch would be read from the wrong place.
        s.images = {image, make_test_image("ok", 2, 2)};
        o.header.skins = {s};
        PatchHost host;
        host.patch = write_oscillator_patch(o);
        CKelvortanDocVST doc(&host);
        EXPECT_EQ(doc.LoadEmbeddedPatch("kv.dll"), c.loads);
        EXPECT_EQ(messages.texts.size(), 1u);
        for (const auto& t : messages.texts) SCOPED_TRACE(t);
    }
}

TEST(SkinBlocks, AnImageDataChunkClaimingGigabytesIsTheOneMessageAndThePatchLoads) {
    Messages messages;
    ScopedSkinManager skins;
    OscillatorPatchOptions o;
    o.header.has_skin = 1;
    SkinFields skin = oversized_png_skin();
    // Placed behind the oversized image to show that reading goes on with the next record.
    skin.images.push_back(make_test_image("ok", 4, 4));
    o.header.skins = {skin};
    PatchHost host;
    host.patch = write_oscillator_patch(o);
    CKelvortanDocVST doc(&host);
    ASSERT_TRUE(doc.LoadEmbeddedPatch("kv.dll"));
    EXPECT_EQ(messages.texts, std::vector<std::string>{kOversizedPngMessage});
    SkinInfo* read = skins.manager().FindSkin("default");
    ASSERT_TRUE(read);
    // The lookup returns null quietly: the image was already reported during loading, and the
    // count at the end is still 1.
    EXPECT_EQ(read->GetBitmap("knob"), nullptr);
    RefPtr<CAnimBitmap> ok = RefPtr<CAnimBitmap>::adopt(read->GetBitmap("ok"));
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->width(), 4);
    EXPECT_EQ(messages.texts.size(), 1u);
}

TEST(SkinBlocks, ATruncatedBlockIsOneMessageAndNoPatch) {
    Messages messages;
    ScopedSkinManager skins;
    OscillatorPatchOptions o;
    o.header.has_skin = 1;
    SkinFields s{"default"};
    s.images = {make_test_image("knob", 16, 16)};
    o.header.skins = {s};
    std::vector<uint8_t> bytes = write_oscillator_patch(o);
    // The header is written a second time only to learn its length. Cutting the patch 30 bytes
    // short of that makes the data end inside the header.
    ArchiveBuilder head;
    write_document_header(head, 94994, o.header);
    bytes.resize(head.size() - 30);
    PatchHost host;
    host.patch = bytes;
    CKelvortanDocVST doc(&host);
    EXPECT_FALSE(doc.LoadEmbeddedPatch("kv.dll"));
    EXPECT_EQ(messages.texts.size(), 1u);
    // A failed load leaves no half-built tree in the document.
    EXPECT_EQ(doc.root(), nullptr);
}

TEST(SkinBlocks, ADroppedDuplicateKeepsItsImagesUntilTheReadEnds) {
    Messages messages;
    ScopedSkinManager skins;
    ArchiveBuilder b;
    // The block is written by hand because the third skin has to refer back to an image object of
    // the second. The count of 3 includes the duplicate, which is dropped only on reading.
    b.i32(3);
    write_skin_record(b, SkinFields{"default"});
    // The duplicate: its image is referred to again by the third skin.
    b.text("DEFAULT");
    // This holds because "default" was written without images. The class appears here for the
    // first time, so its tag takes the next index and the image the one after it. An earlier image
    // in the block would make the extra 1 wrong.
    const int shared = b.next_index() + 1;  // the class tag takes one index
    write_anim_bitmap(b, make_test_image("shared", 4, 4));
    b.null_ref();
    b.count(0);
    b.text("Blue");
    // By now the duplicate has been dropped. Had its image been freed with it, this reference
    // would lead to a dead object.
    b.ref(shared);
    b.null_ref();
    b.count(0);
    {
        // Archive and source end with this block, so references held only for the read are gone
        // before the count is checked.
        MemorySource source(b.bytes().data(), b.size());
        CArchive ar(source);
        skins.manager().Serialize(ar);
    }
    ASSERT_EQ(skins.manager().GetSkinCount(), 2);
    SkinInfo* blue = skins.manager().FindSkin("Blue");
    ASSERT_EQ(blue->images().size(), 1u);
    RefPtr<CAnimBitmap> image = RefPtr<CAnimBitmap>::adopt(blue->GetBitmap("shared"));
    ASSERT_TRUE(image);
    // One reference for Blue's cache and one for the holder here. A third would mean that the
    // dropped skin or the read had kept its own.
    EXPECT_EQ(image->RefCount(), 2);
    EXPECT_TRUE(messages.texts.empty());
}

}  // namespace skins_test
