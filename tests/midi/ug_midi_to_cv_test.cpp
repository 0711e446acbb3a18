// "Midi to CV": pitch, the delayed gate, velocity, aftertouch, glide, the
// bend ramp and mono mode, traced sample by sample on every voice.
#include "modules/midi/ug_midi_to_cv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/voice.h"
#include "tests/midi/voice_rig.h"

namespace ug_midi_to_cv_test {

using namespace notes_test;

namespace {

using M = ug_midi_to_cv;

// A test queues its notes with absolute sample times, starts the rig, runs it, and then reads the
// recorded outputs of any voice. Samples count from the start, so the time of an event is also its
// index in a trace.
struct CvRig {
    // cv is assigned inside the initialiser of rig, so it has to stay declared ahead of rig.
    explicit CvRig(int polyphony = 4) : rig(cv = new ug_midi_to_cv(), polyphony) {
        // Only the pins listed here are recorded; a test that reads another output has to add it.
        rig.traced_pins = {M::PN_GATE, M::PN_PITCH, M::PN_VELOCITY, M::PN_AFTERTOUCH};
    }
    void note_on(uint32_t t, int note, int velocity = 100, int ch = 0) {
        rig.midi->add(t, static_cast<uint8_t>(0x90 | ch), static_cast<uint8_t>(note), static_cast<uint8_t>(velocity));
    }
    void note_off(uint32_t t, int note, int ch = 0) {
        rig.midi->add(t, static_cast<uint8_t>(0x80 | ch), static_cast<uint8_t>(note), 0);
    }
    float at(int voice, int pin, uint32_t t) { return rig.trace(voice, pin).at(t); }
    ug_midi_to_cv* cv;
    VoiceRig rig;
};

// An octave is 0.1, so a semitone is 1/120, and note 69 sits at 0.5. The glide time doubles with
// each 0.1 of portamento, which is one volt: the exponent runs from -26/3 at 0 to 4/3 at 1, from
// about 108 samples to 2.52 seconds.
TEST(MidiToCv, PitchLaw) {
    EXPECT_FLOAT_EQ(M::note_pitch(69), 0.5f);
    EXPECT_FLOAT_EQ(M::note_pitch(81), 0.6f);
    EXPECT_FLOAT_EQ(M::note_pitch(57), 0.4f);
    EXPECT_NEAR(M::glide_samples(0.0f, 44100.0f), std::exp2(-26.0 / 3.0) * 44100.0, 1e-6) << "2.46 ms at 0 V";
    EXPECT_NEAR(M::glide_samples(1.0f, 44100.0f) / 44100.0, 2.5198, 0.001) << "about 2.5 s at 10 V";
}

TEST(MidiToCv, PitchGateAndVelocityOfTwoVoices) {
    CvRig r;
    r.note_on(10, 69, 100);
    r.note_on(40, 81, 127);
    r.note_off(70, 69);
    r.rig.start();
    r.rig.run(8);
    const int v1 = 3;  // the first free voice found from the last
    ASSERT_EQ(r.rig.voice_source(v1)->note(), 81);
    // Voice 0: note 69.
    EXPECT_EQ(r.at(0, M::PN_PITCH, 9), 0.0f);
    // Pitch changes at the sample of the note itself, ahead of the gate, so it is already in place
    // when the gate rises three samples later.
    for (uint32_t t = 10; t < 128; ++t) ASSERT_FLOAT_EQ(r.at(0, M::PN_PITCH, t), 0.5f) << t;
    for (uint32_t t = 0; t < 13; ++t) ASSERT_EQ(r.at(0, M::PN_GATE, t), 0.0f) << "low for 3 samples: " << t;
    for (uint32_t t = 13; t < 70; ++t) ASSERT_EQ(r.at(0, M::PN_GATE, t), 1.0f) << t;
    for (uint32_t t = 70; t < 128; ++t) ASSERT_EQ(r.at(0, M::PN_GATE, t), 0.0f) << "released at its sample " << t;
    EXPECT_EQ(r.at(0, M::PN_VELOCITY, 9), 0.0f);
    // Velocity is divided by 127, so 100 gives about 0.787 and the 127 of the second note gives
    // exactly 1.
    EXPECT_FLOAT_EQ(r.at(0, M::PN_VELOCITY, 10), 100.0f / 127.0f);
    EXPECT_FLOAT_EQ(r.at(0, M::PN_VELOCITY, 100), 100.0f / 127.0f) << "velocity outlives the note";
    // The other voice: note 81.
    EXPECT_EQ(r.at(v1, M::PN_PITCH, 39), 0.0f);
    EXPECT_FLOAT_EQ(r.at(v1, M::PN_PITCH, 40), 0.6f);
    EXPECT_EQ(r.at(v1, M::PN_GATE, 42), 0.0f);
    EXPECT_EQ(r.at(v1, M::PN_GATE, 43), 1.0f);
    EXPECT_FLOAT_EQ(r.at(v1, M::PN_VELOCITY, 40), 1.0f);
    EXPECT_EQ(r.at(1, M::PN_GATE, 50), 0.0f) << "an unused voice stays silent";
}

// The gate rises three samples after a note on and falls at once on a note off. A note at 4 would
// raise it at 7: an off at 6 comes first and cancels the rise, while an off at 8 leaves a single
// high sample. In the last case the gate is high from 4 to 7, low from 8 to 10 and high again from
// 11.
TEST(MidiToCv, GateEdgesAroundShortNotesAndRetriggers) {
    struct Case {
        const char* name;
        std::vector<std::pair<uint32_t, int>> events;  // time, +note on / -note off
        std::string want;                              // gate from sample 0, one character a sample
    } cases[] = {
        {"note off within 3 samples leaves the gate low", {{4, 60}, {6, -60}}, "0000000000000000"},
        {"note off one sample after the gate rose", {{4, 60}, {8, -60}}, "0000000100000000"},
        {"a stolen voice drops its gate for 3 samples", {{1, 60}, {8, 62}}, "0000111100011111"},
    };
    for (const Case& c : cases) {
        // With a single voice the second note has no free voice and must take the one that sounds.
        CvRig r(1);
        for (auto [t, n] : c.events) n > 0 ? r.note_on(t, n) : r.note_off(t, -n);
        r.rig.start();
        r.rig.run(1);
        std::string got;
        for (uint32_t t = 0; t < 16; ++t) got += r.at(0, M::PN_GATE, t) > 0.5f ? '1' : '0';
        EXPECT_EQ(got, c.want) << c.name;
    }
}

TEST(MidiToCv, AftertouchRampsOverFourSamples) {
    CvRig r;
    r.note_on(2, 60);
    // Full pressure of 127 is a step of 1, taken as four steps of 0.25. The first falls on the
    // message's own sample, so the target is reached at 23, not at 24.
    r.rig.midi->add(20, 0xD0, 127, 0);
    r.rig.start();
    r.rig.run(3);
    EXPECT_EQ(r.at(0, M::PN_AFTERTOUCH, 19), 0.0f);
    EXPECT_FLOAT_EQ(r.at(0, M::PN_AFTERTOUCH, 20), 0.25f);
    EXPECT_FLOAT_EQ(r.at(0, M::PN_AFTERTOUCH, 22), 0.75f);
    EXPECT_FLOAT_EQ(r.at(0, M::PN_AFTERTOUCH, 23), 1.0f);
    EXPECT_FLOAT_EQ(r.at(0, M::PN_AFTERTOUCH, 40), 1.0f);
}

// The sample index from which a trace holds `value` to its end.
int settles_at(const std::vector<float>& x, float value) {
    // The search runs back from the end and compares floats exactly, so a ramp has to land on its
    // target and not just near it. A trace whose last sample differs gives its length; one that
    // holds the value throughout gives 0.
    int i = static_cast<int>(x.size());
    while (i > 0 && x[static_cast<size_t>(i - 1)] == value) --i;
    return i;
}

TEST(MidiToCv, GlideFromWhereTheLastGlideStood) {
    CvRig r;
    r.rig.set(M::PN_PORTAMENTO, "2");  // volts
    // 2 volts is 0.2 on the pin's scale: 2^(2 - 26/3) seconds is about 9.84 ms, or 434 samples at
    // 44100.
    const double n = M::glide_samples(0.2f, 44100.0f);
    ASSERT_NEAR(n, 434.0, 1.0);
    r.note_on(10, 60);
    r.note_on(100, 72);  // legato: glides from 60
    r.note_on(300, 64);  // from where the glide to 72 stands
    r.note_off(900, 60);
    r.note_off(900, 72);
    // The last key goes up at 901, so nothing is held when note 67 arrives at 1000.
    r.note_off(901, 64);
    r.note_on(1000, 67);  // every key released: no glide
    r.rig.start();
    r.rig.run(80);
    const float p60 = M::note_pitch(60), p72 = M::note_pitch(72), p64 = M::note_pitch(64);
    EXPECT_FLOAT_EQ(r.at(0, M::PN_PITCH, 10), p60) << "the first note does not glide";
    // After voice 0, free voices are taken from the last one down: 72 gets voice 3, 64 gets voice
    // 2 and 67 gets voice 1.
    const int v72 = 3, v64 = 2;
    ASSERT_EQ(r.rig.voice_source(v72)->note(), 72);
    ASSERT_EQ(r.rig.voice_source(v64)->note(), 64);
    const float inc = static_cast<float>((p72 - p60) / n);
    // The first increment is added at the note's own sample, so sample 100 is already one step
    // above note 60.
    EXPECT_NEAR(r.at(v72, M::PN_PITCH, 100), p60 + inc, 1e-6);
    EXPECT_NEAR(r.at(v72, M::PN_PITCH, 100 + 216), (p60 + p72) / 2, 1e-5) << "217 increments";
    // Stopped 434 samples after its start.
    const std::vector<float>& g = r.rig.trace(v72, M::PN_PITCH);
    EXPECT_NEAR(settles_at(std::vector<float>(g.begin(), g.begin() + 900), p72), 100 + 434, 1);
    // The third note starts where the glide to 72 stood at 300.
    const float stood = p60 + inc * 200.0f;
    EXPECT_NEAR(r.at(v64, M::PN_PITCH, 300), stood, 2e-4);
    EXPECT_LT(r.at(v64, M::PN_PITCH, 300), p72);
    EXPECT_LT(std::fabs(r.at(v64, M::PN_PITCH, 600) - p64), std::fabs(stood - p64));
    // This glide covers a much shorter distance than the one to 72, yet it also takes 434 samples
    // and is over by 734.
    EXPECT_FLOAT_EQ(r.at(v64, M::PN_PITCH, 800), p64) << "every glide takes the same time";
    // After all keys were released the next note steps.
    const int v67 = 1;
    ASSERT_EQ(r.rig.voice_source(v67)->note(), 67);
    EXPECT_FLOAT_EQ(r.at(v67, M::PN_PITCH, 1000), M::note_pitch(67));
}

// Glide stops only when the last-pressed key is released, even while an
// earlier key is still down.
TEST(MidiToCv, GlideForgetsOnlyTheLastPressedKey) {
    CvRig r;
    r.rig.set(M::PN_PORTAMENTO, "2");
    r.note_on(10, 60);
    r.note_on(100, 72);  // glides (60 is down)
    r.note_off(600, 72);  // the last-pressed key: forgotten, 60 still down
    r.note_on(700, 64);  // steps
    r.note_on(800, 67);  // glides from 64
    r.note_off(900, 60);  // an earlier key: 67 stays the held note
    r.note_on(1000, 69);  // glides
    r.rig.start();
    // Five notes share four voices, so a voice may be taken over later. The lookup goes by the
    // note a voice plays now, which is why the checks below run the rig only just past each note
    // before asking.
    auto voice_of = [&](int note) {
        for (int v = 0; v < r.rig.voice_count(); ++v)
            if (r.rig.voice_source(v)->note() == note) return v;
        return -1;
    };
    // The tolerance of 3e-4 leaves room for one increment, which is 0.1 / 434, or about 2.3e-4,
    // for the octave glide. Note 64 must start at its own pitch, because releasing 72 left nothing
    // to glide from.
    struct Check {
        uint32_t time;
        int note;
        float from;  // the pitch of its first sample, within one increment
    } checks[] = {{100, 72, M::note_pitch(60)}, {700, 64, M::note_pitch(64)}, {800, 67, M::note_pitch(64)}};
    for (const Check& c : checks) {
        r.rig.run_until(c.time + 16);
        const int v = voice_of(c.note);
        ASSERT_GE(v, 0) << c.note;
        EXPECT_NEAR(r.at(v, M::PN_PITCH, c.time), c.from, 3e-4) << c.note;
    }
    r.rig.run_until(1016);
    const int v69 = voice_of(69);
    ASSERT_GE(v69, 0);
    // A glide from 67 begins near the pitch of 67, below 68, whereas a step would begin at 69.
    // This shows that releasing 60 did not clear the held note.
    EXPECT_LT(r.at(v69, M::PN_PITCH, 1000), M::note_pitch(68)) << "67 was still the held note";
    EXPECT_EQ(r.cv->last_held_note(), 69);
}

// Zero is not the shortest glide but no glide at all. The smallest setting above it already gives
// 108 samples, and 1 volt doubles that to 217.
TEST(MidiToCv, GlideLengthsAndZeroPortamento) {
    struct Case {
        const char* volts;
        int length;  // samples of the glide; 0: the pitch steps
    } cases[] = {{"0", 0}, {"0.0001", 108}, {"1", 217}};
    for (const Case& c : cases) {
        CvRig r;
        r.rig.set(M::PN_PORTAMENTO, c.volts);
        r.note_on(10, 60);
        r.note_on(100, 72);
        r.rig.start();
        r.rig.run(40);
        const int v = 3;
        const std::vector<float>& g = r.rig.trace(v, M::PN_PITCH);
        if (c.length == 0) {
            EXPECT_FLOAT_EQ(g[100], M::note_pitch(72)) << c.volts;
            EXPECT_EQ(r.cv->glide_increment(), 0.0f);
        } else {
            EXPECT_LT(g[100], M::note_pitch(72)) << c.volts;
            EXPECT_NEAR(settles_at(g, M::note_pitch(72)), 100 + c.length, 1) << c.volts;
        }
    }
}

TEST(MidiToCv, BendRampsInASixtiethOfASecond) {
    CvRig r;
    r.note_on(10, 60);
    // The low seven bits come first: 127 and 127 make 16383, which is 8191 above the centre of
    // 8192.
    r.rig.midi->add(100, 0xE0, 127, 127);  // full up
    r.rig.midi->add(2000, 0xE0, 127, 127);  // the same again: nothing moves
    r.note_on(2100, 67);                    // starts at the bent pitch
    r.rig.start();
    r.rig.run(160);
    const float p60 = M::note_pitch(60);
    // Full up is 8191/8192 of the 12 semitones at 1/120 each, so it stays just short of 0.1.
    const float full = 8191.0f / 8192.0f * 12.0f * 0.008333333f;
    const std::vector<float>& g = r.rig.trace(0, M::PN_PITCH);
    EXPECT_FLOAT_EQ(g[99], p60);
    EXPECT_GT(g[100], p60);
    EXPECT_NEAR(g[100 + 367], p60 + full / 2, 1e-4);
    const int ramp = static_cast<int>(44100.0f * 0.016666668f);  // 735
    // The trace is cut at 2000, before the repeated message, so this measures the first ramp
    // alone: 44100 / 60 = 735 samples.
    EXPECT_NEAR(settles_at(std::vector<float>(g.begin(), g.begin() + 2000), p60 + full), 100 + ramp, 1);
    EXPECT_NEAR(g[1000] - p60, 0.1f, 1e-4) << "1 V up at Bend Range 12";
    EXPECT_EQ(r.rig.voice_source(0)->get_plug(M::PN_PITCH)->state, ST_STOP) << "the ramp has ended";
    const int v = 3;
    ASSERT_EQ(r.rig.voice_source(v)->note(), 67);
    // The new note starts with the bend already in its pitch; if it ramped up from the plain
    // pitch, this first sample would be too low.
    EXPECT_FLOAT_EQ(r.at(v, M::PN_PITCH, 2100), M::note_pitch(67) + full);
}

// Two ramps add up on one output. The bend begins at 150 and is over after 735 samples, at about
// 885, while the glide goes on to about 3570.
TEST(MidiToCv, BendEndingDuringAGlideLeavesTheGlideRunning) {
    CvRig r;
    r.rig.set(M::PN_PORTAMENTO, "5");  // a glide of about 3470 samples
    r.note_on(10, 60);
    r.note_on(100, 72);
    // 96 x 128 is 12288, which is 4096 above the centre and so half of the way up.
    r.rig.midi->add(150, 0xE0, 0, 96);  // half up: its ramp ends long before the glide
    r.rig.start();
    r.rig.run(300);
    const int v = 3;
    ASSERT_EQ(r.rig.voice_source(v)->note(), 72);
    const std::vector<float>& g = r.rig.trace(v, M::PN_PITCH);
    const float half = 0.5f * 12.0f * 0.008333333f;
    const float inc = static_cast<float>((M::note_pitch(72) - M::note_pitch(60)) / M::glide_samples(0.5f, 44100.0f));
    EXPECT_NEAR(g[880] - g[879], inc + half / 735.0f, 1e-6) << "both ramps";
    // Once the bend has ended, each step is the glide's increment alone. If the end of the bend
    // set the pitch to its final value, the trace would jump here.
    for (size_t t = 886; t < 910; ++t) EXPECT_NEAR(g[t + 1] - g[t], inc, 1e-6) << "no jump at " << t;
    EXPECT_LT(g[900], M::note_pitch(72));
    const int end = 100 + static_cast<int>(M::glide_samples(0.5f, 44100.0f) + 0.5);
    // The place where the glide stops must include the bend, or the pitch would settle half an
    // octave too low.
    EXPECT_NEAR(settles_at(g, M::note_pitch(72) + half), end, 2);
}

TEST(MidiToCv, BendRangePinScalesTheBend) {
    CvRig r;
    r.rig.set(M::PN_BEND_RANGE, "2");
    r.note_on(10, 60);
    // Both bytes 0 make -8192, a full -1, so a range of 2 lowers note 60 by exactly two semitones
    // to 58. Sample 900 is well after the ramp's end at about 755.
    r.rig.midi->add(20, 0xE0, 0, 0);  // full down
    r.rig.start();
    r.rig.run(60);
    EXPECT_NEAR(r.at(0, M::PN_PITCH, 900), M::note_pitch(58), 1e-6);
}

// A second note while the first is held takes over the same voice. The retrigger setting decides
// only whether the gate drops for three samples, so both settings run through the same notes.
TEST(MidiToCv, MonoModeLegatoWithAndWithoutRetrigger) {
    for (const char* retrigger : {"0", "1"}) {
        CvRig r;
        r.rig.set(M::PN_MONO_MODE, "1");
        r.rig.set(M::PN_RETRIGGER, retrigger);
        r.note_on(10, 60, 127);
        r.note_on(200, 64, 0x40);  // legato
        r.note_off(300, 60);       // the earlier key: nothing
        r.note_off(400, 64);       // the later key ends the note
        r.rig.start();
        r.rig.run(40);
        const bool retrig = retrigger[0] == '1';
        EXPECT_EQ(r.rig.voice_source(0)->note(), 64) << "every note plays on voice 0";
        for (int v = 1; v < r.rig.voice_count(); ++v) EXPECT_EQ(r.at(v, M::PN_GATE, 250), 0.0f);
        for (uint32_t t = 13; t < 400; ++t) {
            // With retrigger on, the gate is low at samples 200, 201 and 202. The note off at 300
            // must leave it high, since key 60 is no longer the one that plays.
            const bool gap = retrig && t >= 200 && t < 203;
            ASSERT_EQ(r.at(0, M::PN_GATE, t), gap ? 0.0f : 1.0f) << "retrigger " << retrigger << " at " << t;
        }
        EXPECT_EQ(r.at(0, M::PN_GATE, 400), 0.0f);
        EXPECT_FLOAT_EQ(r.at(0, M::PN_PITCH, 200), M::note_pitch(64));
        // Velocity: 1.0 ramps down to 64/127 over (|64/127 - 1| + 1) x 60 samples.
        EXPECT_FLOAT_EQ(r.at(0, M::PN_VELOCITY, 199), 1.0f) << "the first note's ramp from 0 has ended";
        const float v2 = 64.0f / 127.0f;
        // 64/127 is about 0.504, so the change is 0.496 and the ramp lasts 1.496 x 60, cut to 89
        // samples. The first ramp, from 0 to 1, takes 120 samples from 10 and is over well before
        // 199.
        const int ramp = static_cast<int>((std::fabs(v2 - 1.0f) + 1.0f) * 60.0f);
        EXPECT_LT(r.at(0, M::PN_VELOCITY, 200), 1.0f);
        EXPECT_GT(r.at(0, M::PN_VELOCITY, 200 + ramp / 2), v2);
        EXPECT_FLOAT_EQ(r.at(0, M::PN_VELOCITY, 200 + ramp), v2);
    }
}

// The same note comes again while voice 0 still belongs to its released first playing. The new
// note goes to voice 1, and the envelope of voice 0 is told to fade at that moment.
TEST(MidiToCv, StolenVoiceFadesItsEnvelopes) {
    CvRig r(2);
    EnvelopeStub* env = r.rig.add_envelope(M::PN_GATE);
    r.note_on(10, 60);
    r.note_off(20, 60);
    r.note_on(40, 60, 90);
    r.rig.start();
    r.rig.run(4);
    ASSERT_EQ(r.rig.voice_source(0)->envelopes().size(), 1u);
    ASSERT_EQ(r.rig.voice_source(1)->envelopes().size(), 1u) << "each voice's clone registered";
    // An envelope shared between voices would fade the new note along with the old one.
    EXPECT_NE(r.rig.voice_source(0)->envelopes()[0], r.rig.voice_source(1)->envelopes()[0]);
    auto* stolen = static_cast<EnvelopeStub*>(r.rig.voice_source(0)->envelopes()[0]);
    EXPECT_EQ(stolen, env);
    ASSERT_EQ(stolen->got.size(), 1u);
    EXPECT_EQ(stolen->got[0].time, 40u);
    EXPECT_EQ(stolen->got[0].note, 60);
    // The message carries 64, not the 90 of the new note, so it does not pass on that note's
    // velocity.
    EXPECT_EQ(stolen->got[0].velocity, 64);
    EXPECT_TRUE(static_cast<EnvelopeStub*>(r.rig.voice_source(1)->envelopes()[0])->got.empty());
}

// A voice that is released and silent stops running until a note needs it. The note source has to
// stay awake through this, as it is what receives the next note.
TEST(MidiToCv, SilentReleasedVoiceIsSuspendedAndResumedByItsNextNote) {
    CvRig r(1);
    r.rig.add_sink(M::PN_GATE);
    r.note_on(10, 60);
    r.note_off(100, 60);
    r.note_on(600, 64);
    r.rig.start();
    Voice* v = r.rig.root->voice(0);
    ASSERT_NE(v->monitor, nullptr);
    r.rig.run(2);
    EXPECT_FALSE(v->suspended) << "held";
    // The rig stops just short of the note at 600, so the voice is seen suspended before anything
    // could wake it.
    r.rig.run_until(592);
    EXPECT_TRUE(v->suspended) << "released and silent";
    EXPECT_FALSE(r.cv->has_flag(UGF_SUSPENDED)) << "the note source stays with its voice";
    r.rig.run_until(640);
    EXPECT_FALSE(v->suspended);
    EXPECT_EQ(r.at(0, M::PN_GATE, 602), 0.0f);
    // Waking costs no time: the gate rises three samples after the note, as it does on a voice
    // that was running.
    EXPECT_EQ(r.at(0, M::PN_GATE, 603), 1.0f);
    EXPECT_FLOAT_EQ(r.at(0, M::PN_PITCH, 600), M::note_pitch(64));
}

// This covers both kinds of idle voice: voice 0 after its note has ended, and the others, which
// had no note at all.
TEST(MidiToCv, IdleVoicesSleep) {
    CvRig r;
    r.note_on(10, 60);
    r.note_off(50, 60);
    r.rig.start();
    r.rig.run(20);
    for (int v = 0; v < r.rig.voice_count(); ++v)
        EXPECT_TRUE(r.rig.voice_source(v)->is_sleeping()) << "voice " << v;
}

}  // namespace

}  // namespace ug_midi_to_cv_test
