// The engine units of the panel value sources and the patch parameters:
// ramps, normalised values, list windows, the wave-shaper curve, level
// readings and program changes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "common/conversions.h"
#include "dsp_support.h"
#include "engine/control_values.h"
#include "engine/midi_ring.h"
#include "engine/ug_param_float_in.h"
#include "engine/ug_param_float_out.h"
#include "engine/ug_patch_sel.h"
#include "modules/dsp/ug_combobox.h"
#include "modules/dsp/ug_slider.h"
#include "modules/dsp/ug_voltage_to_enum.h"
#include "modules/dsp/ug_wave_shaper.h"

namespace panel_sources_test {

using namespace bench;
using namespace dsp_test;

namespace {
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
}

TEST(PanelSources, SliderRampLengths) {
    const struct {
        int32_t appearance;
        float rate;
        int32_t samples;
    } cases[] = {
        {3, 48000.0f, 1500}, {4, 48000.0f, 4}, {5, 48000.0f, 4}, {6, 48000.0f, 4},
        {0, 44100.0f, 1378}, {7, 44100.0f, 1378}, {8, 44100.0f, 1378}, {9, 44100.0f, 1378},
    };
    for (const auto& c : cases) EXPECT_EQ(slider_ramp_length(c.appearance, c.rate), c.samples) << c.appearance;
}

TEST(PanelSources, NormalisedValuesStayWithinZeroAndOne) {
    EXPECT_FLOAT_EQ(normalised_in_range(5.0f, 0.0f, 10.0f), 0.5f);
    EXPECT_FLOAT_EQ(normalised_in_range(12.0f, 0.0f, 10.0f), 1.0f);
    EXPECT_FLOAT_EQ(normalised_in_range(-1.0f, 0.0f, 10.0f), 0.0f);
    EXPECT_FLOAT_EQ(normalised_in_range(4.0f, 10.0f, 0.0f), 0.6f);
    EXPECT_FLOAT_EQ(normalised_in_range(5.0f, 5.0f, 5.0f), 0.0f);  // equal bounds
    EXPECT_FLOAT_EQ(normalised_in_range(kNaN, 0.0f, 10.0f), 0.0f);
    EXPECT_FLOAT_EQ(clamp_normalised(kNaN), 0.0f);
    EXPECT_FLOAT_EQ(clamp_normalised(2.0f), 1.0f);
}

// A slider set by a host or a controller: the value maps onto its range,
// equal bounds never divide, a repeated value sends nothing.
TEST(PanelSources, SliderTakesNormalisedValues) {
    Rig rig(16, 48000.0f);
    auto* s = rig.root->add(new ug_slider(), 1);
    set_input(s, ug_slider::PN_LO_VALUE, "-5");
    set_input(s, ug_slider::PN_HI_VALUE, "5");
    set_input(s, ug_slider::PN_APPEARANCE, "3");
    apply_defaults(s);
    rig.open();
    EXPECT_TRUE(s->set_normalised(0.75f));
    EXPECT_FLOAT_EQ(s->value(), 0.25f);
    EXPECT_EQ(s->value_text(), "2.5");
    EXPECT_FLOAT_EQ(s->get_normalised(), 0.75f);
    EXPECT_FALSE(s->set_normalised(0.75f));
    const std::vector<float> out = render(rig, s->get_plug(ug_slider::PN_SIGNAL_OUT), 100);
    EXPECT_NEAR(out[749], 0.125f, 1e-5f);  // half way through 1500 samples
    EXPECT_FLOAT_EQ(out[1499], 0.25f);
    EXPECT_TRUE(s->set_normalised(kNaN));  // NaN counts as 0
    EXPECT_FLOAT_EQ(s->value(), -0.5f);

    set_input(s, ug_slider::PN_HI_VALUE, "-5");
    EXPECT_FLOAT_EQ(s->get_normalised(), 0.0f);
}

TEST(PanelSources, ListEntryMapsNormalisedValues) {
    Rig rig(16);
    auto* c = rig.root->add(new ug_combobox(), 1);
    apply_defaults(c);
    rig.open();
    c->set_range(0, 7);
    EXPECT_TRUE(c->set_normalised(0.5f));
    EXPECT_EQ(c->choice(), 4);
    EXPECT_FLOAT_EQ(c->get_normalised(), 4.0f / 7.0f);
    EXPECT_EQ(c->value_text(), "4");
    EXPECT_FALSE(c->set_normalised(0.5f));
    EXPECT_TRUE(c->set_normalised(7.0f));  // limited to 1
    EXPECT_EQ(c->choice(), 7);
    c->set_range(3, 3);
    EXPECT_FLOAT_EQ(c->get_normalised(), 0.0f);
}

TEST(PanelSources, PatchParameterMapsOntoItsRange) {
    Rig rig(16);
    auto* p = rig.root->add(new ug_param_float_in(), 1);
    rig.open();
    p->set_value_range(2.0, 4.0);
    EXPECT_TRUE(p->set_normalised(0.5f));
    EXPECT_FLOAT_EQ(p->value(), 0.3f);
    EXPECT_FLOAT_EQ(p->get_normalised(), 0.5f);
    EXPECT_EQ(p->value_text(), "3");
    p->set_value_range(4.0, 4.0);
    EXPECT_FLOAT_EQ(p->get_normalised(), 0.0f);
    EXPECT_TRUE(p->set_normalised(kNaN));
    EXPECT_FLOAT_EQ(p->value(), 0.4f);
}

// The value units read the program's entry of the table their document
// handed over (no document at all here): a program change steps, a value
// message with transmit glides; without a table a recall changes nothing.
TEST(PanelSources, ValueUnitsRecallTheirProgramsFromTheHandedOverTable) {
    Rig rig(16, 48000.0f);
    auto* slider = rig.root->add(new ug_slider(), 1);
    auto* list = rig.root->add(new ug_combobox(), 1);
    auto* param = rig.root->add(new ug_param_float_in(), 1);
    set_input(slider, ug_slider::PN_APPEARANCE, "3");
    apply_defaults(slider);
    apply_defaults(list);
    rig.open();
    slider->recall_value(2, false);
    EXPECT_FLOAT_EQ(slider->value(), 0.0f) << "no table yet";
    auto numbers = [](double scale) {
        auto t = std::make_unique<control_value_table>();
        t->current_program = 1;
        for (int p = 0; p < 4; ++p) t->numbers.push_back(p * scale);
        return t;
    };
    slider->take_values(numbers(2.0));
    list->take_values(numbers(1.0));
    param->take_values(numbers(-1.0));
    slider->recall_value(3, false);
    list->recall_value(2, false);
    param->recall_value(-1, false);
    EXPECT_FLOAT_EQ(slider->value(), 0.6f);
    EXPECT_EQ(list->choice(), 2);
    EXPECT_FLOAT_EQ(param->value(), -0.1f) << "the table's current program";
    std::vector<float> out = render(rig, slider->get_plug(ug_slider::PN_SIGNAL_OUT), 1);
    EXPECT_FLOAT_EQ(out[0], 0.6f) << "a step";
    slider->queue_event(new ug_event(rig.master.master_clock(), UET_UI_NOTIFY, 1, 1), true);
    out = render(rig, slider->get_plug(ug_slider::PN_SIGNAL_OUT), 100);
    EXPECT_NEAR(out[749], 0.4f, 1e-4f) << "half way from 6 V to 2 V over 1500 samples";
    EXPECT_FLOAT_EQ(out[1499], 0.2f);
}

// What a unit reports for the refresh reads back as the number its
// document would hold: the program's entry, or the document's own range
// (in the table, not the unit's single-precision pins) applied to a host's
// or a controller's normalised value.
TEST(PanelSources, ValueTextsReadBackAsTheDocumentsNumbers) {
    Rig rig(16);
    auto* slider = rig.root->add(new ug_slider(), 1);
    auto* param = rig.root->add(new ug_param_float_in(), 1);
    set_input(slider, ug_slider::PN_HI_VALUE, "0.0005");
    apply_defaults(slider);
    rig.open();
    auto table = [] {
        auto t = std::make_unique<control_value_table>();
        t->numbers = {0.0003, 1.0 / 3.0};
        t->has_range = true;
        t->range_lo = 0.0;
        t->range_hi = 0.0005;
        return t;
    };
    slider->take_values(table());
    param->take_values(table());
    param->set_value_range(-5.0, 0.0005);
    const float x = 0.123456f;
    const struct {
        ug_control* unit;
        double expected;
    } cases[] = {
        {slider, value_in_range(0.0, 0.0005, x)},
        {param, value_in_range(-5.0, static_cast<float>(0.0005), x)},  // its range as the document's floats
    };
    for (const auto& c : cases) {
        c.unit->recall_value(1, false);
        EXPECT_EQ(text_to_double(c.unit->value_text()), 1.0 / 3.0);
        c.unit->recall_value(0, false);
        EXPECT_EQ(c.unit->value_text(), "3e-04");
        ASSERT_TRUE(c.unit->set_normalised(x));
        EXPECT_EQ(text_to_double(c.unit->value_text()), c.expected);
    }
    EXPECT_NE(value_in_range(0.0, 0.0005, x), value_in_range(0.0, static_cast<float>(0.0005), x))
        << "the slider's pin alone would not give the document's number";
}

// The curve is read with the input clamped in floating point.
TEST(PanelSources, WaveShaperReadsItsCurve) {
    std::vector<float> table(ug_wave_shaper::kTableSize);
    for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<float>(i);
    table.back() = 1e9f;  // the guard is read with weight 0 only
    const struct {
        float x;
        float y;
    } cases[] = {
        {-0.5f, 0.0f}, {0.0f, 256.0f}, {0.5f, 512.0f}, {-0.5f + 1.0f / 1024.0f, 0.5f}, {3.0f, 512.0f},
        {-3.0f, 0.0f}, {1e30f, 512.0f}, {-1e30f, 0.0f}, {kNaN, 0.0f},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(wave_shape(table.data(), c.x), c.y) << c.x;
}

// Five entries: a rising input takes entry 1 above 3.33 V; falling back,
// entry 0 returns below 1.25 V.
TEST(PanelSources, VoltageToListSwitchesWithHysteresis) {
    Rig rig(16);
    auto* src = rig.root->add(new FunctionSource({{0, ST_RUN, [](uint32_t t) {
                                                       const float up = static_cast<float>(t) * 1e-4f;
                                                       return t < 5000 ? up : 1.0f - up;
                                                   }}}),
                              2);
    auto* v = rig.root->add(new ug_voltage_to_enum(), 1);
    ug_base::connect_plugs(src->out(), v->get_plug(ug_voltage_to_enum::PN_SIGNAL_IN));
    v->set_entries({0, 10, 20, 30, 40});
    rig.open();
    int up_at = -1, down_at = -1;
    for (int b = 0; b < 10000 / 16; ++b) {
        const int16_t before = v->choice();
        rig.master.run_sub_blocks(16);
        if (before == 0 && v->choice() == 10 && up_at < 0) up_at = b * 16;
        if (before == 10 && v->choice() == 0 && up_at >= 0) down_at = b * 16;
    }
    EXPECT_NEAR(up_at * 1e-4, 1.0 / 3.0, 2e-3);
    EXPECT_NEAR(1.0 - down_at * 1e-4, 0.125, 2e-3);
}

TEST(PanelSources, VoltageToListWithoutEntriesStaysAtZero) {
    Rig rig(16);
    auto* src = rig.root->add(constant_source(0.7f, true), 2);
    auto* v = rig.root->add(new ug_voltage_to_enum(), 1);
    ug_base::connect_plugs(src->out(), v->get_plug(ug_voltage_to_enum::PN_SIGNAL_IN));
    v->set_entries({});
    rig.open();
    rig.master.run_sub_blocks(64);
    v->map(0, 0.9f);
    EXPECT_EQ(v->choice(), 0);
}

// Readings every 44100 / 5.03 samples; the headroom of a full-scale sine
// is 0.
TEST(PanelSources, LevelOutReadsAtItsUpdateRate) {
    Rig rig(16);
    auto* src = rig.root->add(new FunctionSource({{0, ST_RUN, [](uint32_t t) {
                                                       return std::sin(static_cast<float>(t) * 1.5707964f + 1.5707964f);
                                                   }}}),
                              2);
    auto* m = rig.root->add(new ug_param_float_out(), 1);
    ug_base::connect_plugs(src->out(), m->get_plug(ug_param_float_out::PN_SIGNAL_IN));
    set_input(m, ug_param_float_out::PN_RESPONSE, "3");
    set_input(m, ug_param_float_out::PN_UPDATE_RATE, "5");
    rig.open();
    EXPECT_EQ(m->period(), 8767);
    rig.master.run_sub_blocks(16);
    std::vector<int> changes;
    float last = m->reading();
    for (int b = 1; b < 3 * 8767 / 16 + 2; ++b) {
        rig.master.run_sub_blocks(16);
        if (m->reading() != last) changes.push_back(b);
        last = m->reading();
    }
    ASSERT_EQ(changes.size(), 3u);
    for (size_t k = 0; k < changes.size(); ++k) EXPECT_EQ(changes[k], static_cast<int>((k + 1) * 8767 / 16)) << k;
    EXPECT_NEAR(m->reading(), 0.0f, 1e-4f);
}

// A MIDI program change goes out on "MIDI Out" as 0xC0 + channel with the
// program; the same program again sends nothing.
TEST(PanelSources, PatchSelectSendsProgramChanges) {
    Rig rig(16);
    auto* p = rig.root->add(new ug_patch_sel(), 1);
    set_input(p, ug_patch_sel::PN_CHANNEL, "3");
    apply_defaults(p);
    rig.open();
    auto* ring = static_cast<midi_output*>(p->get_plug(ug_patch_sel::PN_MIDI_OUT)->storage);
    p->on_midi_data(0, midi_word(0xC3, 5, 0));
    EXPECT_EQ(p->program(), 5);
    ASSERT_EQ(ring->write_index(), 1);
    EXPECT_EQ(ring->peek_at(0).word, midi_word(0xC3, 5, 0));
    p->on_midi_data(0, midi_word(0xC3, 5, 0));
    p->on_midi_data(0, midi_word(0xB3, 7, 0));  // no program change
    EXPECT_EQ(ring->write_index(), 1);
    p->on_gui_message(ug_patch_sel::kProgramSet, 9);  // the program travels in the message
    EXPECT_EQ(p->program(), 9);
    ASSERT_EQ(ring->write_index(), 2);
    EXPECT_EQ(ring->peek_at(1).word, midi_word(0xC3, 9, 0));
}

}  // namespace panel_sources_test
