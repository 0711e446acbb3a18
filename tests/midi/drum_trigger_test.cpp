// "Drum Trigger": the key map with its General MIDI aliases and user
// notes, pulses of at least 20 ms, the hi-hat decay chosen by note, and a
// voice of its own for every wired drum.
#include "modules/midi/ug_drum_trigger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/voice.h"
#include "tests/engine/voice_units.h"
#include "tests/support/midi_patch_check.h"
#include "tests/midi/voice_rig.h"

namespace drum_trigger_test {

using namespace notes_test;

namespace {

using D = ug_drum_trigger;
constexpr int kUser1Trig = 28;
constexpr int kUser2Trig = 30;
constexpr int kTom1Trig = 14;
constexpr int kUser2Note = 33;
const int kSnareTrig = D::kGroupPins[D::SLOT_SNARE];
const int kHiHatTrig = D::kGroupPins[D::SLOT_HI_HAT];

// A drum trigger in a container; the listed outputs each feed a module of
// their own.
struct DrumRig {
    explicit DrumRig(std::vector<int> wired = {D::PN_KICK_TRIG, 7, 9, kUser1Trig, kUser2Trig},
                     std::vector<std::pair<int, const char*>> settings = {})
        : rig(drum = new ug_drum_trigger()) {
        for (int pin : wired) sinks.push_back(rig.add_sink(pin));
        for (int pin : wired) rig.traced_pins.push_back(pin);
        rig.traced_pins.push_back(D::PN_KICK_TRIG + 1);  // the kick's velocity
        rig.traced_pins.push_back(D::PN_HI_HAT_DECAY);
        for (const auto& [pin, text] : settings) rig.set(pin, text);
    }
    void on(uint32_t t, int note, int velocity = 100, int ch = 9) {
        rig.midi->add(t, static_cast<uint8_t>(0x90 | ch), static_cast<uint8_t>(note), static_cast<uint8_t>(velocity));
    }
    void off(uint32_t t, int note, int ch = 9) {
        rig.midi->add(t, static_cast<uint8_t>(0x80 | ch), static_cast<uint8_t>(note), 64);
    }
    const std::vector<float>& trace(int pin) { return rig.trace(0, pin); }
    // The samples where a traced output changes, with the new value.
    std::vector<std::pair<uint32_t, float>> edges(int pin) {
        std::vector<std::pair<uint32_t, float>> e;
        const std::vector<float>& y = trace(pin);
        float last = 0.0f;
        for (size_t t = 0; t < y.size(); ++t) {
            if (y[t] != last) e.emplace_back(static_cast<uint32_t>(t), y[t]);
            last = y[t];
        }
        return e;
    }
    ug_drum_trigger* drum;
    VoiceRig rig;
    std::vector<SharedSink*> sinks;
};

using Edges = std::vector<std::pair<uint32_t, float>>;

}  // namespace

TEST(DrumTrigger, KeyMapAliasesAndUserNotes) {
    struct Case {
        const char* name;
        int note;
        int slot_pin;  // -1: no drum plays
        float decay;   // "Hi Hat Decay" afterwards (volts / 10)
        std::vector<std::pair<int, const char*>> settings;
    } cases[] = {
        {"35 Kick", 35, D::PN_KICK_TRIG, 0.0f, {}},
        {"36 is the kick too", 36, D::PN_KICK_TRIG, 0.0f, {}},
        {"38 Snare", 38, kSnareTrig, 0.0f, {}},
        {"40 is the snare too", 40, kSnareTrig, 0.0f, {}},
        {"42 closed hi-hat", 42, kHiHatTrig, 0.25f, {}},
        {"44 pedal hi-hat", 44, kHiHatTrig, 0.35f, {}},
        {"46 open hi-hat", 46, kHiHatTrig, 0.5f, {}},
        {"45 Tom1, not wired: ignored", 45, -1, 0.0f, {}},
        {"62 the first user note", 62, kUser1Trig, 0.0f, {}},
        {"64 the second user note", 64, kUser2Trig, 0.0f, {}},
        {"0 plays User1 (its key)", 0, kUser1Trig, 0.0f, {}},
        {"1 plays User2", 1, kUser2Trig, 0.0f, {}},
        {"2 User3, not wired", 2, -1, 0.0f, {}},
        {"58 and above: no drum", 58, -1, 0.0f, {}},
        {"a user note before the General MIDI drum", 38, kUser2Trig, 0.0f, {{kUser2Note, "38"}}},
    };
    const std::vector<int> triggers = {D::PN_KICK_TRIG, kSnareTrig, kHiHatTrig, kUser1Trig, kUser2Trig};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrumRig r({D::PN_KICK_TRIG, kSnareTrig, kHiHatTrig, kUser1Trig, kUser2Trig}, c.settings);
        r.on(10, c.note, 127);
        r.rig.start();
        r.rig.run(4);
        for (int pin : triggers) {
            SCOPED_TRACE(pin);
            if (pin == c.slot_pin)
                EXPECT_EQ(r.edges(pin), (Edges{{13, 1.0f}})) << "rises 3 samples after the note on";
            else
                EXPECT_TRUE(r.edges(pin).empty());
        }
        EXPECT_FLOAT_EQ(r.trace(D::PN_HI_HAT_DECAY).back(), c.decay);
    }
}

