// The SoundFont documents: loading through the application's files, the
// selection text, menus, pin lists, the status panel's texts and click
// areas, and the hand-over to a running engine.
#include "panels/soundfont_document.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "common/cfile.h"
#include "document/file_services.h"
#include "document/module_registry.h"
#include "document/plug.h"
#include "engine/engine_build.h"
#include "modules/files/ug_sample_player2.h"
#include "platform/menu.h"
#include "tests/document/test_modules.h"
#include "tests/engine/test_bench.h"
#include "tests/files/sf2_fixtures.h"
#include "tests/files/soundfont_doc_fixture.h"

namespace soundfont_document_test {

using namespace sf_test;

namespace {

// Joins n copies of one channel record and closes the list with a comma. A record is ten
// characters: a comma, the bank in three columns, a space, the program in three columns, a space
// and the on/off digit, so the default 16 copies give 161 characters.
std::string records(const char* each, int n = 16) {
    std::string r;
    for (int i = 0; i < n; ++i) r += each;
    return r + ",";
}

// A name without records gives each channel program 0, switched on. Index 9 is MIDI channel 10,
// the drum channel, and gets the percussion bank 128 where the others get bank 0. The test looks
// at the document's table, the bank's own channels and the stored text, since all three have to
// agree.
TEST(SoundfontDocument, FileNameAloneResetsEveryChannel) {
    DocFixture f;
    f.sf->SetValueText(-1, "test.sf2");
    ASSERT_TRUE(f.sf->current_bank());
    EXPECT_EQ(f.sf->loaded_file_name(), "test.sf2");
    for (int ch = 0; ch < 16; ++ch) {
        EXPECT_EQ(f.sf->channel_selection(ch).program, 0);
        EXPECT_EQ(f.sf->channel_selection(ch).bank, ch == 9 ? 128 : 0) << ch;
        EXPECT_EQ(f.sf->current_bank()->channel(ch).bank, ch == 9 ? 128 : 0);
        EXPECT_TRUE(f.sf->current_bank()->enabled(ch));
    }
    std::string want = "test.sf2";
    for (int ch = 0; ch < 16; ++ch) want += ch == 9 ? ",128   0 1" : ",  0   0 1";
    EXPECT_EQ(f.value(), want + ",") << "the choices are stored back";
    EXPECT_EQ(f.sf->FindPlug("Bank")->GetValueText(), "0");
    EXPECT_TRUE(f.messages.texts.empty());
}

TEST(SoundfontDocument, StoredRecordsApplyAndNamesKeepTheirCommas) {
    DocFixture f;
    // The first call would end in a comma of its own after two records. Cutting it to 20
    // characters, two records of ten, lets the next 14 follow directly and make up the 16, with a
    // single closing comma at the very end.
    f.sf->SetValueText(-1, "my,bank.sf2" + records(",  0   1 1", 2) .substr(0, 20) + records(",  0   2 0", 14));
    ASSERT_TRUE(f.sf->current_bank()) << f.messages.texts.size();
    EXPECT_EQ(f.sf->loaded_file_name(), "my,bank.sf2");
    EXPECT_EQ(f.sf->channel_selection(0).program, 1);
    EXPECT_EQ(f.sf->channel_selection(1).program, 1);
    EXPECT_EQ(f.sf->channel_selection(2).program, 2);
    EXPECT_FALSE(f.sf->current_bank()->enabled(2));
    EXPECT_TRUE(f.sf->current_bank()->enabled(1));
    EXPECT_EQ(f.sf->current_bank()->sf2_find_zone(0, 70, 20)->get_generator(SF2_SAMPLE), S_RAMP) << "Split on 0";

    // Values outside the ranges are held to bank 0..128 and program 0..127.
    DocFixture g;
    // Both out-of-range records keep the ten-character layout, so it is the values that are tested
    // and not the splitting: 999 comes down to 128 and 127, and the negative numbers come up to 0.
    g.sf->SetValueText(-1, "test.sf2" + records(",999 999 1"));
    EXPECT_EQ(g.sf->channel_selection(3).bank, 128);
    EXPECT_EQ(g.sf->channel_selection(3).program, 127);
    DocFixture h;
    h.sf->SetValueText(-1, "test.sf2" + records(",-12 -40 1"));
    EXPECT_EQ(h.sf->channel_selection(3).bank, 0);
    EXPECT_EQ(h.sf->channel_selection(3).program, 0);
}

// A comma alone does not end the file name; only a tail made of channel records is split off. So
// "a,b.sf2" and "a.sf2,junk" stay whole, and a text that is nothing but records gives an empty
// name.
TEST(SoundfontDocument, SelectionTextsSplit) {
    struct Case {
        std::string text, name, records;
    } cases[] = {
        {"a.sf2", "a.sf2", ""},
        {"a,b.sf2", "a,b.sf2", ""},
        {"a.sf2" + records(",  1   2 1"), "a.sf2", records(",  1   2 1")},
        {"a.sf2,junk", "a.sf2,junk", ""},
        {"", "", ""},
        {records(",  1   2 1"), "", records(",  1   2 1")},
    };
    for (const Case& c : cases) {
        std::string name, rec;
        Ctl_Soundfont_base::SplitSelectionText(c.text, name, rec);
        EXPECT_EQ(name, c.name) << c.text;
        EXPECT_EQ(rec, c.records) << c.text;
    }
}

TEST(SoundfontDocument, MissingFileIsReportedAndRetried) {
    DocFixture f;
    f.sf->SetValueText(-1, "none.sf2");
    EXPECT_FALSE(f.sf->current_bank());
    ASSERT_EQ(f.messages.texts.size(), 1u);
    EXPECT_EQ(f.messages.texts[0], "Can't load file: none.sf2");
    EXPECT_EQ(f.value(), "none.sf2") << "the name stays";
    EXPECT_EQ(f.sf->StatusTexts()[0].text, "NOT LOADED");
    // The file now exists but holds only the four letters of the RIFF tag, so this time the load
    // fails on its contents. Setting "x" in between makes the second "none.sf2" a change of name
    // again, and "x" adds a failure itself: one message before, two more here.
    f.app().files.files["none.sf2"] = Bytes{'R', 'I', 'F', 'F'};
    f.sf->SetValueText(-1, "x");
    f.sf->SetValueText(-1, "none.sf2");
    EXPECT_EQ(f.messages.texts.size(), 3u) << "x, then the damaged file";
}

TEST(SoundfontDocument, MenusCommandsAndPins) {
    DocFixture f;
    f.sf->SetValueText(-1, "test.sf2");
    // A command number is a base of 34927 plus a zero-based value, while channels and patches are
    // shown counting from 1: "Chan 16" is 34927 + 15 = 34942. For banks the value is the bank
    // number and not the row, so the second row carries 34927 + 128.
    CMenu channels, banks, patches;
    f.sf->BuildMenu(Ctl_Soundfont_base::MENU_CHANNEL, channels);
    f.sf->BuildMenu(Ctl_Soundfont_base::MENU_BANK, banks);
    f.sf->BuildMenu(Ctl_Soundfont_base::MENU_PATCH, patches);
    ASSERT_EQ(channels.items().size(), 16u);
    EXPECT_EQ(channels.items()[15].text, "Chan 16");
    EXPECT_EQ(channels.items()[15].id, 34942u);
    ASSERT_EQ(banks.items().size(), 2u) << "bank 1 is ROM only, and so is every bank without presets";
    EXPECT_EQ(banks.items()[0].text, "Bank   0");
    EXPECT_EQ(banks.items().back().id, 34927u + 128u);
    ASSERT_EQ(patches.items().size(), 5u);
    EXPECT_EQ(patches.items()[1].text, "  2 - Split");
    EXPECT_EQ(patches.items()[1].id, 34928u);

    // Channel 3, bank 128, patch 1 through the menus.
    f.sf->SetMenuKind(Ctl_Soundfont_base::MENU_CHANNEL);
    f.sf->OnCommand(34927 + 2);
    EXPECT_EQ(f.sf->editing_channel(), 2);
    f.sf->SetMenuKind(Ctl_Soundfont_base::MENU_PATCH);
    f.sf->OnCommand(34927 + 1);
    EXPECT_EQ(f.sf->channel_selection(2).program, 1);
    EXPECT_EQ(f.sf->current_bank()->channel(2).program, 1) << "no engine: the bank at once";
    EXPECT_EQ(f.sf->FindPlug("Patch")->GetValueText(), "1");
    // The text searched for is two neighbouring records, channel index 2 with program 1 and the
    // untouched index 3 after it. Channels 0 and 1 still have program 0, so it can match at one
    // place only.
    EXPECT_NE(f.value().find(",  0   1 1,  0   0 1,"), std::string::npos) << f.value();
    // The pins act like the menus.
    f.sf->FindPlug("Bank")->SetValueText("128");
    EXPECT_EQ(f.sf->channel_selection(2).bank, 128);
    EXPECT_EQ(f.sf->current_bank()->channel(2).bank, 128);

    // "{AUTO}" expands to name=value pairs with the same texts as the menu rows, and the value is
    // what the pin takes. The bank goes back to 0 before the patch list is read because that list
    // follows the editing channel's bank. Any other list text comes back as it is.
    EXPECT_EQ(f.sf->ExpandPlugList(f.sf->FindPlug("Bank"), "{AUTO}"), "Bank   0=0,Bank 128=128");
    f.sf->FindPlug("Bank")->SetValueText("0");
    EXPECT_EQ(f.sf->ExpandPlugList(f.sf->FindPlug("Patch"), "{AUTO}"),
              "  1 - Sine=0,  2 - Split=1,  3 - Stereo=2,  4 - Ramp=3,  5 - Narrow=4");
    EXPECT_EQ(f.sf->ExpandPlugList(f.sf->FindPlug("Patch"), "a,b"), "a,b");

    CMenu context;
    f.sf->AddContextMenuItems(&context, 0, 0, 128);
    ASSERT_FALSE(context.items().empty());
    EXPECT_EQ(context.items().back().text, "Unload Soundfont");
    f.sf->OnCommand(Ctl_Soundfont_base::kUnloadCommand);
    EXPECT_FALSE(f.sf->current_bank());
    EXPECT_EQ(f.value(), "");
    CMenu after;
    f.sf->AddContextMenuItems(&after, 0, 0, 128);
    EXPECT_TRUE(after.items().empty());
    EXPECT_EQ(f.sf->ExpandPlugList(f.sf->FindPlug("Bank"), "{AUTO}"), "<none>");
}

TEST(SoundfontDocument, StatusTextsAndClickAreas) {
    DocFixture f;
    f.sf->SetValueText(-1, "test.sf2");
    auto texts = f.sf->StatusTexts();
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[0].text, "CH  1");
    EXPECT_EQ(texts[1].text, "[ON ]");
    EXPECT_EQ(texts[2].text, "BNK   0");
    EXPECT_EQ(texts[3].text, "1 - Sine");
    EXPECT_EQ(texts[3].y, 24);
    EXPECT_EQ(texts[4].text, "[LOAD]");
    f.sf->ToggleEditingChannel();
    texts = f.sf->StatusTexts();
    EXPECT_EQ(texts[1].text, "[OFF]");
    EXPECT_EQ(texts[1].colour, Ctl_Soundfont_base::kOffColour);
    EXPECT_FALSE(f.sf->current_bank()->enabled(0));
    // The name "test.sf2" takes characters 0 to 7, so the ten from 8 on are the record of channel
    // 0. Its last digit is now 0 for off.
    EXPECT_EQ(f.value().substr(8, 10), ",  0   0 0");
    f.sf->SetMenuKind(Ctl_Soundfont_base::MENU_BANK);
    // Bank 1 is left out of the bank menu but its command is still accepted, which is how the ROM
    // text is reached. Program 50 of that bank has no preset, hence "EMPTY" after it.
    f.sf->OnCommand(34927 + 1);
    EXPECT_EQ(f.sf->StatusTexts()[3].text, "ROM SAMPLE NA");
    f.sf->SetMenuKind(Ctl_Soundfont_base::MENU_PATCH);
    f.sf->OnCommand(34927 + 50);
    EXPECT_EQ(f.sf->StatusTexts()[3].text, "EMPTY");

