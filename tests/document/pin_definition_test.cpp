/*
 * Checks pin definitions and the value storage filled from their texts. InterfaceObject adjusts
 * its flags while being built, parse_pin_range turns a list text into four numbers, and sVariable
 * allocates storage for a datatype before set_from_text writes into it. The numeric texts must
 * read the same under any process locale, so part of the checks runs again with a decimal comma in
 * force.
 */
#include "document/pin_definition.h"

#include <gtest/gtest.h>

#include "engine/samp_block.h"
#include "tests/support/comma_locale.h"

namespace pin_definition_test {

TEST(PinDefinition, InputMarkOnAudioInputs) {
    // The mark is added to an audio input unless the voice-neutral flag is given; outputs and
    // other datatypes get none. Flags passed in are kept, so a hidden input ends up with both.
    struct Case { int32_t dir, type; uint32_t flags, expect; } cases[] = {
        {DR_IN, DT_FSAMPLE, 0, IO_INPUT_MARK},
        {DR_IN, DT_FSAMPLE, IO_VOICE_NEUTRAL, IO_VOICE_NEUTRAL},
        {DR_IN, DT_FSAMPLE, IO_HIDDEN, IO_HIDDEN | IO_INPUT_MARK},
        {DR_OUT, DT_FSAMPLE, 0, 0},
        {DR_IN, DT_FLOAT, 0, 0},
    };
    for (const auto& c : cases) {
        InterfaceObject d(nullptr, "p", c.dir, c.type, "0", "", c.flags, "help");
        EXPECT_EQ(d.get_flags(), c.expect);
    }
    InterfaceObject n(nullptr, "n", DR_IN, DT_FSAMPLE, "0", "", IO_VOICE_NEUTRAL, "");
    EXPECT_FALSE(n.is_not_voice_neutral());
}

TEST(PinDefinition, RangeTexts) {
    // The fields are a, b, maximum, minimum, with the maximum first. Any count other than four
    // falls back to 100, 0, 10, 0. An empty or unreadable field still counts and reads as 0, so
    // "7,,3,2" is accepted and "a,b,c,d" gives four zeros.
    struct Case { const char* text; double a, b, max, min; } cases[] = {
        {"5,-5,5,-5", 5, -5, 5, -5},
        {"100, 0, 10, 0", 100, 0, 10, 0},
        {"-100, 0, 0, -10", -100, 0, 0, -10},
        {"1,2,3", 100, 0, 10, 0},
        {"1,2,3,4,5", 100, 0, 10, 0},
        {"7,,3,2", 7, 0, 3, 2},
        {"1,\v 2, \t3,\f4", 1, 2, 3, 4},
        {"", 100, 0, 10, 0},
        {"a,b,c,d", 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const pin_range r = parse_pin_range(c.text);
        EXPECT_EQ(r.a, c.a) << c.text;
        EXPECT_EQ(r.b, c.b) << c.text;
        EXPECT_EQ(r.value_max, c.max) << c.text;
        EXPECT_EQ(r.value_min, c.min) << c.text;
    }
}

// Range texts and pin values with decimals read the same where the
// process's locale writes a decimal comma.
TEST(PinDefinition, DecimalsReadInACommaLocale) {
    for (const char* language : {"German", "French"}) {
        CommaLocale comma(language);
        // Without a comma locale in force the checks below would pass and prove nothing.
        ASSERT_EQ(CommaLocale::decimal_point(), ",") << "no " << language << " locale (tools/setup.sh makes it)";
        const pin_range r = parse_pin_range("0.5, -0.25, 2.5, -2.5");
        EXPECT_EQ(r.a, 0.5) << comma.name();
        EXPECT_EQ(r.b, -0.25) << comma.name();
        EXPECT_EQ(r.value_max, 2.5) << comma.name();
        EXPECT_EQ(r.value_min, -2.5) << comma.name();
        sVariable d, f, a;
        d.allocate_storage(DT_DOUBLE, 1);
        d.set_from_text("2.25x");
        EXPECT_EQ(*d.as_double(), 2.25) << comma.name();
        f.allocate_storage(DT_FLOAT, 1);
        f.set_from_text("0.1");
        EXPECT_EQ(*f.as_float(), 0.1f) << comma.name();
        a.allocate_storage(DT_FSAMPLE, 16);
        a.set_from_text("2.5");
        // Audio values are stored as a tenth of the text. Reading that stopped at the point would
        // give 0.2 here.
        EXPECT_EQ(a.as_block()->get(3), 0.25f) << comma.name();
    }
}

TEST(PinDefinition, CopiesKeepEveryField) {
    int member = 0;
    float* buf = nullptr;
    InterfaceObject d(&member, "Pitch", DR_IN, DT_FSAMPLE, "5", "10,0,10,0", 0x3, "Pitch in volts", &buf);
    InterfaceObjectArray list;
    // The result is the index of the new entry; adding the same definition twice makes two
    // entries.
    EXPECT_EQ(pin_list_add(list, d), 0);
    EXPECT_EQ(pin_list_add(list, d), 1);
    const InterfaceObject& c = list[1];
    EXPECT_EQ(c.get_name(), "Pitch");
    EXPECT_EQ(c.get_default(), "5");
    EXPECT_EQ(c.get_list(), "10,0,10,0");
    EXPECT_EQ(c.get_help(), "Pitch in volts");
    EXPECT_EQ(c.get_flags(), 0x3u);
    EXPECT_EQ(c.get_value_ptr(), &member);
    EXPECT_EQ(c.get_buffer_ptr(), &buf);
    // The copy points at the caller's variable and must not free it.
    EXPECT_FALSE(c.owns_storage());
}

TEST(ValueHolder, SetFromText) {
    // The number is cut at the decimal point and then to its low 16 bits: 70000 - 65536 = 4464.
    // Too large a number is first limited to the largest integer, whose low bits are all ones,
    // hence -1; plain wrapping would give -6145.
    struct EnumCase { const char* text; int16_t value; } enums[] = {
        {"3.7", 3}, {"70000", 4464}, {"abc", 0}, {"  -2", -2}, {"99999999999", -1},
    };
    for (const auto& c : enums) {
        sVariable v;
        v.allocate_storage(DT_ENUM, 16);
        v.set_from_text(c.text);
        EXPECT_EQ(*v.as_enum(), c.value) << c.text;
    }
    sVariable b;
    b.allocate_storage(DT_BOOL, 16);
    // Any number other than 0 is stored as 1.
    b.set_from_text("2");
    EXPECT_EQ(*b.as_bool(), 1);
    b.set_from_text("0");
    EXPECT_EQ(*b.as_bool(), 0);

    sVariable a;
    a.allocate_storage(DT_FSAMPLE, 16);
    a.set_from_text("5");
    // The whole block of 16 samples is filled, not just the first.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(a.as_block()->get(i), 0.5f);
    a.set_from_text("-10");
    EXPECT_EQ(a.as_block()->get(15), -1.0f);

    sVariable d, f, t, m;
    d.allocate_storage(DT_DOUBLE, 1);
    d.set_from_text("2.25x");
    EXPECT_EQ(*d.as_double(), 2.25);
    f.allocate_storage(DT_FLOAT, 1);
    f.set_from_text("0.1");
    EXPECT_EQ(*f.as_float(), 0.1f);
    t.allocate_storage(DT_TEXT, 1);
    t.set_from_text("file.wav");
    EXPECT_EQ(*t.as_text(), "file.wav");
    m.allocate_storage(DT_MIDI, 1);
    m.set_from_text("123");  // nothing to store
    // A MIDI value has no storage, so the pointer stays null even after a text is set.
    EXPECT_EQ(m.value(), nullptr);
}

}  // namespace pin_definition_test