// The decay follows the hi-hat's notes only; velocity v / 127 over 4
// samples.
TEST(DrumTrigger, HiHatDecayAndVelocity) {
    DrumRig r;
    r.on(10, 44);
    r.on(100, 38);
    r.on(200, 35, 127);
    r.rig.start();
    r.rig.run(20);
    EXPECT_EQ(r.edges(D::PN_HI_HAT_DECAY), (Edges{{10, 0.35f}})) << "another drum leaves it as it was";
    const std::vector<float>& vel = r.trace(D::PN_KICK_TRIG + 1);
    EXPECT_EQ(vel[199], 0.0f);
    EXPECT_FLOAT_EQ(vel[200], 0.25f);
    EXPECT_FLOAT_EQ(vel[203], 1.0f);
    EXPECT_FALSE(bench::in_active_list(r.rig.master, r.drum)) << "asleep once every output is written";
}

TEST(DrumTrigger, PulsesLastAtLeastTwentyMilliseconds) {
    const uint32_t ms20 = 882;  // at 44.1 kHz
    struct Case {
        const char* name;
        std::vector<std::pair<uint32_t, int>> notes;  // time, +1 on / -1 off / 0 other messages
        Edges want;
    } cases[] = {
        {"a 1 ms note", {{100, 1}, {144, -1}}, {{103, 1.0f}, {100 + ms20, 0.0f}}},
        {"a long note ends 3 samples after its note off", {{100, 1}, {2000, -1}}, {{103, 1.0f}, {2003, 0.0f}}},
        {"two ons 5 ms apart, one off: 20 ms after the second",
         {{100, 1}, {320, 1}, {330, -1}},
         {{103, 1.0f}, {320, 0.0f}, {323, 1.0f}, {320 + ms20, 0.0f}}},
        {"the first note's end edge is ignored",
         {{100, 1}, {144, -1}, {320, 1}, {364, -1}},
         {{103, 1.0f}, {320, 0.0f}, {323, 1.0f}, {320 + ms20, 0.0f}}},
        {"hold pedal, all notes off, program change and bend change nothing",
         {{100, 1}, {200, 0}, {2000, -1}},
         {{103, 1.0f}, {2003, 0.0f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrumRig r;
        for (const auto& [t, kind] : c.notes) {
            if (kind > 0) r.on(t, 36);
            if (kind < 0) r.off(t, 36);
            if (kind == 0) {
                r.rig.midi->add(t, 0xB9, 64, 127);
                r.rig.midi->add(t + 1, 0xB9, 123, 0);
                r.rig.midi->add(t + 2, 0xC9, 5, 0);
                r.rig.midi->add(t + 3, 0xE9, 0, 0);
            }
        }
        r.rig.start();
        r.rig.run(200);
        EXPECT_EQ(r.edges(D::PN_KICK_TRIG), c.want);
    }
}

// Drums struck or released in the same sample, as every drum pattern has
// them: each pulse ends on its own, 20 ms after its note on at least and 3
// samples after its note off. Also when the drums feed only a module they
// share: each still plays in a voice of its own, whose note off finds it.
TEST(DrumTrigger, DrumsThatShareASampleEachEndTheirPulse) {
    const uint32_t ms20 = 882;  // at 44.1 kHz
    struct Hit {
        uint32_t on, off;
        int note;
    };
    const struct {
        const char* name;
        std::vector<Hit> hits;
    } cases[] = {
        {"kick and snare, short", {{100, 144, 36}, {100, 144, 38}}},
        {"kick and snare, long", {{100, 2000, 36}, {100, 2000, 38}}},
        {"kick, snare and hi-hat", {{100, 144, 36}, {100, 144, 38}, {100, 144, 42}}},
        {"struck together, released apart", {{100, 144, 38}, {100, 1500, 36}}},
        {"struck apart, released together", {{100, 1500, 36}, {600, 1500, 38}}},
        {"one ends as the other's minimum runs out", {{100, 144, 36}, {100 + ms20 - 3, 1500, 38}}},
        {"one released as two others are struck", {{100, 1000, 36}, {1000, 1100, 38}, {1000, 1100, 42}}},
        {"steps of a pattern",
         {{100, 1000, 36}, {100, 1000, 42}, {1000, 1900, 38}, {1000, 1900, 42}, {1900, 2800, 36}, {1900, 2800, 38}}},
    };
    const std::vector<int> triggers = {D::PN_KICK_TRIG, kSnareTrig, kHiHatTrig};
    const std::map<int, int> pin_of = {{36, D::PN_KICK_TRIG}, {38, kSnareTrig}, {42, kHiHatTrig}};
    for (const bool shared : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (shared ? ", into one shared module" : ", each into its own"));
            DrumRig r = shared ? DrumRig(std::vector<int>{}) : DrumRig(triggers);
            if (shared) {
                SharedSink* all = r.rig.add_sink(triggers[0]);
                for (size_t k = 1; k < triggers.size(); ++k)
                    ug_base::connect_plugs(r.drum->get_plug(triggers[k]), all->get_plug(0));
                for (int pin : triggers) r.rig.traced_pins.push_back(pin);
            }
            // In time order, a time's note offs before its note ons.
            std::vector<std::pair<uint32_t, int>> script;  // time, +note on / -note off
            for (const Hit& h : c.hits) {
                script.emplace_back(h.on, h.note);
                script.emplace_back(h.off, -h.note);
            }
            std::stable_sort(script.begin(), script.end(), [](const auto& a, const auto& b) {
                return a.first < b.first || (a.first == b.first && a.second < 0 && b.second > 0);
            });
            for (const auto& [t, n] : script) {
                if (n > 0) r.on(t, n);
                if (n < 0) r.off(t, -n);
            }
            r.rig.start();
            r.rig.run(200);
            for (const auto& [note, pin] : pin_of) {
                SCOPED_TRACE(note);
                std::vector<std::pair<int64_t, int64_t>> hits;
                for (const Hit& h : c.hits)
                    if (h.note == note) hits.emplace_back(h.on, h.off);
                Edges want;
                for (const auto& [t, v] : drum_trigger_edges(hits, 44100.0, 1.0f))
                    want.emplace_back(static_cast<uint32_t>(t), v);
                EXPECT_EQ(r.edges(pin), want);
            }
        }
    }
}

// Modules wired to the kick and to the snare run in voices of their own
// (1 and 2, voice 0 holding the trigger); each drum's notes start only its
// voice. A module both feed is shared.
TEST(DrumTrigger, EveryWiredDrumHasItsOwnVoice) {
    DrumRig r({D::PN_KICK_TRIG, kSnareTrig, kTom1Trig + 1});
    SharedSink* both = r.rig.add_sink(D::PN_KICK_TRIG + 1);
    ug_base::connect_plugs(r.drum->get_plug(kSnareTrig + 1), both->get_plug(0));
    r.on(10, 36);
    r.on(500, 38);
    r.rig.start();
    ASSERT_EQ(r.rig.voice_count(), 4);
    auto in_voice = [&](int v, ug_base* u) {
        const auto& ugs = r.rig.root->voice(v)->ugs;
        return std::find(ugs.begin(), ugs.end(), u) != ugs.end();
    };
    EXPECT_TRUE(in_voice(0, r.drum));
    EXPECT_TRUE(in_voice(1, r.sinks[0])) << "kick";
    EXPECT_TRUE(in_voice(2, r.sinks[1])) << "snare";
    EXPECT_TRUE(in_voice(3, r.sinks[2])) << "Tom1, wired by its velocity alone";
    EXPECT_TRUE(in_voice(0, both)) << "fed by two drums: shared";
    EXPECT_EQ(r.drum->slot_voice(D::SLOT_KICK), 1);
    EXPECT_EQ(r.drum->slot_voice(D::SLOT_SNARE), 2);
    EXPECT_EQ(r.drum->slot_voice(D::SLOT_HI_HAT), -1);

    r.rig.run(40);
    EXPECT_TRUE(r.rig.root->voice(1)->is_held());
    EXPECT_EQ(r.edges(D::PN_KICK_TRIG), (Edges{{13, 1.0f}}));
    EXPECT_EQ(r.edges(kSnareTrig), (Edges{{503, 1.0f}})) << "the snare's note leaves the kick alone";
    EXPECT_TRUE(r.rig.root->voice(2)->is_held());
    EXPECT_FALSE(r.rig.root->voice(3)->is_held());
    EXPECT_EQ(r.rig.root->voice(1)->note, 35) << "the voice holds the drum's key";
}

// A drum's voice is released at its note off; the voice is put to sleep
// only after the pulse ended, so what the drum plays follows the whole
// pulse (a 1 ms note: 20 ms).
TEST(DrumTrigger, AVoiceSleepsOnlyAfterItsPulse) {
    DrumRig r(std::vector<int>{});
    auto* kick = new voices::TestPass(false);
    auto* mix = new SharedSink();
    for (ug_base* u : {static_cast<ug_base*>(kick), static_cast<ug_base*>(mix)}) {
        u->set_master(&r.rig.master);
        u->setup_from_declaration();
        u->count_audio_pins();
        r.rig.root->add_unit_generator(u);
    }
    mix->set_voice_index(0);  // shared by every voice, as the plug-in's outputs are
    ug_base::connect_plugs(r.drum->get_plug(D::PN_KICK_TRIG), kick->in());
    ug_base::connect_plugs(kick->out(), mix->get_plug(0));
    r.on(10, 36);
    r.off(54, 36);
    r.rig.start();
    ASSERT_TRUE(r.rig.root->voice(1)->monitor) << "the kick's voice is watched";
    std::vector<float> y;
    while (r.rig.master.master_clock() < 1200) {
        r.rig.run(1);
        const float* b = kick->out()->get_buffer();
        y.insert(y.end(), b, b + VoiceRig::kBlock);
        const uint32_t now = r.rig.master.master_clock();
        if (now < 10 + 882) {
            EXPECT_FALSE(kick->has_flag(UGF_SUSPENDED)) << "at " << now;
        }
    }
    EXPECT_EQ(y[12], 0.0f);
    EXPECT_EQ(y[13], 1.0f);
    EXPECT_EQ(y[10 + 881], 1.0f);
    EXPECT_EQ(y[10 + 882], 0.0f);
    EXPECT_TRUE(kick->has_flag(UGF_SUSPENDED)) << "asleep once the pulse is over";
}

}  // namespace drum_trigger_test
