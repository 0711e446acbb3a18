// The note-source base: MIDI scripts decoded into the voices' note events,
// the hold pedals, registered parameter 0, bank select, all notes off,
// program changes and a change of "Channel".
#include "modules/midi/ug_notesource.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "document/module_info.h"
#include "document/module_registry.h"
#include "engine/voice.h"
#include "tests/midi/voice_rig.h"

namespace ug_notesource_test {

using namespace notes_test;

namespace {

// The meaning of a, b and c depends on kind: N, F and S carry channel, note and velocity, B
// channel and bank, P channel and program, W channel and bend times 8192, A channel and pressure
// times 127. Unused places hold 0.
struct Call {
    char kind;  // N on, F off, S steal, B bank, P program, R reset, W bend, A pressure
    uint32_t time;
    int voice;
    int a;
    int b;
    int c;
};

// Records every operation the decoder and the voices call.
class RecordingSource : public ug_notesource {
public:
    explicit RecordingSource(std::vector<Call>* log) : log_(log) {}
    // Clones get the same log pointer, so the calls of all voices end up in one list in the order
    // they were carried out. The log is borrowed and has to outlive every instance.
    ug_base* create() override { return new RecordingSource(log_); }
    void render_block(int, int) override { set_sleep_routine(); }
    void note_on(int32_t ch, int32_t note, int32_t v) override {
        ug_notesource::note_on(ch, note, v);
        add('N', ch, note, v);
    }
    void note_off(int32_t ch, int32_t note, int32_t v) override { add('F', ch, note, v); }
    // Forwards the steal through steal_envelopes as well as logging it; without that call
    // StolenVoiceForwardsToItsEnvelopes would find nothing at its stub.
    void note_steal(int32_t ch, int32_t note, int32_t v) override {
        add('S', ch, note, v);
        steal_envelopes(ch, note, v);
    }
    void on_bank_select(int32_t ch, int32_t bank) override { add('B', ch, bank, 0); }
    void on_program_change(int32_t ch, int32_t program) override { add('P', ch, program, 0); }
    void reset_notes() override { add('R', 0, 0, 0); }
    // Scaling by 8192, a power of two, is exact in a float, so 8191/8192 gives back 8191. The
    // pressure below is scaled by 127, where fractions such as 1/127 are not exact, so it adds 0.5
    // before the cast cuts the rest.
    void on_pitch_bend(float v) override { add('W', note_channel(), static_cast<int>(v * 8192.0f), 0); }
    void on_channel_pressure(float v) override { add('A', note_channel(), static_cast<int>(v * 127.0f + 0.5f), 0); }

private:
    void add(char k, int a, int b, int c) { log_->push_back({k, own_clock(), voice_index(), a, b, c}); }
    std::vector<Call>* log_;
};

// Keeps the entries whose kind occurs in kinds and ends each with a space, which is why the
// expected strings end in one. A note on at sample 10 for voice 0, channel 0, note 60, velocity
// 100 becomes "N10 v0 0/60/100 ".
std::string text(const std::vector<Call>& log, const std::string& kinds = "NFSBPRWA") {
    std::string s;
    for (const Call& c : log) {
        if (kinds.find(c.kind) == std::string::npos) continue;
        char buf[64];
        if (c.kind == 'P')  // called on every instance at once: a clone's clock is its own
            std::snprintf(buf, sizeof buf, "P v%d %d/%d ", c.voice, c.a, c.b);
        else
            std::snprintf(buf, sizeof buf, "%c%u v%d %d/%d/%d ", c.kind, c.time, c.voice, c.a, c.b, c.c);
        s += buf;
    }
    return s;
}

// One raw MIDI message. The low four bits of status are the channel counted from 0, so 0xB5 is a
// controller on channel index 5; messages with fewer data bytes fill up with 0.
struct Script {
    uint32_t time;
    uint8_t status, d1, d2;
};

struct NoteRig {
    explicit NoteRig(int polyphony = 4) : rig(new RecordingSource(&log), polyphony) {}
    void play(const std::vector<Script>& script, uint32_t until) {
        for (const Script& s : script) rig.midi->add(s.time, s.status, s.d1, s.d2);
        rig.start();
        rig.run_until(until);
    }
    // log stands before rig because members are destroyed in reverse order: the recording source
    // holds &log, and the log is still there while the rig is taken down.
    std::vector<Call> log;
    VoiceRig rig;
};

struct Case {
    const char* name;
    std::vector<Script> script;
    const char* want;  // the note events, in the order they were carried out
};

TEST(NoteSource, MidiScriptsBecomeNoteEvents) {
    // With four voices the first note goes to voice 0 and the next to voice 3, in the clone order
    // 0, 3, 2, 1 of the program change row. The wanted text follows execution, not time: with two
    // notes, the off at 21 on voice 0 stands before the off at 20 on voice 3. All notes off is
    // logged with note -1 and the channel of the message, 5, though the notes play on 0 and 3. A
    // pedal value of 64 holds and 63 releases.
    const Case cases[] = {
        {"note on and off", {{10, 0x90, 60, 100}, {20, 0x80, 60, 30}}, "N10 v0 0/60/100 F20 v0 0/60/0 "},
        {"velocity 0 is a note off", {{10, 0x91, 60, 100}, {20, 0x91, 60, 0}}, "N10 v0 1/60/100 F20 v0 1/60/0 "},
        {"hold pedal holds, releases once",
         {{5, 0xB0, 64, 127}, {10, 0x90, 60, 100}, {20, 0x80, 60, 0}, {30, 0xB0, 64, 0}, {40, 0xB0, 64, 0}},
         "N10 v0 0/60/100 F30 v0 0/60/0 "},
        {"hold 2 pedal acts alike",
         {{5, 0xB0, 69, 64}, {10, 0x90, 60, 100}, {20, 0x80, 60, 0}, {30, 0xB0, 69, 63}, {40, 0xB0, 69, 0}},
         "N10 v0 0/60/100 F30 v0 0/60/0 "},
        {"pedal of another channel holds nothing",
         {{5, 0xB1, 64, 127}, {10, 0x90, 60, 100}, {20, 0x80, 60, 0}, {30, 0xB1, 64, 0}},
         "N10 v0 0/60/100 F20 v0 0/60/0 "},
        {"two voices, note off by channel and note",
         {{10, 0x90, 60, 100}, {11, 0x90, 64, 90}, {20, 0x80, 64, 0}, {21, 0x80, 60, 0}},
         "N10 v0 0/60/100 N11 v3 0/64/90 F21 v0 0/60/0 F20 v3 0/64/0 "},
        {"a released note played again is stolen",
         {{10, 0x90, 60, 100}, {20, 0x80, 60, 0}, {30, 0x90, 60, 80}},
         "N10 v0 0/60/100 F20 v0 0/60/0 S30 v0 0/60/64 N30 v3 0/60/80 "},
        {"all notes off releases every voice of every channel",
         {{10, 0x90, 60, 100}, {11, 0x93, 64, 90}, {20, 0xB5, 123, 0}},
         "N10 v0 0/60/100 N11 v3 3/64/90 F20 v0 5/-1/0 F20 v1 5/-1/0 F20 v2 5/-1/0 F20 v3 5/-1/0 "},
        {"all sound off alike", {{10, 0x90, 60, 100}, {20, 0xB0, 120, 0}},
         "N10 v0 0/60/100 F20 v0 0/-1/0 F20 v1 0/-1/0 F20 v2 0/-1/0 F20 v3 0/-1/0 "},
        {"bank select, 0 on channel 10 is bank 128",
         {{10, 0xB9, 0, 0}, {11, 0xB0, 0, 0}, {12, 0xB9, 0, 5}, {13, 0xB2, 0, 7}},
         "B10 v0 9/128/0 B11 v0 0/0/0 B12 v0 9/5/0 B13 v0 2/7/0 "},
        {"program change reaches every instance in clone order", {{10, 0xC4, 7, 0}},
         "P v0 4/7 P v3 4/7 P v2 4/7 P v1 4/7 "},
        {"system messages and key pressure do nothing", {{10, 0xF8, 0, 0}, {11, 0xA0, 60, 10}, {12, 0xFE, 0, 0}}, ""},
        {"bend and pressure go to the voices of their channel",
         {{10, 0x90, 60, 100}, {11, 0x91, 62, 100}, {20, 0xE0, 127, 127}, {21, 0xD1, 127, 0}, {22, 0xE1, 0, 64}},
         "N10 v0 0/60/100 N11 v3 1/62/100 W20 v0 0/8191/0 A21 v3 1/127/0 W22 v3 1/0/0 "},
    };
    for (const Case& c : cases) {
        NoteRig r;
        r.play(c.script, 64);
        EXPECT_EQ(text(r.log), c.want) << c.name;
    }
}

TEST(NoteSource, BendValuesAndRangeByRegisteredParameterZero) {
    // The parameter number has 14 bits, controller 101 giving the upper seven and 100 the lower.
    // An NRPN selection sets it to -1, all bits set, so a following controller 100 of 0 clears
    // just the low seven and leaves 0x3F80. Data entry changes the bend range only while the
    // number is exactly 0.
    struct RangeCase {
        const char* name;
        std::vector<Script> script;
        float range;  // of channel 1
        int16_t parameter;
    } cases[] = {
        {"default range", {}, 2.0f, 0},
        {"controller 6 alone (parameter 0 from the start)", {{10, 0xB0, 6, 7}}, 7.0f, 0},
        {"RPN 0 then data entry 12", {{10, 0xB0, 101, 0}, {11, 0xB0, 100, 0}, {12, 0xB0, 6, 12}}, 12.0f, 0},
        {"the LSB adds 1/128 semitone a step", {{10, 0xB0, 6, 12}, {11, 0xB0, 38, 64}}, 12.5f, 0},
        {"after an NRPN selection data entry changes nothing",
         {{10, 0xB0, 99, 1}, {11, 0xB0, 6, 12}, {12, 0xB0, 38, 3}}, 2.0f, -1},
        {"only one byte of the RPN number back at 0 is not enough",
         {{10, 0xB0, 99, 1}, {11, 0xB0, 100, 0}, {12, 0xB0, 6, 12}}, 2.0f, 0x3F80},
        {"both bytes at 0 select parameter 0 again",
         {{10, 0xB0, 98, 1}, {11, 0xB0, 100, 0}, {12, 0xB0, 101, 0}, {13, 0xB0, 6, 5}}, 5.0f, 0},
        {"another registered parameter", {{10, 0xB0, 101, 0}, {11, 0xB0, 100, 1}, {12, 0xB0, 6, 9}}, 2.0f, 1},
        {"another channel's data entry", {{10, 0xB3, 6, 9}}, 2.0f, 0},
    };
    for (const RangeCase& c : cases) {
        NoteRig r;
        r.play(c.script, 32);
        ug_notesource* m = r.rig.source;
        EXPECT_FLOAT_EQ(m->channel_table(0).bend_range, c.range) << c.name;
        EXPECT_EQ(m->parameter_number(), c.parameter) << c.name;
        EXPECT_EQ(&r.rig.voice_source(2)->channel_table(0), &m->channel_table(0)) << "clones share the table";
    }

    // The bend is ((d2 << 7 | d1) - 8192) / 8192: 0/96 gives 12288 - 8192 = 4096, so 0.5. The
    // highest value, 127/127, is 16383 and stops one step short of 1.
    struct BendCase {
        uint8_t d1, d2;
        float bend;
    } bends[] = {{0, 64, 0.0f}, {127, 127, 8191.0f / 8192.0f}, {0, 0, -1.0f}, {0, 96, 0.5f}};
    for (const BendCase& b : bends) {
        NoteRig r;
        r.play({{10, 0xE2, b.d1, b.d2}}, 32);
        EXPECT_FLOAT_EQ(r.rig.source->channel_table(2).bend, b.bend) << int(b.d1) << "/" << int(b.d2);
        EXPECT_FLOAT_EQ(r.rig.source->channel_table(0).bend, 0.0f);
    }
}

TEST(NoteSource, ChannelChangeReleasesEveryVoiceOnce) {
    NoteRig r(3);
    r.rig.midi->add(5, 0x90, 60, 100);
    r.rig.midi->add(6, 0x90, 62, 100);
    r.rig.start();
    // run counts blocks of 16 samples, as the expected times show: the first change is posted
    // after 32 samples and carried out at 48, the last is posted after 96 and carried out at 112,
    // one block later each time.
    r.rig.run(2);
    EXPECT_EQ(text(r.log), "N5 v0 0/60/100 N6 v2 0/62/100 ");
    r.log.clear();

    // The note offs are sent before reset_notes and carried out after it.
    r.rig.post(ug_notesource::PN_CHANNEL, "3");  // MIDI channel 4
    r.rig.run(2);
    // reset_notes is logged once, on voice 0, while all three voices get a note off, voice 1 among
    // them, which had no note.
    EXPECT_EQ(text(r.log), "R48 v0 0/0/0 F48 v0 0/-1/0 F48 v1 0/-1/0 F48 v2 0/-1/0 ");
    r.log.clear();

    r.rig.post(ug_notesource::PN_CHANNEL, "3");
    r.rig.run(2);
    EXPECT_EQ(text(r.log), "") << "the same channel again changes nothing";

    r.rig.post(ug_notesource::PN_CHANNEL, "-1");
    r.rig.run(2);
    EXPECT_EQ(text(r.log), "R112 v0 0/0/0 F112 v0 0/-1/0 F112 v1 0/-1/0 F112 v2 0/-1/0 ");
}

TEST(NoteSource, ChannelRuleAndMonoVoice) {
    NoteRig r;
    // The pin counts channels from 0, so "2" lets status 0x92 through and keeps 0x90 and 0x95 from
    // the voices.
    r.rig.set(ug_notesource::PN_CHANNEL, "2");
    r.play({{10, 0x90, 60, 100}, {11, 0x92, 61, 100}, {12, 0x95, 62, 100}}, 32);
    EXPECT_EQ(text(r.log, "N"), "N11 v0 2/61/100 ") << "only MIDI channel 3 passes";
}

TEST(NoteSource, StolenVoiceForwardsToItsEnvelopes) {
    std::vector<Call> log;
    VoiceRig rig(new RecordingSource(&log), 2);
    // The same note on, off and on again as in the stealing row above: the second note on steals
    // voice 0 at sample 30 with velocity 64, and the envelope has to receive those values.
    rig.midi->add(10, 0x90, 60, 100);
    rig.midi->add(20, 0x80, 60, 0);
    rig.midi->add(30, 0x90, 60, 90);
    auto* env = new EnvelopeStub();
    env->set_master(&rig.master);
    env->setup_from_declaration();
    env->count_audio_pins();
    rig.root->add_unit_generator(env);
    rig.start();
    // The stub of voice 0 registered at its open; the stolen voice 0 passes
    // event 9 on.
    ASSERT_EQ(rig.source->envelopes().size(), 1u);
    rig.run(4);
    ASSERT_EQ(env->got.size(), 1u);
    EXPECT_EQ(env->got[0].time, 30u);
    EXPECT_EQ(env->got[0].channel, 0);
    EXPECT_EQ(env->got[0].note, 60);
    EXPECT_EQ(env->got[0].velocity, 64);
}

TEST(NoteSource, RegistryEntries) {
    struct Case {
        const char* name;
        uint32_t flags;
        int legacy;
        int pins;
    } cases[] = {{"Notesource", 0x8, 28, 2}, {"Midi to CV", 0x120, 9, 10}};
    for (const Case& c : cases) {
        Module_Info* info = GetModuleRegistry().FindModule(c.name);
        ASSERT_NE(info, nullptr) << c.name;
        EXPECT_EQ(info->GetFlags(), c.flags) << c.name;
        EXPECT_EQ(info->GetLegacyId(), c.legacy) << c.name;
        ug_base* u = info->CreateEngineObject();
        auto* ns = dynamic_cast<ug_notesource*>(u);
        ASSERT_NE(ns, nullptr) << c.name;
        EXPECT_TRUE(ns->is_note_source());
        InterfaceObjectArray defs;
        u->declare_pins(defs);
        EXPECT_EQ(static_cast<int>(defs.size()), c.pins) << c.name;
        delete u;
    }
}

TEST(NoteSource, MasterFlagsOrderAndRing) {
    NoteRig r;
    r.play({}, 16);
    ug_notesource* m = r.rig.source;
    EXPECT_TRUE(m->is_master());
    EXPECT_TRUE(m->has_flag(UGF_SORT_EARLY) && m->has_flag(UGF_PER_VOICE) && m->has_flag(UGF_KEEP_WITH_VOICE));
    EXPECT_TRUE(m->uses_cloned_voices());
    ASSERT_EQ(r.rig.voice_count(), 4);
    for (int i = 1; i < 4; ++i) {
        ug_notesource* c = r.rig.voice_source(i);
        EXPECT_FALSE(c->is_master());
        EXPECT_EQ(c->sort_order(), m->sort_order() - 1);
    }
    EXPECT_EQ(r.rig.midi->ring.reader_count(), 1) << "only the master reads MIDI";
    // A long script never fills the ring.
    for (uint32_t t = 0; t < 1000; ++t) r.rig.midi->add(16 + t, 0xB0, 1, static_cast<uint8_t>(t & 0x7F));
    // The 1000 controller messages are one sample apart, from 16 to 1015. This note on shows that
    // a message behind them still gets through to a voice.
    r.rig.midi->add(1100, 0x90, 70, 1);
    r.rig.run_until(1200);
    EXPECT_EQ(r.rig.midi->ring.dropped_count(), 0u);
    EXPECT_EQ(text(r.log, "N"), "N1100 v0 0/70/1 ");
}

}  // namespace

}  // namespace ug_notesource_test
