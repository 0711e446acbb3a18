// Every filter with infinite, not-a-number and huge values (as "Divide"
// makes them) on each of its inputs, static and streaming, in both
// frequency scales: every output stays finite, and the build's
// float-to-integer check never fires (no such value becomes a table index).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "modules/dsp/ug_filter_1pole.h"
#include "modules/dsp/ug_filter_allpass.h"
#include "modules/dsp/ug_filter_biquad.h"
#include "modules/dsp/ug_filter_eq_parametric.h"
#include "modules/dsp/ug_filter_sv.h"
#include "modules/dsp/ug_math_base.h"
#include "tests/dsp/filter_rig.h"

namespace filter_inputs_test {

using namespace filter_test;

namespace {

// One row per filter under test. Pins are plain numbers because each filter class has its own PN_
// constants, and the test loop must treat them alike.
struct FilterType {
    const char* name;
    // Called once per combination, so no filter starts with state that an earlier bad value left
    // behind.
    std::function<ug_base*()> make;
    int freq_scale;
    // The signal pin must come first: the test takes inputs[0] as the audio input and feeds it a
    // sine whenever another pin gets the bad value.
    std::vector<int> inputs;
    // The wiring matters where a filter picks its routine by the outputs in use. The SV filter has
    // separate low-pass, high-pass and general routines, so it lists three variants; the others
    // list their single output.
    std::vector<std::vector<int>> wirings;  // outputs wired, one variant each
};

std::vector<FilterType> filter_types() {
    using P1 = ug_filter_1pole;
    using AP = ug_filter_allpass;
    using SV = ug_filter_sv;
    using MG = ug_filter_biquad;
    using EQ = ug_filter_eq_parametric;
    return {
        {"1 Pole LP", [] { return new P1(); }, P1::PN_FREQ_SCALE, {P1::PN_SIGNAL, P1::PN_PITCH}, {{P1::PN_OUTPUT}}},
        {"1 Pole HP", [] { return new ug_filter_1pole_hp(); }, P1::PN_FREQ_SCALE, {P1::PN_SIGNAL, P1::PN_PITCH},
         {{P1::PN_OUTPUT}}},
        {"All Pass", [] { return new AP(); }, AP::PN_FREQ_SCALE, {AP::PN_SIGNAL, AP::PN_PITCH, AP::PN_RESONANCE},
         {{AP::PN_OUTPUT}}},
        {"SV Filter", [] { return new SV(); }, SV::PN_FREQ_SCALE, {SV::PN_SIGNAL, SV::PN_PITCH, SV::PN_RESONANCE},
         {{SV::PN_LOW_PASS}, {SV::PN_HI_PASS}, {SV::PN_LOW_PASS, SV::PN_HI_PASS, SV::PN_BAND_PASS, SV::PN_BAND_REJECT}}},
        {"Moog Filter", [] { return new MG(); }, MG::PN_FREQ_SCALE,
         {MG::PN_SIGNAL, MG::PN_PITCH, MG::PN_RESONANCE, MG::PN_BOOST_CUT}, {{MG::PN_OUTPUT}}},
        {"Parametric EQ", [] { return new EQ(); }, EQ::PN_FREQ_SCALE,
         {EQ::PN_SIGNAL, EQ::PN_PITCH, EQ::PN_RESONANCE, EQ::PN_BOOST_CUT}, {{EQ::PN_OUTPUT}}},
    };
}

}  // namespace

TEST(FilterInputs, NonFiniteAndHugeValuesKeepEveryOutputFinite) {
    struct Bad {
        const char* what;
        // With x2 at 0 the division gives an infinity for x1 of 1 or -1 and NaN for 0 / 0. The
        // huge rows stay finite: 1e31 / 1 x 0.1 = 1e30.
        float x1, x2;  // "Divide": x1 / x2 x 0.1
    } bads[] = {{"+inf", 1.0f, 0.0f}, {"-inf", -1.0f, 0.0f}, {"NaN", 0.0f, 0.0f}, {"1e30", 1e31f, 1.0f},
                {"-1e30", -1e31f, 1.0f}};
    int rigs = 0;
    for (const FilterType& type : filter_types()) {
        for (int pin : type.inputs) {
            for (const Bad& bad : bads) {
                for (bool streams : {false, true}) {
                    for (int scale = 0; scale < 2; ++scale) {
                        for (const std::vector<int>& wired : type.wirings) {
                            SCOPED_TRACE(std::string(type.name) + ": " + bad.what + (streams ? " streaming" : " static") +
                                         " on pin " + std::to_string(pin) + ", scale " + std::to_string(scale) +
                                         ", " + std::to_string(wired.size()) + " outputs wired");
                            FilterRig r(type.make(), 64);
                            // Sort numbers fall along the signal path: the sources at 90 and 91,
                            // the divider at 80, the filter at 50 inside the rig.
                            auto* div = r.rig.root->add(new ug_math_div(), 80);
                            ug_base* a = r.rig.root->add(dsp_test::constant_source(bad.x1, streams), 90);
                            ug_base* b = r.rig.root->add(dsp_test::constant_source(bad.x2, streams), 91);
                            ug_base::connect_plugs(a->get_plug(0), div->get_plug(0));
                            ug_base::connect_plugs(b->get_plug(0), div->get_plug(1));
                            ug_base::connect_plugs(div->get_plug(2), r.filter->get_plug(pin));
                            // A bad pitch, resonance or boost is thus tested against a moving
                            // signal. When the signal pin itself is under test it already has the
                            // divider as its source.
                            if (pin != type.inputs[0]) r.feed(type.inputs[0], sine(440.0, 0.5f));
                            r.set(type.freq_scale, std::to_string(scale));
                            for (int out : wired) r.watch(out);
                            r.open();
                            // Past the first settle checks of a streaming signal.
                            for (int block = 0; block < 700; ++block) {
                                r.rig.master.run_sub_blocks(64);
                                for (int out : wired) {
                                    const float* y = r.filter->get_plug(out)->get_buffer();
                                    // A failed assertion leaves the whole test at once, so the rig
                                    // count below is reached only when every sample was finite.
                                    for (int i = 0; i < 64; ++i)
                                        ASSERT_TRUE(std::isfinite(y[i])) << "output " << out << " block " << block;
                                }
                            }
                            ++rigs;
                        }
                    }
                }
            }
        }
    }
    // Bad values x static or streaming x scales, times inputs x wirings summed in table order: 20
    // x 24 = 480 rigs. A new filter, pin or wiring has to be added here too.
    EXPECT_EQ(rigs, 5 * 2 * 2 * (2 + 2 + 3 + 3 * 3 + 4 + 4));
}

}  // namespace filter_inputs_test
