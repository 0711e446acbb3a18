// Pin order, names, directions, datatypes, defaults, lists, flags and help
// texts are stored in patch files: every module must declare exactly these.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "document/pin_types.h"
#include "modules/dsp/ug_8_stage.h"
#include "modules/dsp/ug_adsr.h"
#include "modules/dsp/ug_filter_1pole.h"
#include "modules/dsp/ug_filter_allpass.h"
#include "modules/dsp/ug_filter_biquad.h"
#include "modules/dsp/ug_filter_eq_parametric.h"
#include "modules/dsp/ug_filter_sv.h"
#include "modules/dsp/ug_generic_1_1.h"
#include "modules/dsp/ug_math_base.h"
#include "modules/dsp/ug_cross_fade.h"
#include "modules/dsp/ug_oscillator2.h"
#include "modules/dsp/ug_pan.h"
#include "modules/dsp/ug_vca.h"

namespace pin_declarations_test {

namespace {

// One expected row, filled by position in the tables below. Name, default, list and help are all
// const char*, so two swapped texts still compile and show up only as a failed comparison. The
// struct borrows its strings: whatever they point at must live until the last expect_pins call
// that uses the row.
struct Pin {
    const char* name;
    int32_t direction;
    int32_t datatype;
    // The default is compared as text, not as a number: "5" and "5.0" would not match.
    const char* def;
    // Holds choice names for enum pins and, in some rows, four numbers for audio pins. Spacing
    // counts, so "5,-5,5,-5" and "5, -5, 5, -5" are different declarations.
    const char* list;
    // The whole mask is compared for equality, so an extra bit fails just as a missing one does.
    uint32_t flags;
    const char* help;
};

// Lets the module declare its pins into a fresh array and compares them with the table position by
// position, so two pins that trade places fail even if both are otherwise right. The type text
// serves only to label failures.
void expect_pins(ug_base& u, const std::vector<Pin>& want, const std::string& type) {
    InterfaceObjectArray got;
    u.declare_pins(got);
    // Fatal because the loop indexes the declared pins by the table's size, and a shorter array
    // would be read past its end. The assertion leaves only this helper: the calling test goes on
    // to its own checks.
    ASSERT_EQ(got.size(), want.size()) << type;
    for (size_t i = 0; i < want.size(); ++i) {
        const InterfaceObject& d = got[i];
        const Pin& w = want[i];
        // The comparisons below carry no message of their own; this trace adds the module and pin
        // index to each failure, and the non-fatal checks let one run report all differing fields.
        SCOPED_TRACE(type + " pin " + std::to_string(i));
        EXPECT_EQ(d.get_name(), w.name);
        EXPECT_EQ(d.get_direction(), w.direction);
        EXPECT_EQ(d.get_datatype(), w.datatype);
        EXPECT_EQ(d.get_default(), w.def);
        EXPECT_EQ(d.get_list(), w.list);
        EXPECT_EQ(d.get_flags(), w.flags);
        EXPECT_EQ(d.get_help(), w.help);
        // Audio pins are bound to a sample pointer, value pins to a member.
        if (w.datatype == DT_FSAMPLE)
            EXPECT_NE(d.get_buffer_ptr(), nullptr);
        else
            EXPECT_NE(d.get_value_ptr(), nullptr);
    }
}

using Factory = std::function<ug_base*()>;

}  // namespace

// Six classes are held to one shared two-pin table, so a change to that table changes what is
// demanded of all six.
TEST(PinDeclarations, OneInOneOutModules) {
    const std::vector<Pin> pins = {
        {"Signal in", DR_IN, DT_FSAMPLE, "0", "", 0x1, ""},
        {"Signal Out", DR_OUT, DT_FSAMPLE, "", "", 0, ""},
    };
    // Each lambda has its own type and returns its own class; Factory converts them to one
    // callable that returns ug_base*. The pointer it returns is owned by the caller.
    const std::pair<const char*, Factory> types[] = {
        {"Inverter", [] { return new ug_inverter(); }},
        {"Rectifier", [] { return new ug_rectifier(); }},
        {"Ceil", [] { return new ug_math_ceil(); }},
        {"Floor", [] { return new ug_math_floor(); }},
        {"Denormal Detector", [] { return new ug_denormal_detect(); }},
        {"Denormal Cleaner", [] { return new ug_denormal_stop(); }},
    };
    for (const auto& [type, make] : types) {
        // A new instance per row keeps the rows independent. It is deleted through ug_base, which
        // therefore needs a virtual destructor.
        std::unique_ptr<ug_base> u(make());
        expect_pins(*u, pins, type);
        std::unique_ptr<ug_base> twin(u->create());
        // Comparing dynamic types demands the exact class: a derived module that inherited its
        // parent's create() would yield the parent and fail here. If create() returned null,
        // typeid would throw std::bad_typeid.
        EXPECT_EQ(typeid(*twin), typeid(*u)) << type;
    }
}

TEST(PinDeclarations, ArithmeticModules) {
    // Shared by "Level Adj" and "Ring Modulator", two rows that build the same class. The trailing
    // space belongs to the expected text.
    const char* level_help =
        "The 2 inputs are Multiplied. Then 'normalised' eg 5V multiplied by 2 V = 1V, (5 * 2 ) / 10 ";
    struct Type {
        const char* name;
        Factory make;
        uint32_t in1_flags;
        uint32_t in2_flags;
        const char* help;
        // The expected answer of zero_decides(): true for the rows that multiply, where one zero
        // factor gives 0 whatever the other is, and false for Divide and Subtract.
        bool zero_decides;
    } types[] = {
        {"Multiply", [] { return new ug_math_mult(); }, 0x200, 0x1, "The 2 inputs are Multiplied", true},
        {"Divide", [] { return new ug_math_div(); }, 0x200, 0x1, "Input 1 is Divided by Input 2", false},
        {"Subtract", [] { return new ug_math_sub(); }, 0x1, 0x1, "Input 2 is Subtracted from Input 1", false},
        {"Level Adj", [] { return new ug_multiplier(); }, 0x200, 0x200, level_help, true},
        {"Ring Modulator", [] { return new ug_multiplier(); }, 0x200, 0x200, level_help, true},
    };
    for (const Type& t : types) {
        std::unique_ptr<ug_base> u(t.make());
        // The table is built anew per row because the input flags and the help of "Input 1" vary.
        // The temporary vector lives until the call returns, which is long enough for the
        // comparison.
        expect_pins(*u,
                    {
                        {"Input 1", DR_IN, DT_FSAMPLE, "8", "", t.in1_flags, t.help},
                        {"Input 2", DR_IN, DT_FSAMPLE, "8", "", t.in2_flags, ""},
                        {"Output", DR_OUT, DT_FSAMPLE, "0", "", 0, ""},
                    },
                    t.name);
        // The factory returns ug_base*, so the compiler can't check this cast. A row whose class
        // does not derive from ug_math_base would compile and then be undefined behaviour.
        EXPECT_EQ(static_cast<ug_math_base*>(u.get())->zero_decides(), t.zero_decides) << t.name;
        std::unique_ptr<ug_base> twin(u->create());
        EXPECT_EQ(typeid(*twin), typeid(*u)) << t.name;
    }
}

// Inputs, output and parameters are interleaved: "Audio Out" has index 3, with further inputs at
// 4, 5 and 7. Grouping the rows by direction would change the indexes and break the match.
TEST(PinDeclarations, Oscillator) {
    ug_oscillator2 osc;
    // The waveform default "1" is an index counted from 0 into the list, so a new oscillator plays
    // Saw, not Sine.
    expect_pins(osc,
                {
                    {"Pitch", DR_IN, DT_FSAMPLE, "5", "100, 0, 10, 0", 0x1, "1 Volt per Octave, 5V = Middle A"},
                    {"Pulse Width", DR_IN, DT_FSAMPLE, "5", "", 0x1,
                     "Width of rectangular pulse. -10 to 10 Volts = 0 to 100%"},
                    {"Waveform", DR_IN, DT_ENUM, "1", "Sine, Saw, Ramp, Triangle, Pulse,White Noise,Pink Noise", 0x1,
                     "Selects different wave shapes"},
                    {"Audio Out", DR_OUT, DT_FSAMPLE, "0", "", 0, ""},
                    {"Sync", DR_IN, DT_FSAMPLE, "0", "100, 0, 5, -5", 0x1,
                     "Syncs this Oscillator to an external signal, usually another oscillator to produce a gnarly "
                     "sound."},
                    {"Phase Mod", DR_IN, DT_FSAMPLE, "0", "100, 0, 10, 0", 0x1,
                     "Varies the phase (-5 to +5 Volts), used for yamaha style frequency modulation.  Don't work on "
                     "Pulse waveform."},
                    {"Freq Scale", DR_PARAMETER, DT_ENUM, "0", "1 Volt/Octave, 1 Volt/kHz ", 0,
                     "Switches between 1 Volt per Octave or 1 Volt per kHz response."},
                    {"PM Depth", DR_IN, DT_FSAMPLE, "5", "100, 0, 10, 0", 0x1,
                     "Varies the phase modulation depth (0 to 10 Volts)"},
                    {"Smooth Peaks (Gibbs Effect)", DR_PARAMETER, DT_BOOL, "1", "", 0,
                     "Improves the Wave Appearance by rolling off upper harmonics, reduces wave 'brightness' though."},
                    {"Sync X-Fade (Anti Alias)", DR_PARAMETER, DT_BOOL, "1", "", 0,
                     "Reduces Alias noise when Syncing at Audio rates. Can be disabled to provide precise note-on "
                     "phase sync (usefull for phase modulation patches)"},
                },
                "Oscillator");
    // The twin must be a separate heap object: unique_ptr deletes it, while osc itself lives on
    // the stack.
    std::unique_ptr<ug_base> twin(osc.create());
    EXPECT_EQ(typeid(*twin), typeid(ug_oscillator2));
}

TEST(PinDeclarations, GainModules) {
    // Used by both Pan and X-Mix, which must offer the same laws in the same order.
    const char* fade_laws = "Equal Intensity (0dB), Equal Power(+3dB), Sqr Root";
    ug_vca vca;
    // Adjacent literals join into one help text, so the space at the end of the first piece is
    // part of what is compared.
    expect_pins(vca,
                {
                    {"Signal", DR_IN, DT_FSAMPLE, "0", "", 0x200,
                     "The 2 inputs are Multiplied (Ring Modulated). Then 'normalised' eg 5V multiplied by 2 V = 1V, "
                     "(5 * 2 ) / 10 "},
                    {"Volume", DR_IN, DT_FSAMPLE, "8", "", 0x1, ""},
                    {"Output", DR_OUT, DT_FSAMPLE, "0", "", 0, ""},
                    {"Response Curve", DR_PARAMETER, DT_ENUM, "1", "Decibel,Exponential,Linear", 0,
                     "In db mode: 10V to 2V gives 0 to -40db, 2V to 0v gives -40db to -70db (silence)"},
                },
                "VCA");
    ug_pan pan;
    // Both outputs expect the default "5", unlike the VCA's "0", and "Volume" follows them at
    // index 4 instead of standing with the other inputs.
    expect_pins(pan,
                {
                    {"Input", DR_IN, DT_FSAMPLE, "0", "", 0x200, "Audio signal input"},
                    {"Pan", DR_IN, DT_FSAMPLE, "0", "5,-5,5,-5", 0x1, "-5V = Left, +5V = Right"},
                    {"Left Out", DR_OUT, DT_FSAMPLE, "5", "", 0, ""},
                    {"Right Out", DR_OUT, DT_FSAMPLE, "5", "", 0, ""},
                    {"Volume", DR_IN, DT_FSAMPLE, "8", "", 0x1,
                     "Controls the Volume of the input signal. 10 V = original volume, 0 V = silence"},
                    {"Fade Law", DR_PARAMETER, DT_ENUM, "1", fade_laws, 0, "Chooses different cross fade laws"},
                },
                "Pan");
    ug_cross_fade xmix;
    // The mix runs from high to low: +5 V gives Input A and -5 V gives Input B.
    expect_pins(xmix,
                {
                    {"Input A", DR_IN, DT_FSAMPLE, "0", "", 0x200, ""},
                    {"Input B", DR_IN, DT_FSAMPLE, "0", "", 0x200, ""},
                    {"Mix", DR_IN, DT_FSAMPLE, "0", "5,-5,5,-5", 0x1,
                     "Varies the mix from +5V - Input A, to -5V - Input B"},
                    {"Signal Out", DR_OUT, DT_FSAMPLE, "5", "", 0, ""},
                    {"Fade Law", DR_PARAMETER, DT_ENUM, "1", fade_laws, 0, "Chooses different cross fade laws"},
                },
                "X-Mix");
    // These pointers do not own anything; the modules are locals that outlive the loop, and only
    // the twins are deleted.
    const std::pair<const char*, ug_base*> types[] = {{"VCA", &vca}, {"Pan", &pan}, {"X-Mix", &xmix}};
    for (const auto& [type, u] : types) {
        std::unique_ptr<ug_base> twin(u->create());
        EXPECT_EQ(typeid(*twin), typeid(*u)) << type;
    }
}

TEST(PinDeclarations, Envelopes) {
    const char* gate_help = "Triggers the Attack phase when greater then 0 V ";
    const char* overall_help = "Controls the overall output level.  Handy for adding Velocity sensitivity";
    ug_adsr adsr;
    expect_pins(adsr,
                {
                    {"Gate", DR_IN, DT_FSAMPLE, "1", "", 0x1, gate_help},
                    {"Attack", DR_IN, DT_FSAMPLE, "0", "", 0x1,
                     "Controls the rate of the attack, 0 V is quickest, 10 V slowest"},
                    {"Decay", DR_IN, DT_FSAMPLE, "5", "", 0x1, "The Decay rate"},
                    {"Sustain", DR_IN, DT_FSAMPLE, "7", "", 0x1,
                     "The 'hold' level, while the gate is high (key is down)"},
                    {"Release", DR_IN, DT_FSAMPLE, "4", "", 0x1, "The Release rate"},
                    {"Overall Level", DR_IN, DT_FSAMPLE, "10", "", 0x1, overall_help},
                    {"Signal Out", DR_OUT, DT_FSAMPLE, "0", "", 0, ""},
                },
                "ADSR");

    // Default rate and, below, end level by segment number: segment 2 has rate "6" and level "8".
    // Segments 4 to 7 share rate "6" and level "0".
    const char* rates[] = {"2", "5", "6", "3", "6", "6", "6", "6"};
    const char* levels[] = {"10", "6", "8", "2", "0", "0", "0", "0"};
    // Owns the generated pin names that the Pin rows only point to. It must be complete before
    // c_str() is taken, since growing the vector can move the strings and leave earlier pointers
    // dangling, and it must outlive the comparison with the stage. Hence the two separate loops.
    std::vector<std::string> names;
    // Names alternate, so segment i has its rate at 2 * i and its level at 2 * i + 1: for segment
    // 3, names[6] is "Rate 3" and names[7] is "Level 3".
    for (int i = 0; i < 8; ++i) {
        names.push_back("Rate " + std::to_string(i));
        names.push_back("Level " + std::to_string(i));
    }
    // With "Gate" at index 0, "Rate i" lands at 1 + 2 * i and "Level i" at 2 + 2 * i. "Level 7" is
    // thus pin 16, and the four pins appended after the loop take 17 to 20.
    std::vector<Pin> pins = {{"Gate", DR_IN, DT_FSAMPLE, "1", "", 0x1, gate_help}};
    for (int i = 0; i < 8; ++i) {
        pins.push_back({names[2 * i].c_str(), DR_IN, DT_FSAMPLE, rates[i], "", 0x1,
                        "Segment rate ( 0 - fastest, 10 - slowest )"});
        pins.push_back({names[2 * i + 1].c_str(), DR_IN, DT_FSAMPLE, levels[i], "", 0x1, "End level    (0 - 10V)"});
    }
    pins.push_back({"Overall Level", DR_IN, DT_FSAMPLE, "10", "", 0x1, overall_help});
    pins.push_back({"Signal Out", DR_OUT, DT_FSAMPLE, "0", "", 0, ""});
    // This list gives explicit values to "None" and "0". By the help texts, the defaults hold at
    // segment 2 and stop at segment 4, so segments 5 to 7 are ignored until "End Seg" is raised.
    pins.push_back({"Sus Seg", DR_IN, DT_ENUM, "2", "None=10,0=0,1,2,3,4,5,6,7", 0,
                    "Which segment to 'hold' at until key is released"});
    // An enum pin whose list is a range instead of choice names; the text is still compared
    // literally.
    pins.push_back({"End Seg", DR_IN, DT_ENUM, "4", "range 0,7", 0,
                    "Which segment to stop at, subsequent segments are ignored."});
    ug_8_stage stage;
    expect_pins(stage, pins, "8 Stage Env");

    // The casts give both pointers one type. Without them the braced list would hold two different
    // pointer types and the loop would not compile.
    for (ug_base* u : {static_cast<ug_base*>(&adsr), static_cast<ug_base*>(&stage)}) {
        std::unique_ptr<ug_base> twin(u->create());
        EXPECT_EQ(typeid(*twin), typeid(*u));
    }
}

TEST(PinDeclarations, Filters) {
    // Every filter here expects this list, trailing space included; the oscillator's "Freq Scale"
    // has the same text.
    const char* scale_list = "1 Volt/Octave, 1 Volt/kHz ";
    const char* scale_help = "Switches between 1 Volt per Octave or 1 Volt per kHz response.";
    const char* pitch_help = "Controls the Filter's 'Cutoff'. 1 Volt per Octave";
    // Used by the one-pole filters, the Moog filter and the parametric EQ. All Pass and SV expect
    // the shorter pitch_help although they declare "Freq Scale" too.
    const char* switchable_help = "Controls the Filter's 'Cutoff'. 1 Volt per Octave or 1 Volt / kHz switchable";
    const char* emphasis_help = "Emphasises the Cutoff frequency";
    // Here "Freq Scale" has flags 0x1, while the other filter tables expect 0 for it.
    const std::vector<Pin> one_pole = {
        {"Signal", DR_IN, DT_FSAMPLE, "0", "", 0x200, ""},
        {"Pitch", DR_IN, DT_FSAMPLE, "5", "", 0x1, switchable_help},
        {"Output", DR_OUT, DT_FSAMPLE, "0", "", 0, ""},
        {"Freq Scale", DR_PARAMETER, DT_ENUM, "0", scale_list, 0x1, scale_help},
    };
    const std::vector<Pin> all_pass = {
        {"Signal", DR_IN, DT_FSAMPLE, "0", "", 0x200, ""},
        {"Pitch", DR_IN, DT_FSAMPLE, "5", "", 0x1, pitch_help},
        {"Resonance", DR_IN, DT_FSAMPLE, "5", "", 0x1, "Controls the rollover frequency band width"},
        {"Output", DR_OUT, DT_FSAMPLE, "0", "", 0, ""},
        {"Freq Scale", DR_PARAMETER, DT_ENUM, "0", scale_list, 0, scale_help},
    };
    // Four responses come out side by side at indexes 3 to 6, which puts "Freq Scale" at 7,
    // against 4 in the all-pass table.
    const std::vector<Pin> sv = {
        {"Signal", DR_IN, DT_FSAMPLE, "0", "", 0x200, ""},
        {"Pitch", DR_IN, DT_FSAMPLE, "5", "", 0x1, pitch_help},
        {"Resonance", DR_IN, DT_FSAMPLE, "5", "", 0x1, emphasis_help},
        {"Low Pass", DR_OUT, DT_FSAMPLE, "0", "", 0, ""},
        {"Hi Pass", DR_OUT, DT_FSAMPLE, "0", "", 0, ""},
        {"Band Pass", DR_OUT, DT_FSAMPLE, "0", "", 0, ""},
        {"Band Reject", DR_OUT, DT_FSAMPLE, "0", "", 0, ""},
        {"Freq Scale", DR_PARAMETER, DT_ENUM, "0", scale_list, 0, scale_help},
    };
    // The Moog filter and the parametric EQ share pins; only the flags of
    // "Mode" and "Boost/Cut" differ.
    auto ladder_pins = [&](uint32_t mode_flags, uint32_t boost_flags) {
        // Returns a new vector per call, so the two modules' tables are independent. Their flags
        // differ by the bit 0x100 in both places: 0x100 against 0 for "Mode", 0x101 against 0x1
        // for "Boost/Cut".
        return std::vector<Pin>{
            {"Signal", DR_IN, DT_FSAMPLE, "0", "", 0x200, ""},
            {"Pitch", DR_IN, DT_FSAMPLE, "5", "", 0x1, switchable_help},
            {"Resonance", DR_IN, DT_FSAMPLE, "5", "", 0x1, emphasis_help},
            {"Output", DR_OUT, DT_FSAMPLE, "0", "", 0, ""},
            {"Mode", DR_IN, DT_ENUM, "0", "4 Pole LP", mode_flags, "Not used at present"},
            {"Boost/Cut", DR_IN, DT_FSAMPLE, "0", "10,-10,10,-10", boost_flags,
             "For Parametric Filters, +ve = boost, -ve = cut. NOT USED AT PRESENT"},
            {"Freq Scale", DR_PARAMETER, DT_ENUM, "0", scale_list, 0, scale_help},
        };
    };
    struct Type {
        const char* name;
        Factory make;
        // A copy of the table. The copied rows still point at the same literals, so they stay
        // valid.
        std::vector<Pin> pins;
    } types[] = {
        {"1 Pole LP", [] { return new ug_filter_1pole(); }, one_pole},
        {"1 Pole HP", [] { return new ug_filter_1pole_hp(); }, one_pole},
        {"All Pass", [] { return new ug_filter_allpass(); }, all_pass},
        {"SV Filter", [] { return new ug_filter_sv(); }, sv},
        {"Moog Filter", [] { return new ug_filter_biquad(); }, ladder_pins(0x100, 0x101)},
        {"Parametric EQ", [] { return new ug_filter_eq_parametric(); }, ladder_pins(0, 0x1)},
    };
    for (const Type& t : types) {
        std::unique_ptr<ug_base> u(t.make());
        expect_pins(*u, t.pins, t.name);
        std::unique_ptr<ug_base> twin(u->create());
        EXPECT_EQ(typeid(*twin), typeid(*u)) << t.name;
    }
    // Both one-pole classes declare identical pins, so the pin check could not tell if the two
    // were mixed up; low_pass() is what separates them here.
    EXPECT_TRUE(ug_filter_1pole().low_pass());
    EXPECT_FALSE(ug_filter_1pole_hp().low_pass());
}

}  // namespace pin_declarations_test
