// The SoundFont bank: zones built from a selection, lookups, the ROM rules,
// damaged files and the reference count.
#include "modules/files/soundfont_bank.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "tests/files/sf2_fixtures.h"

namespace soundfont_bank_test {

using namespace sf_test;

namespace {

// A missing zone becomes -1, which lets the tables below expect "no zone" as an ordinary value.
int sample_of(const Jzone* z) { return z ? z->get_generator(SF2_SAMPLE) : -1; }

// Bank goes before program: with no program chosen yet, the bank is merely stored, and setting the
// program then builds the zones.
std::unique_ptr<SoundFontBank> selected(int bank, int program, int channel = 0) {
    auto b = load_bank(test_bank().write());
    b->sf2_set_bank(channel, bank);
    b->sf2_set_program(channel, program);
    return b;
}

TEST(SoundFontBank, ReadsTablesAndNames) {
    auto b = load_bank(test_bank().write());
    ASSERT_TRUE(b);
    EXPECT_EQ(b->preset_count(), 8) << "seven presets and the terminal one";
    // Five samples and the terminal record.
    EXPECT_EQ(b->sample_header_count(), 6);
    EXPECT_EQ(b->preset_modulator_count(), 1);
    EXPECT_EQ(b->sf2_preset_name(0, 1), "Split");
    EXPECT_EQ(b->sf2_preset_name(128, 0), "Drums");
    EXPECT_EQ(b->sf2_preset_name(0, 99), "");
    EXPECT_EQ(b->sf2_find_preset(0, 0)->bag, 0);
    const sf2_sample* s = b->sf2_sample_header(S_RAMP);
    ASSERT_TRUE(s);
    // The sine's 441 frames are followed by 46 zero frames, so the ramp starts at 487. As ramp
    // frame k holds k, an offset wrong by one shows in the value read below.
    EXPECT_EQ(s->start, 441u + 46u);
    EXPECT_EQ(b->sample_data()[s->start + 7], 7);
    EXPECT_EQ(b->sample_block_begin()[0], 0) << "zero padding before the data";
    EXPECT_FALSE(b->sf2_sample_header(5)) << "the terminal record is no sample";
    for (int ch = 0; ch < 16; ++ch) {
        EXPECT_EQ(b->channel(ch).program, -1);
        EXPECT_EQ(b->channel(ch).bank, 255);
        EXPECT_TRUE(b->enabled(ch));
    }
}

// The keys and velocities sit on the corners of the three zones, where a comparison that is off by
// one would pick the neighbour or nothing.
TEST(SoundFontBank, ZoneTableOfTheSplitPreset) {
    auto b = selected(0, 1);
    struct Case {
        int key, velocity, sample, coarse;
    } cases[] = {
        {0, 100, S_SINE, 0},   {63, 0, S_SINE, 0},   {64, 0, S_RAMP, 0},  {127, 63, S_RAMP, 0},
        {64, 64, S_SINE, 12},  {127, 127, S_SINE, 12},
    };
    for (const Case& c : cases) {
        const Jzone* z = b->sf2_find_zone(0, c.key, c.velocity);
        EXPECT_EQ(sample_of(z), c.sample) << c.key << "/" << c.velocity;
        // The failed expectation above has already reported the null; going on would dereference
        // it.
        if (!z) continue;
        EXPECT_EQ(z->get_generator(SF2_COARSE_TUNE), c.coarse);
        EXPECT_EQ(z->get_generator(SF2_SAMPLE_MODES), 1) << "from the global zone";
        EXPECT_EQ(z->get_generator(SF2_VOL_ATTACK), -12000) << "default";
        EXPECT_EQ(z->get_generator(SF2_ROOT_KEY), -1);
        EXPECT_EQ(z->channel(), 0);
    }
    EXPECT_EQ(b->zones().size(), 3u) << "the global zone plays nothing";
    EXPECT_FALSE(b->sf2_find_zone(1, 60, 100)) << "another channel has no selection";
}

// A preset zone's range is intersected with each zone of its instrument. The keys tested are the
// first and last inside each range and those just outside.
TEST(SoundFontBank, PresetRangesNarrowTheInstrumentZones) {
    auto b = selected(0, 4);
    struct Case {
        int key, sample;
    } cases[] = {{59, -1}, {60, S_SINE}, {72, S_SINE}, {73, -1}, {79, -1}, {80, S_SINE}, {90, S_SINE}, {91, -1}};
    for (const Case& c : cases) EXPECT_EQ(sample_of(b->sf2_find_zone(0, c.key, 100)), c.sample) << c.key;
    // 80-90 over the 0-63 zone is an empty range; over 64-127 it is 80-90.
    ASSERT_EQ(b->zones().size(), 4u) << "one zone of \"Sine\", three of \"Split\"";
    // The low key is in the low byte, the high key in the next. Here low 80 exceeds high 63, so no
    // key can match, yet the zone stays in the list and counts among the four.
    EXPECT_EQ(b->zones()[1].get_generator(SF2_KEY_RANGE), 80 | 63 << 8);
    EXPECT_EQ(b->zones()[2].get_generator(SF2_KEY_RANGE), 80 | 90 << 8);
    // Velocity 100 excludes the ramp zone, which ends at 63, and leaves the sine zone tuned up by
    // 12.
    EXPECT_EQ(b->sf2_find_zone(0, 85, 100)->get_generator(SF2_COARSE_TUNE), 12) << "the later zone of two";
}

TEST(SoundFontBank, SelectionRules) {
    auto b = load_bank(test_bank().write());
    b->sf2_set_bank(3, 0);
    EXPECT_EQ(b->channel(3).bank, 0);
    EXPECT_TRUE(b->zones().empty()) << "a bank without a program stores only";
    b->sf2_set_program(3, 2);
    ASSERT_EQ(b->zones().size(), 2u);
    const Jzone* left = b->sf2_find_zone(3, 60, 60);
    EXPECT_EQ(sample_of(left), S_LEFT) << "of two zones with the same ranges the later";
    b->sf2_set_program(3, 2);
    EXPECT_EQ(b->sf2_find_zone(3, 60, 60), left) << "the same program rebuilds nothing";
    // Channels keep their own zones; a change rebuilds only its channel.
    b->sf2_set_bank(5, 128);
    b->sf2_set_program(5, 0);
    b->sf2_set_program(3, 0);
    EXPECT_EQ(sample_of(b->sf2_find_zone(3, 60, 60)), S_SINE);
    EXPECT_EQ(sample_of(b->sf2_find_zone(5, 60, 60)), S_SINE);
    b->sf2_set_program(5, 7);
    EXPECT_FALSE(b->sf2_find_zone(5, 60, 60)) << "a program that names no preset";
    EXPECT_TRUE(b->sf2_find_zone(3, 60, 60));
    // Repeated selections must replace zones and not pile them up, so storage stays within 16
    // channels of the largest selection plus a small margin.
    EXPECT_LE(b->zones().capacity(), 16 * b->max_channel_zones() + 16);
    b->sf2_set_program(16, 0);  // no such channel: ignored
    b->sf2_set_bank(-1, 0);
}

// The kind is 0 for a preset with a playable sample, 1 for one with no sample at all and 2 for one
// with ROM samples only. A bank number without presets counts as ROM only, but a bank object
// without a preset table does not.
TEST(SoundFontBank, RomRules) {
    auto b = load_bank(test_bank().write());
    EXPECT_EQ(b->sf2_preset_sample_kind(0, 0), 0);
    EXPECT_EQ(b->sf2_preset_sample_kind(1, 0), 2) << "ROM only";
    EXPECT_EQ(b->sf2_preset_sample_kind(0, 99), 1) << "no preset";
    EXPECT_FALSE(b->sf2_bank_is_rom_only(0));
    EXPECT_TRUE(b->sf2_bank_is_rom_only(1));
    EXPECT_TRUE(b->sf2_bank_is_rom_only(5)) << "no preset has that bank";
    SoundFontBank empty;
    EXPECT_FALSE(empty.sf2_bank_is_rom_only(0)) << "no preset table";
    EXPECT_EQ(empty.sf2_preset_sample_kind(0, 0), 1);

    // Two ways to end up without a sample: an instrument with nothing but a global zone, and a
    // preset zone that names no instrument.
    Sf2Bank no_sample;
    no_sample.add_instrument("global only", {{{gen(SF2_SAMPLE_MODES, 1)}}});
    no_sample.add_preset("Silent", 0, 0, {{{gen_instrument(0)}}});
    no_sample.add_preset("No instrument", 1, 0, {{{gen(SF2_COARSE_TUNE, 1)}}});
    auto n = load_bank(no_sample.write());
    EXPECT_EQ(n->sf2_preset_sample_kind(0, 0), 1);
    EXPECT_EQ(n->sf2_preset_sample_kind(0, 1), 1);
}

// Writes a 16-bit word into a record of a chunk.
std::function<void(const std::string&, Bytes&)> poke(const std::string& chunk, size_t at, uint16_t value) {
    // Captures by value because the returned function outlives the arguments. The word is stored
    // low byte first. An offset past the end of the chunk changes nothing, so a new case must use
    // one inside it.
    return [=](const std::string& id, Bytes& data) {
        if (id != chunk || at + 2 > data.size()) return;
        data[at] = static_cast<uint8_t>(value);
        data[at + 1] = static_cast<uint8_t>(value >> 8);
    };
}

// Offsets are record size times index plus field offset: a phdr record has 38 bytes with its bag
// index at 24, an inst record 22 with its bag index at 20. A zone list ends where the next
// record's begins, so damaging record 1 also breaks entry 0. In shdr, 20 + 2 is the upper half of
// the start: 0x10 there makes it 1048576, far past the sine's end at 441.
TEST(SoundFontBank, MalformedIndexesAreDroppedNeverRead) {
    const Sf2Bank good = test_bank();
    struct Case {
        const char* what;
        std::function<void(const std::string&, Bytes&)> tamper;
        int zones_of_sine;  // zones of preset (0, 0) afterwards
    } cases[] = {
        {"untouched", {}, 1},
        {"preset bag beyond the bags", poke("phdr", 38 + 24, 500), 0},  // preset 1's first bag
        {"preset bags descending", poke("phdr", 24, 3), 0},
        {"preset generator beyond the generators", poke("pbag", 4, 900), 0},
        {"instrument index out of range", poke("pgen", 2, 99), 0},
        {"instrument bag beyond the bags", poke("inst", 22 + 20, 800), 0},
        {"instrument generator beyond the generators", poke("ibag", 4, 999), 0},
        {"sample index out of range", poke("igen", 4 + 2, 77), 0},
        {"sample end beyond the data", poke("shdr", 24 + 2, 0x7FFF), 0},
        {"sample start after its end", poke("shdr", 20 + 2, 0x10), 0},
        {"generator number 60 and above", poke("igen", 0, 99), 1},
    };
    for (const Case& c : cases) {
        auto b = load_bank(good.write(c.tamper));
        ASSERT_TRUE(b) << c.what;
        // The results are ignored on purpose: this sweep visits every preset so that a read
        // outside the tables fails under a sanitizer. The zone count is checked afterwards on a
        // fresh selection of (0, 0).
        for (int bank : {0, 1, 128})
            for (int p = 0; p < 8; ++p) {
                b->sf2_set_bank(0, bank);
                b->sf2_set_program(0, p);
                for (int key = 0; key < 128; key += 7) b->sf2_find_zone(0, key, 100);
                b->sf2_preset_sample_kind(bank, p);
            }
        b->sf2_bank_is_rom_only(0);
        b->sf2_set_bank(0, 0);
        b->sf2_set_program(0, 0);
        EXPECT_EQ(static_cast<int>(b->zones().size()), c.zones_of_sine) << c.what;
    }
}

TEST(SoundFontBank, DamagedFiles) {
    const Bytes file = test_bank().write();
    // The RIFF header and form type take 12 bytes, so 11 cut the form type short.
    EXPECT_FALSE(load_bank(Bytes(file.begin(), file.begin() + 11))) << "no form";
    Bytes wave = file;
    // Bytes 8 to 11 hold the form type.
    std::memcpy(wave.data() + 8, "WAVE", 4);
    EXPECT_FALSE(load_bank(wave)) << "another form";
    // Cut anywhere: what is there is read, lookups stay inside the tables.
    for (size_t cut = 12; cut < file.size(); cut += 97) {
        auto b = load_bank(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut)));
        // Truncation after the form type is no read failure; the bank just has fewer or shorter
        // tables.
        ASSERT_TRUE(b) << cut;
        for (int p = 0; p < 5; ++p) {
            b->sf2_set_bank(0, 0);
            b->sf2_set_program(0, p);
            b->sf2_find_zone(0, 60, 100);
        }
    }
    // A RIFF file without the tables: a bank with no presets.
    auto none = load_bank(riff_form("sfbk", {riff_list("INFO", {})}));
    ASSERT_TRUE(none);
    none->sf2_set_bank(0, 0);
    none->sf2_set_program(0, 0);
    EXPECT_FALSE(none->sf2_find_zone(0, 60, 100));
    EXPECT_EQ(none->sample_count(), 0u);
}

// The count starts at zero, so two add_ref calls make it 2. Each release drops one reference and
// nulls the pointer it was given, leaving other copies alone: b is still valid after holder is
// cleared.
TEST(SoundFontBank, LastReferenceDeletes) {
    auto* b = new SoundFontBank();
    b->add_ref();
    b->add_ref();
    SoundFontBank* holder = b;
    SoundFontBank::release(holder);
    EXPECT_EQ(holder, nullptr);
    EXPECT_EQ(b->ref_count(), 1);
    SoundFontBank::release(b);  // deletes (the sanitizer sees a leak otherwise)
    EXPECT_EQ(b, nullptr);
}

}  // namespace

}  // namespace soundfont_bank_test