    using A = Ctl_Soundfont_base::click_action;
    struct Hit {
        int x, y;
        A action;
        // menu is the row whose menu opens, from 0 for the top one, and -1 where the click opens
        // none. The last two points lie just left of the arrow column and below its lowest arrow.
        int menu;
    } hits[] = {{5, 50, A::load, -1},   {50, 5, A::toggle_channel, -1}, {95, 3, A::menu, 0},
                {95, 16, A::menu, 1},   {95, 31, A::menu, 2},           {80, 16, A::none, -1},
                {95, 40, A::none, -1}};
    for (const Hit& h : hits) {
        const auto t = f.sf->HitTest(h.x, h.y);
        EXPECT_EQ(t.action, h.action) << h.x << "," << h.y;
        EXPECT_EQ(t.menu, h.menu) << h.x << "," << h.y;
    }
    f.app().files.answer = "my,bank.sf2";
    f.sf->BrowseAndLoad();
    EXPECT_EQ(f.app().files.asked.at(0), "sf2:test.sf2");
    EXPECT_EQ(f.sf->loaded_file_name(), "my,bank.sf2");
}

// Without a channel row the bank and patch rows keep the places they have in the player. The spots
// where the player has its channel arrow and switch answer no click here.
TEST(SoundfontDocument, OscillatorShowsNoChannelRow) {
    DocFixture f("Soundfont Oscillator");
    ASSERT_TRUE(dynamic_cast<Cosc_sf*>(f.sf));
    f.sf->SetValueText(-1, "test.sf2");
    const auto texts = f.sf->StatusTexts();
    EXPECT_EQ(texts[0].text, "BNK   0");
    EXPECT_EQ(f.sf->HitTest(95, 3).action, Ctl_Soundfont_base::click_action::none);
    EXPECT_EQ(f.sf->HitTest(95, 15).menu, Ctl_Soundfont_base::MENU_BANK);
    EXPECT_EQ(f.sf->HitTest(50, 5).action, Ctl_Soundfont_base::click_action::none);
    EXPECT_EQ(f.sf->table_size(), 128) << "one selection per program";
}

// The engine objects read only the choice the document handed over: after
// every panel change (menus, stored records, the engine's own program
// changes pulled back) it is the document's table and editing channel, and
// it holds the bank it names until a later one replaces it.
TEST(SoundfontDocument, TheChoiceHandedOverFollowsEveryChangeAndHoldsItsBank) {
    bench::Rig rig(16);
    DocFixture f;
    f.sf->SetValueText(-1, "test.sf2");
    {
        EngineBuildScope build(&rig.master);
        f.sf->AddToEngine(rig.root.get(), rig.root.get());
    }
    auto* engine = dynamic_cast<ug_sample_player2*>(f.sf->engine_object());
    ASSERT_TRUE(engine);
    rig.open();
    rig.master.run_sub_blocks(16);
    // Compares the choice handed over with the document's own table. The result of read is tested
    // too, because expectations inside a callback that was not called would pass unnoticed.
    auto check = [&](const char* what) {
        bool read = f.sf->handed_choice()->read([&](const soundfont_choice& c) {
            EXPECT_EQ(c.bank, f.sf->current_bank()) << what;
            EXPECT_EQ(c.editing_channel, f.sf->editing_channel()) << what;
            for (int ch = 0; ch < 16; ++ch) {
                EXPECT_EQ(c.banks[ch], f.sf->channel_selection(ch).bank) << what << " " << ch;
                EXPECT_EQ(c.programs[ch], f.sf->channel_selection(ch).program) << what << " " << ch;
            }
        });
        EXPECT_TRUE(read) << what;
    };
    check("loaded");
    f.sf->SetMenuKind(Ctl_Soundfont_base::MENU_CHANNEL);
    f.sf->OnCommand(34927 + 5);
    // The check comes before the engine runs again: the choice has to follow a panel change at
    // once, while the channels inside the bank follow only after the engine has run.
    check("channel menu");
    f.sf->SetMenuKind(Ctl_Soundfont_base::MENU_BANK);
    f.sf->OnCommand(34927 + 128);
    f.sf->SetMenuKind(Ctl_Soundfont_base::MENU_PATCH);
    f.sf->OnCommand(34927 + 0);
    check("bank and patch menus");
    rig.master.run_sub_blocks(16);
    EXPECT_EQ(f.sf->current_bank()->channel(5).bank, 128) << "the engine applied the choice";
    f.sf->SetValueText(-1, "test.sf2" + records(",  0   2 1"));
    check("stored records");
    rig.master.run_sub_blocks(16);
    EXPECT_EQ(f.sf->current_bank()->channel(11).program, 2);
    // A program change made on the engine's side does not reach the document by itself. Refresh
    // pulls it into the table, and the choice must then agree with it again.
    engine->on_program_change(11, 1);
    f.sf->Refresh();
    EXPECT_EQ(f.sf->channel_selection(11).program, 1);
    check("the engine's program change pulled back");

    // The document, the choice in force and the engine object each hold the
    // bank; another file replaces it in the choice at once.
    SoundFontBank* first = f.sf->current_bank();
    EXPECT_EQ(first->ref_count(), 3);
    f.sf->SetValueText(-1, "my,bank.sf2");
    check("another file");
    EXPECT_EQ(f.sf->current_bank()->ref_count(), 2) << "the document and the choice";
    rig.master.run_sub_blocks(16);
    EXPECT_EQ(engine->bank(), f.sf->current_bank());
    f.sf->OnCommand(Ctl_Soundfont_base::kUnloadCommand);
    check("unloaded");
    // Cuts the document's link to the engine object before the locals go. They are destroyed in
    // reverse order, so the document goes first, while the rig still exists.
    f.sf->ForgetEngineObject();
}

TEST(SoundfontDocument, RunningEngineAppliesTheChoices) {
    bench::Rig rig(16);
    DocFixture f;
    f.sf->SetValueText(-1, "test.sf2");
    {
        EngineBuildScope build(&rig.master);
        f.sf->AddToEngine(rig.root.get(), rig.root.get());
    }
    auto* engine = dynamic_cast<ug_sample_player2*>(f.sf->engine_object());
    ASSERT_TRUE(engine);
    rig.open();
    rig.master.run_sub_blocks(16);
    EXPECT_EQ(engine->bank(), f.sf->current_bank());
    f.sf->SetMenuKind(Ctl_Soundfont_base::MENU_PATCH);
    f.sf->OnCommand(34927 + 3);
    // With an engine present the document leaves the bank's channels alone and only hands over its
    // choice. Without one, the same command writes to the bank directly.
    EXPECT_EQ(f.sf->current_bank()->channel(0).program, 0) << "the engine applies it";
    rig.master.run_sub_blocks(16);
    EXPECT_EQ(f.sf->current_bank()->channel(0).program, 3);
    // Another file: the engine object takes the new bank at its next block.
    SoundFontBank* old = f.sf->current_bank();
    f.sf->SetValueText(-1, "my,bank.sf2");
    EXPECT_NE(f.sf->current_bank(), old);
    rig.master.run_sub_blocks(16);
    EXPECT_EQ(engine->bank(), f.sf->current_bank());
    f.sf->Refresh();
    EXPECT_EQ(f.sf->rom_flag(), 0);
    f.sf->ForgetEngineObject();
}

}  // namespace

}  // namespace soundfont_document_test
