// "Monitor" and "MIDI Monitor": the lines they print (status, error, volts,
// denormals, every kind of MIDI message with its exact spacing), channel
// filtering, and at most one error line per block.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/text_console.h"
#include "modules/dsp/ug_monitor.h"
#include "modules/midi/ug_midi_monitor.h"
#include "tests/dsp/dsp_support.h"
#include "tests/midi/voice_rig.h"

namespace monitor_test {

using namespace bench;
using namespace dsp_test;

namespace {

constexpr int g = 16;

struct Lines : text_console {
    void tty_post_line(const char* text) override { lines.emplace_back(text); }
    std::vector<std::string> lines;
};

std::string midi_text(uint32_t word, int16_t channel = -1) {
    char line[ug_midi_monitor::kLineSize];
    // The word holds the status in its low byte, then the two data bytes: 0x403C90 is 0x90, 60,
    // 64. The buffer starts uninitialised, so the formatter must end the text even for a message
    // it holds back, where the tests expect an empty string.
    midi_monitor_format(word, channel, line, sizeof line);
    return line;
}

std::string monitor_text(uint32_t word, int16_t channel = -1) {
    char line[ug_monitor::kLineSize];
    monitor_midi_text(word, channel, line, sizeof line);
    return line;
}

}  // namespace

// The printed channel is the low nibble plus 1. Note On with velocity 0 prints as Note Off,
// programs count from 1 (0x41 prints 66), and the bender is the second data byte less 64: 0x00
// gives -64, 0x7F gives 63, and the first data byte has no effect at 0x407FE0. In 0x030245 the
// unknown status prints as 40, its nibble 5 having become C 6.
TEST(MidiMonitor, LineTable) {
    const struct {
        uint32_t word;
        const char* line;
    } cases[] = {
        {0x403C90, "C 1 Note On  ( 60, 64)\n"},    {0x003C90, "C 1 Note Off ( 60,  0)\n"},
        {0x403C85, "C 6 Note Off ( 60, 64)\n"},    {0x0007B3, "C 4 Cntlr: 7 - Volume (0)\n"},
        {0x7F62BF, "C16 Cntlr:  98 (127)\n"},      {0x0080B0, "C 1 Cntlr: ILEGAL CNTRLR\n"},
        {0x0000C0, "C 1 Prg change (  1)\n"},      {0x0041C9, "C10 Prg change ( 66)\n"},
        {0x0030D2, "C 3 Channel Pressure ( 48)\n"}, {0x4000E0, "C 1 Bender (  0)\n"},
        {0x407FE0, "C 1 Bender (  0)\n"},          {0x0000E0, "C 1 Bender (-64)\n"},
        {0x7F00E0, "C 1 Bender ( 63)\n"},          {0x1020A1, "C 2 Pattern (32)\n"},
        {0xF8, "CLOCK\n"},                         {0xFA, "CLOCK - Start\n"},
        {0xFB, "CLOCK - Continue\n"},              {0xFC, "CLOCK - Stop\n"},
        {0x0102F2, "SYSTEM (102f2)\n"},            {0xFE, "SYSTEM (fe)\n"},
        {0x000000, "C 1 Zeros bytes!\n"},          {0x030245, "C 6 Byte = 40 02 03\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(midi_text(c.word), c.line) << std::hex << c.word;
}

// Channel 3 (value 2): other channels print nothing; system messages
// always print.
TEST(MidiMonitor, ChannelFilter) {
    EXPECT_EQ(midi_text(0x403C92, 2), "C 3 Note On  ( 60, 64)\n");
    EXPECT_EQ(midi_text(0x403C91, 2), "");
    // The low nibble of 0xF8 is 8 but names no channel, so comparing it with the filter would
    // wrongly drop the message.
    EXPECT_EQ(midi_text(0xF8, 2), "CLOCK\n");
}

// This formatter differs from the MIDI monitor's: no channel prefix, program numbers from 0 (0x03
// prints 3), controller values in hex, and a bender that counts the first data byte too: 0x4001E0
// is 64 x 128 + 1 - 8192 = 1.
TEST(Monitor, MidiLineTable) {
    const struct {
        uint32_t word;
        const char* line;
    } cases[] = {
        {0x403C90, "Note On  ( 60, 64)\n"}, {0x003C90, "Note Off ( 60,  0)\n"}, {0x407F80, "Note Off (127, 64)\n"},
        {0x0520A0, "Patern (32)\n"},        {0x0507B0, "Control (7 - Volume 0x05 )\n"},
        {0x7F11B0, "Control (17 - General Purpose 0x7f )\n"},  // the name cut to 20
        {0x0003C0, "Prg change (  3)\n"},   {0x0030D0, "Channel Pressure ( 48)\n"},
        {0x4001E0, "Bender (  1)\n"},       {0x000000, "Zeros bytes!\n"},
        {0x030210, "Byte = 10 02 03\n"},    {0x0102F2, "Byte = f0 02 01\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(monitor_text(c.word), c.line) << std::hex << c.word;
    EXPECT_EQ(monitor_text(0x403C92, 2), "Note On  ( 60, 64)\n");
    EXPECT_EQ(monitor_text(0x403C91, 2), "");
    EXPECT_EQ(monitor_text(0xF8, 2), "") << "the channel rule also holds back system messages";
}

namespace {

// Wires a scripted signal and a scripted MIDI source into one ug_monitor and collects what it
// prints. The rig opens on the first run, not in the constructor, so a test can still add MIDI
// messages before that.
struct MonitorRig {
    MonitorRig(Segments input, const std::vector<std::pair<int, std::string>>& texts, float rate = 48000.0f)
        : rig(g, rate) {
        src = rig.root->add(new FunctionSource(std::move(input)), 4);
        midi = rig.root->add(new notes_test::MidiScript(), 5);
        mon = rig.root->add(new ug_monitor(), 2);
        // Set before opening, or the line "Open" would not reach the list.
        mon->set_console(&console);
        ug_base::connect_plugs(src->out(), mon->get_plug(ug_monitor::PN_SIGNAL_IN));
        ug_base::connect_plugs(midi->get_plug(0), mon->get_plug(ug_monitor::PN_MIDI_IN));
        // Given texts go in before the defaults, which must leave them alone: "Print Time" 0.5
        // still yields a period of 24000.
        for (const auto& [pin, text] : texts) set_input(mon, pin, text);
        apply_defaults(mon);
    }
    void run(int blocks) {
        if (!opened) rig.open();
        opened = true;
        for (int b = 0; b < blocks; ++b) rig.master.run_sub_blocks(g);
    }
    Rig rig;
    Lines console;
    FunctionSource* src;
    notes_test::MidiScript* midi;
    ug_monitor* mon;
    bool opened = false;
};

}  // namespace

// With "Print Input Stat Changes": the time stamp and status line of each
// change; the input passes through unchanged.
TEST(Monitor, StatusLinesAndPassThrough) {
    MonitorRig t({{0, ST_ONE_OFF, [](uint32_t) { return 0.25f; }},
                  {48000 + 480, ST_RUN, [](uint32_t s) { return 0.0001f * (s % 100); }}},
                 {{ug_monitor::PN_PRINT_CHANGES, "1"}});
    // 49600 samples take in the change at 48480, which prints as 1.010 sec with the 480 samples
    // past the whole second; its value is 0.0001 x 80 = 0.008, or 0.08 V.
    t.run(3100);
    // Two changes at 0: the wire's first state and the source's step.
    const std::vector<std::string> want = {
        "Open",
        "  0.000 sec (00000 samps) ",
        "Inp Status ST_ONE_OFF.   2.50 V",
        "  0.000 sec (00000 samps) ",
        "Inp Status ST_ONE_OFF.   2.50 V",
        "  1.010 sec (00480 samps) ",
        "Inp Status ST_RUN.   0.08 V",
    };
    EXPECT_EQ(t.console.lines, want);
    const float* out = t.mon->get_plug(ug_monitor::PN_SIGNAL_OUT)->get_buffer();
    const uint32_t start = t.rig.master.master_clock() - g;
    for (int i = 0; i < g; ++i) EXPECT_EQ(out[i], 0.0001f * ((start + static_cast<uint32_t>(i)) % 100));
}

// A static input whose value still changes: one error line per block at
// most (not one per sample).
TEST(Monitor, AtMostOneErrorLineABlock) {
    MonitorRig t({{0, ST_ONE_OFF, [](uint32_t) { return 0.1f; }}}, {});
    t.run(2);
    // The monitor believes its input static while the samples move.
    t.src->set_block_routine(&ug_base::no_op_routine);
    float* buffer = t.src->out()->get_buffer();
    for (int b = 0; b < 5; ++b) {
        // The ramp runs on across blocks and no state change is sent with it. The first sample
        // equals the old 0.1, so the first error is found at the second, 1.00 V to 1.10 V.
        for (int i = 0; i < g; ++i) buffer[i] = 0.1f + 0.01f * static_cast<float>(b * g + i);
        t.run(1);
    }
    int errors = 0;
    for (const std::string& l : t.console.lines) errors += l.rfind("Inp Status ERR. Input ", 0) == 0;
    EXPECT_EQ(errors, 5);
    EXPECT_EQ(t.console.lines[1], "Inp Status ERR. Input 1.00 V ->  1.10 V");
}

// "Disp Mode" 2 prints the volts each "Print Time" when they changed;
// mode 3 the denormal count.
TEST(Monitor, PeriodicPrints) {
    MonitorRig volts({{0, ST_ONE_OFF, [](uint32_t) { return 0.3f; }}, {30000, ST_ONE_OFF, [](uint32_t) { return -0.5f; }}},
                     {{ug_monitor::PN_PRINT_TIME, "0.5"}, {ug_monitor::PN_DISP_MODE, "2"}});
    // 97600 samples span four periods of 24000: 3 V is seen at the first and -5 V, set at sample
    // 30000, at the second; the others find no change.
    volts.run(6100);
    EXPECT_EQ(volts.mon->print_period(), 24000);
    EXPECT_EQ(volts.console.lines, (std::vector<std::string>{"Open", "3.000000 Volts\n", "-5.000000 Volts\n"}));

    MonitorRig huge({{0, ST_ONE_OFF, [](uint32_t) { return std::numeric_limits<float>::max(); }}},
                    {{ug_monitor::PN_PRINT_TIME, "0.1"}, {ug_monitor::PN_DISP_MODE, "2"}});
    huge.run(400);
    ASSERT_EQ(huge.console.lines.size(), 2u);
    // Times 10 this value exceeds the float range, so the product has to be taken in double.
    EXPECT_EQ(huge.console.lines[1].substr(0, 4), "3402") << "the largest float times 10, formatted whole";

    MonitorRig den({{0, ST_RUN, [](uint32_t s) { return s % 4 == 0 ? 1e-40f : (s % 4 == 1 ? -0.0f : 0.2f); }}},
                   {{ug_monitor::PN_PRINT_TIME, "0.1"}, {ug_monitor::PN_DISP_MODE, "3"}});
    // 4960 samples hold one period of 4800, and one sample in four is denormal, giving 1200;
    // counting -0 as well would give 2400.
    den.run(310);
    ASSERT_GE(den.console.lines.size(), 2u);
    EXPECT_EQ(den.console.lines[1], "1200 Denormals\n");
    EXPECT_EQ(den.console.lines.size(), 2u) << "one print period has passed";

    MonitorRig none({{0, ST_ONE_OFF, [](uint32_t) { return 0.3f; }}}, {{ug_monitor::PN_DISP_MODE, "2"}});
    none.run(6100);
    EXPECT_EQ(none.console.lines, (std::vector<std::string>{"Open"})) << "\"Print Time\" 0 prints nothing";
}

// MIDI of the selected channel, at its sample, through the monitor.
TEST(Monitor, PrintsMidiOfItsChannel) {
    MonitorRig t({{0, ST_ONE_OFF, [](uint32_t) { return 0.0f; }}}, {{ug_monitor::PN_CHANNEL, "2"}});
    // The pin value is the low nibble of the status, so 0x92 and 0x82 pass and 0x91 is dropped.
    t.midi->add(10, 0x92, 60, 100);
    t.midi->add(20, 0x91, 61, 100);
    t.midi->add(30, 0x82, 60, 0);
    t.run(4);
    EXPECT_EQ(t.console.lines, (std::vector<std::string>{"Open", "Note On  ( 60,100)\n", "Note Off ( 60,  0)\n"}));
}

// The MIDI monitor prints "Sound ON" at open and one line per message; it
// sleeps between them.
TEST(MidiMonitor, PrintsEachWordAndSleeps) {
    Rig rig(g);
    Lines console;
    auto* midi = rig.root->add(new notes_test::MidiScript(), 5);
    auto* mon = rig.root->add(new ug_midi_monitor(), 2);
    mon->set_console(&console);
    ug_base::connect_plugs(midi->get_plug(0), mon->get_plug(0));
    apply_defaults(mon);
    midi->add(40, 0x90, 60, 64);
    midi->add(41, 0xF8, 0, 0);
    rig.open();
    // 32 samples end before the first message at 40, so the unit must have gone to sleep after
    // opening. The later four blocks have to wake it, print both messages of one block and let it
    // sleep again.
    for (int b = 0; b < 2; ++b) rig.master.run_sub_blocks(g);
    EXPECT_FALSE(in_active_list(rig.master, mon));
    for (int b = 0; b < 4; ++b) rig.master.run_sub_blocks(g);
    EXPECT_EQ(console.lines, (std::vector<std::string>{"Sound ON", "C 1 Note On  ( 60, 64)\n", "CLOCK\n"}));
    EXPECT_FALSE(in_active_list(rig.master, mon));
}

}  // namespace monitor_test
