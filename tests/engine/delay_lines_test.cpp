// The lines of "Delay" in a polyphonic patch: each voice's line holds the
// delay time and no more, and a new "Delay Time (secs)" set on the document
// while the engine plays reaches every voice, in the line it has when the
// time fits, else in a line the GUI thread made; a line that cannot be made
// is reported once. The audio thread neither allocates nor frees.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "document/container.h"
#include "document/module_registry.h"
#include "document/plug.h"
#include "document_build.h"
#include "engine/ug_container.h"
#include "modules/dsp/ug_delay.h"

namespace delay_lines_test {

using namespace bench;

namespace {

// A polyphonic container in which "Midi to CV" moves the read position of
// two "Delay"s at their defaults, so that every voice has its own pair.
struct PolyDelays {
    PolyDelays(int voices, float rate) : d(64, rate) {
        poly = static_cast<CContainer*>(d.add("Container"));
        poly->FindPlug("Polyphony")->SetValueText(std::to_string(voices));
        notes = add("Midi to CV");
        for (CUG*& delay : delays) {
            delay = add("Delay");
            EXPECT_TRUE(poly->CreateWire(notes->FindPlug("Pitch"), delay->FindPlug("Modulation")));
        }
    }
    CUG* add(const char* type) { return static_cast<CUG*>(poly->AddChild(GetModuleRegistry().CreateModule(type))); }
    // Voice 0's unit and its clones.
    static std::vector<ug_delay*> units(CUG* delay) {
        std::vector<ug_delay*> list;
        for (ug_base* u = delay->engine_object(); u; u = u->next_clone()) list.push_back(dynamic_cast<ug_delay*>(u));
        return list;
    }
    void play(int blocks) {
        for (int i = 0; i < blocks; ++i) d.rig.master.run_sub_blocks(64);
    }
    DocumentBuild d;
    CContainer* poly = nullptr;
    CUG* notes = nullptr;
    CUG* delays[2] = {};
};

}  // namespace

// 32 voices with two default delays (0.25 s) at 192 kHz: every line holds
// 48000 samples, and the whole engine takes less than a tenth of what lines
// of 10 s each would take alone.
TEST(DelayLines, PolyphonicPatchHoldsOnlyItsDelayTime) {
    constexpr int kVoices = 32;
    constexpr float kRate = 192000.0f;
    PolyDelays p(kVoices, kRate);
    alloc_counter::start();
    p.d.build();
    p.d.start();
    const size_t bytes = alloc_counter::bytes();
    alloc_counter::stop();
    for (CUG* delay : p.delays) {
        const std::vector<ug_delay*> units = PolyDelays::units(delay);
        ASSERT_EQ(units.size(), static_cast<size_t>(kVoices)) << "one per voice";
        for (const ug_delay* u : units) {
            ASSERT_TRUE(u);
            EXPECT_EQ(u->capacity(), 48000);
        }
    }
    const double ten_seconds = 2.0 * kVoices * 10.0 * kRate * sizeof(float);
    std::printf("engine of 32 voices, two delays at 192 kHz: %zu bytes (lines of 10 s: %.0f bytes)\n", bytes,
                ten_seconds);
    EXPECT_LT(static_cast<double>(bytes), ten_seconds / 10.0);
    p.play(4);
}

// A new time on the document while playing: the GUI thread offers every
// voice's unit a line of the new length; the audio thread takes it at the
// next block without allocating or freeing, and gives the old line back to
// the GUI thread, whose refresh frees it. The same length again offers
// nothing.
TEST(DelayLines, TimeChangeWhilePlayingTakesTheLinesMadeBeforehand) {
    PolyDelays p(4, 44100.0f);
    p.d.build();
    p.d.start();
    p.d.rig.app.gui_tasks.reserve(8);  // the application's list has room
    p.play(2);
    const std::vector<ug_delay*> units = PolyDelays::units(p.delays[0]);
    ASSERT_EQ(units.size(), 4u);
    for (const ug_delay* u : units) EXPECT_EQ(u->capacity(), 11025);

    p.delays[0]->FindPlug("Delay Time (secs)")->SetValueText("1.5");
    for (const ug_delay* u : units) EXPECT_TRUE(u->handover().has_offer()) << "made on the GUI thread";
    alloc_counter::reset_armed_count();
    {
        alloc_counter::ThreadArm audio;
        p.play(4);
    }
    EXPECT_EQ(alloc_counter::armed_count(), 0) << "allocations on the audio thread";
    EXPECT_EQ(alloc_counter::armed_frees(), 0) << "frees on the audio thread";
    for (const ug_delay* u : units) {
        EXPECT_EQ(u->length(), 66150);
        EXPECT_EQ(u->capacity(), 66150);
        EXPECT_FALSE(u->handover().has_offer());
        EXPECT_TRUE(u->handover().has_given_back());
    }
    for (const ug_delay* u : PolyDelays::units(p.delays[1])) EXPECT_EQ(u->capacity(), 11025) << "the other delay";

    std::vector<Refreshable*> tasks = p.d.rig.app.gui_tasks;
    ASSERT_EQ(tasks.size(), 1u) << "one request for the module";
    tasks.front()->Refresh();
    for (const ug_delay* u : units) EXPECT_FALSE(u->handover().has_given_back()) << "freed on the GUI thread";

    p.delays[0]->FindPlug("Delay Time (secs)")->SetValueText("1.50");
    for (const ug_delay* u : units) EXPECT_FALSE(u->handover().has_offer()) << "the length it has";
    p.play(2);
    for (const ug_delay* u : units) EXPECT_EQ(u->capacity(), 66150);
}

namespace {
// The delay time set on the document, played until every voice has it.
void set_time(PolyDelays& p, const char* text) {
    p.delays[0]->FindPlug("Delay Time (secs)")->SetValueText(text);
    p.play(3);
}
int32_t samples_at(float seconds) { return static_cast<int32_t>(44100.0 * static_cast<double>(seconds)); }
}  // namespace

// A shorter time, or one as long as the line, takes no new line: the GUI
// thread makes nothing of a line's size, every voice plays it from the line
// it has. A longer time makes each voice a line of its length.
TEST(DelayLines, OnlyALongerTimeMakesLines) {
    PolyDelays p(4, 44100.0f);
    p.delays[0]->FindPlug("Delay Time (secs)")->SetValueText("2");
    p.d.build();
    p.d.start();
    p.d.rig.app.gui_tasks.reserve(8);
    p.play(2);
    const std::vector<ug_delay*> units = PolyDelays::units(p.delays[0]);
    ASSERT_EQ(units.size(), 4u);
    const struct {
        const char* time;
        int32_t capacity;
        bool new_lines;
    } cases[] = {{"0.5", 88200, false}, {"1.999", 88200, false}, {"2", 88200, false},
                 {"0.01", 88200, false}, {"3", 132300, true},   {"2.5", 132300, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        alloc_counter::start();
        p.delays[0]->FindPlug("Delay Time (secs)")->SetValueText(c.time);
        const size_t largest = alloc_counter::largest();
        alloc_counter::stop();
        if (c.new_lines)
            EXPECT_GE(largest, static_cast<size_t>(c.capacity) * sizeof(float));
        else
            EXPECT_LT(largest, 4096u) << "no line made";
        for (const ug_delay* u : units) EXPECT_EQ(u->handover().has_offer(), c.new_lines);
        alloc_counter::reset_armed_count();
        {
            alloc_counter::ThreadArm audio;
            p.play(3);
        }
        EXPECT_EQ(alloc_counter::armed_count(), 0) << "allocations on the audio thread";
        EXPECT_EQ(alloc_counter::armed_frees(), 0) << "frees on the audio thread";
        for (const ug_delay* u : units) {
            EXPECT_EQ(u->length(), std::min(samples_at(std::stof(c.time)), c.capacity));
            EXPECT_EQ(u->capacity(), c.capacity);
            EXPECT_FALSE(u->handover().has_offer());
        }
        const std::vector<Refreshable*> tasks = p.d.rig.app.gui_tasks;
        p.d.rig.app.gui_tasks.clear();  // keeps its room
        EXPECT_EQ(tasks.size(), c.new_lines ? 1u : 0u) << "old lines to free";
        for (Refreshable* t : tasks) t->Refresh();
        for (const ug_delay* u : units) EXPECT_FALSE(u->handover().has_given_back());
    }
    EXPECT_TRUE(p.d.rig.app.messages.empty());
}

// A line that cannot be made: the user is told once, in a message from the
// module, and every voice plays from the line it has; a later time that
// fits plays as set, and once the memory is there a longer time gets its
// line again.
TEST(DelayLines, ALineThatCannotBeMadeIsReportedOnce) {
    PolyDelays p(4, 44100.0f);
    p.d.build();
    p.d.start();
    p.d.rig.app.gui_tasks.reserve(8);
    p.play(2);
    const std::vector<ug_delay*> units = PolyDelays::units(p.delays[0]);
    ASSERT_EQ(units.size(), 4u);
    TestApplication& app = p.d.rig.app;
    app.refuse_samples_from = 44100;
    set_time(p, "1.5");
    ASSERT_EQ(app.messages.size(), 1u);
    EXPECT_EQ(app.messages[0],
              units[0]->message_title() + " : Not enough memory for a delay of 1.5 s; it delays 0.25 s at most.");
    EXPECT_EQ(units[0]->message_title(), "Delay");
    EXPECT_EQ(app.samples_refused, 4) << "one try for each voice";
    for (const ug_delay* u : units) {
        EXPECT_EQ(u->length(), 11025);
        EXPECT_EQ(u->capacity(), 11025);
    }
    set_time(p, "2");
    set_time(p, "1.5");
    EXPECT_EQ(app.messages.size(), 1u) << "told once";
    EXPECT_EQ(app.samples_refused, 12);
    set_time(p, "0.1");
    for (const ug_delay* u : units) EXPECT_EQ(u->length(), 4410);
    for (const ug_delay* u : PolyDelays::units(p.delays[1])) EXPECT_EQ(u->capacity(), 11025) << "the other delay";

    app.refuse_samples_from = SIZE_MAX;
    set_time(p, "1.5");
    for (const ug_delay* u : units) {
        EXPECT_EQ(u->length(), 66150);
        EXPECT_EQ(u->capacity(), 66150);
    }
    EXPECT_EQ(app.messages.size(), 1u);
}

}  // namespace delay_lines_test
