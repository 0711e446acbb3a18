// "Soundfont Player" in a polyphonic container fed by a MIDI script: pitch,
// the envelope, stolen voices, channel handling and stereo zones.
#include "modules/files/ug_sample_player2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "document/cug.h"
#include "engine/voice.h"
#include "modules/files/soundfont_source.h"
#include "tests/files/sf2_fixtures.h"
#include "tests/midi/voice_rig.h"

namespace sample_player_test {

using namespace sf_test;
using namespace notes_test;

namespace {

using P = ug_sample_player2;

// The fixture leans on member order. player is assigned inside rig's initializer, so it must be
// declared before rig. A test queues its events with midi(), calls rig.start(), then runs the rig
// and reads the traces.
struct PlayerRig {
    explicit PlayerRig(const Sf2Bank& b = test_bank(), int program = 0, int polyphony = 4)
        : rig(player = new ug_sample_player2(), polyphony) {
        doc.bank = load_bank(b.write()).release();
        doc.bank->add_ref();
        player->set_document(&doc);
        // left() and right() read the traces of these two pins, so both are named here, before a
        // test starts the rig.
        rig.traced_pins = {P::PN_LEFT, P::PN_RIGHT};
        rig.set(P::PN_PATCH, std::to_string(program));
    }
    // t is a time in samples. The low four bits of status are the channel counted from 0, so 0x91
    // is a note-on on channel index 1.
    void midi(uint32_t t, int status, int d1, int d2) {
        rig.midi->add(t, static_cast<uint8_t>(status), static_cast<uint8_t>(d1), static_cast<uint8_t>(d2));
    }
    SoundFontBank* bank() { return doc.bank; }
    // The cast is unchecked. It holds because the rig was built around a ug_sample_player2.
    P* voice(int i) { return static_cast<P*>(rig.voice_source(i)); }
    const std::vector<float>& left(int v) { return rig.trace(v, P::PN_LEFT); }
    const std::vector<float>& right(int v) { return rig.trace(v, P::PN_RIGHT); }

    TestSoundfontDoc doc;  // outlives the engine
    P* player;
    VoiceRig rig;
};

// Frequency from the rising zero crossings of x[from, to).
double frequency(const std::vector<float>& x, size_t from, size_t to, double rate) {
    // -1 means no crossing has been seen yet; real crossing times are never negative.
    double first = -1, last = -1;
    int n = 0;
    for (size_t i = from + 1; i < to; ++i) {
        if (x[i - 1] < 0.0f && x[i] >= 0.0f) {
            // The crossing is placed between the two samples by a straight line: -0.25 followed by
            // 0.75 gives i - 1 + 0.25. The divisor cannot be 0, since the first sample is below
            // zero and the second is not.
            const double t = static_cast<double>(i - 1) + x[i - 1] / (x[i - 1] - x[i]);
            if (first < 0) first = t;
            last = t;
            ++n;
        }
    }
    // n crossings span n - 1 periods: 11 crossings over 441 samples at 44100 Hz give 10 * 44100 /
    // 441 = 1000 Hz. Fewer than two crossings give 0.
    return n > 1 ? (n - 1) * rate / (last - first) : 0.0;
}

// The range is cut to the trace's length and an empty range gives 0, so run the rig past `from`
// before using this to check for silence.
double peak(const std::vector<float>& x, size_t from, size_t to) {
    double p = 0;
    for (size_t i = from; i < to && i < x.size(); ++i) p = std::max(p, std::fabs(static_cast<double>(x[i])));
    return p;
}

TEST(SoundfontPlayer, NoteOnItsRootKeyPlaysTheRecordedFrequency) {
    PlayerRig r;
    r.midi(10, 0x90, 69, 100);
    r.rig.start();
    r.rig.run(300);
    EXPECT_EQ(r.voice(0)->root_key(), 69);
    // The window opens at 200, after the attack and decay of a note begun at 10 are over.
    EXPECT_NEAR(frequency(r.left(0), 200, 4800, 44100.0), 1000.0, 0.05);
    EXPECT_NEAR(peak(r.left(0), 200, 4800), 16000.0 / 131072.0, 0.002) << "sustain level 1";
    EXPECT_EQ(r.left(0), r.right(0)) << "a mono zone writes both outputs alike";
    // Sample 9 is the last one before the note-on at 10.
    EXPECT_EQ(r.left(0)[9], 0.0f);
}

TEST(SoundfontPlayer, OctavesFollowTheKeyAndTheCoarseTune) {
    // The recorded pitch is 1000 Hz at key 69. Key 81 is 12 semitones up and doubles it, key 57
    // halves it, and key 60 is 9 down, about 594.6 Hz.
    struct Case {
        int program, note, velocity;
        double hz;
    } cases[] = {{0, 81, 100, 2000.0}, {0, 57, 100, 500.0}, {1, 60, 100, 1000.0 * std::exp2(-9.0 / 12.0)},
                 {1, 69, 100, 2000.0} /* coarse tune +12 */};
    for (const Case& c : cases) {
        PlayerRig r(test_bank(), c.program);
        r.midi(0, 0x90, c.note, c.velocity);
        r.rig.start();
        r.rig.run(300);
        EXPECT_NEAR(frequency(r.left(0), 200, 4800, 44100.0), c.hz, c.hz * 1e-4) << c.program << "/" << c.note;
    }
}

TEST(SoundfontPlayer, DefaultEnvelopeSegmentsLast43Samples) {
    // The argument is in octaves of time with 8000 timecents added, which the function takes off
    // again: 2^(-12000 / 1200) seconds is 1/1024 s, or 43.07 samples at 44100 Hz.
    EXPECT_NEAR(P::segment_samples((-12000 + 8000) / 1200.0, 44100.0), 43.07, 0.01);
    PlayerRig r;
    r.midi(16, 0x90, 69, 100);
    r.midi(400, 0x80, 69, 0);
    r.rig.start();
    r.rig.run(2);
    EXPECT_EQ(r.voice(0)->envelope_state(), P::ENV_ATTACK);
    // The end time is in whole samples, so 43.07 counts as 43 and the attack ends at 59.
    EXPECT_EQ(r.voice(0)->next_envelope_time(), 16 + 43);
    r.rig.run_until(64);
    EXPECT_EQ(r.voice(0)->envelope_state(), P::ENV_DECAY);
    EXPECT_EQ(r.voice(0)->next_envelope_time(), 16 + 43 + 43);
    r.rig.run_until(128);
    EXPECT_EQ(r.voice(0)->envelope_state(), P::ENV_SUSTAIN);
    EXPECT_FLOAT_EQ(r.voice(0)->envelope_level(), 1.0f);
    r.rig.run_until(416);
    EXPECT_EQ(r.voice(0)->envelope_state(), P::ENV_RELEASE);
    EXPECT_EQ(r.voice(0)->next_envelope_time(), 400 + 43);
    r.rig.run_until(512);
    EXPECT_EQ(r.voice(0)->envelope_state(), P::ENV_IDLE);
    // The release ends at 443, so the check starts one sample later.
    EXPECT_EQ(peak(r.left(0), 444, 512), 0.0) << "silent after its release";
    EXPECT_TRUE(r.rig.root->voice(0)->free) << "the voice is free again";
    EXPECT_EQ(r.voice(0)->get_plug(P::PN_LEFT)->get_state(), ST_STOP);
}

// The longest attack a bank can give (32767 timecents, about 5 years)
// ends within reach of the engine's clock: 2^31 - 1 samples on.
TEST(SoundfontPlayer, ALongestAttackEndsWithinTheClocksReach) {
    Sf2Bank b;
    const int s = b.add_sample(Sf2Sample::sine("sine", 441, 10, 69));
    const int i = b.add_instrument("Slow", {{{gen(SF2_SAMPLE_MODES, 1), gen(SF2_VOL_ATTACK, 32767), gen_sample(s)}}});
    b.add_preset("Slow", 0, 0, {{{gen_instrument(i)}}});
    PlayerRig r(b);
    r.midi(16, 0x90, 69, 100);
    r.rig.start();
    r.rig.run(2);
    EXPECT_EQ(r.voice(0)->envelope_state(), P::ENV_ATTACK);
    // 2^(32767 / 1200) seconds is about 1.66e8 s, or some 7.3e12 samples, far beyond 2^31 - 1.
    EXPECT_GT(P::segment_samples((32767 + 8000) / 1200.0, 44100.0), 1e12);
    // The sum is made in 64 bits because 16 + 2147483647 does not fit a 32-bit int.
    EXPECT_EQ(r.voice(0)->next_envelope_time(), 16 + int64_t{2147483647});
}

TEST(SoundfontPlayer, StolenVoiceFadesInAbout217Samples) {
    Sf2Bank b = test_bank();
    // The generator goes in at the front because a SoundFont zone's sample generator must come
    // last. 0 timecents is 2^0 = 1 second.
    b.instruments[0].zones[0].gens.insert(b.instruments[0].zones[0].gens.begin(), gen(SF2_VOL_RELEASE, 0));
    PlayerRig r(b);
    r.midi(0, 0x90, 60, 100);
    r.midi(200, 0x80, 60, 0);  // a release of one second
    r.midi(400, 0x90, 60, 100);
    r.rig.start();
    // 80 blocks of 16 samples reach 1280. The one-second release would still be sounding there, so
    // only the quick fade can end the old voice near 617.
    r.rig.run(80);
    const std::vector<float>& old = r.left(0);
    EXPECT_GT(peak(old, 390, 400), 0.1) << "still releasing";
    size_t last = 0;
    for (size_t t = 400; t < old.size(); ++t)
        if (old[t] != 0.0f) last = t;
    EXPECT_GE(last, 400u + 210u);
    EXPECT_LE(last, 400u + 222u);
    EXPECT_GT(peak(r.left(r.rig.voice_count() - 1), 500, 1000), 0.1) << "the new note plays in another voice";
}

TEST(SoundfontPlayer, SustainAttenuation) {
    struct Case {
        // The level falls in a straight line, 1 - attenuation / 1000, held between 0 and 1: 500
        // gives 0.5, -50 gives 1 and 1440 gives 0.
        int attenuation;
        float level;  // held level; 0: the voice ends after its decay
    } cases[] = {{0, 1.0f}, {-50, 1.0f}, {500, 0.5f}, {1000, 0.0f}, {1440, 0.0f}};
    for (const Case& c : cases) {
        Sf2Bank b = test_bank();
        b.instruments[0].zones[0].gens.insert(b.instruments[0].zones[0].gens.begin(),
                                              gen(SF2_VOL_SUSTAIN, c.attenuation));
        PlayerRig r(b);
        r.midi(0, 0x90, 69, 100);
        r.rig.start();
        r.rig.run(20);
        if (c.level > 0.0f) {
            EXPECT_EQ(r.voice(0)->envelope_state(), P::ENV_SUSTAIN) << c.attenuation;
            EXPECT_FLOAT_EQ(r.voice(0)->envelope_level(), c.level) << c.attenuation;
        } else {
            EXPECT_EQ(r.voice(0)->envelope_state(), P::ENV_IDLE) << c.attenuation;
            // Attack and decay take 43 samples each and end at 86, so from 100 on a voice with no
            // sustain must be silent.
            EXPECT_EQ(peak(r.left(0), 100, 320), 0.0) << c.attenuation;
        }
    }
}

TEST(SoundfontPlayer, DisabledChannelsIgnoreEverything) {
    PlayerRig r;
    // Bank and program get known values while the channel is still enabled, so the checks at the
    // end can tell whether the queued changes got through.
    r.bank()->sf2_set_bank(1, 0);
    r.bank()->sf2_set_program(1, 0);
    r.bank()->set_enabled(1, false);
    r.midi(0, 0xC1, 3, 0);
    r.midi(0, 0xB1, 0, 1);
    r.midi(5, 0x91, 69, 100);
    r.rig.start();
    r.rig.run(20);
    for (int v = 0; v < r.rig.voice_count(); ++v) EXPECT_EQ(peak(r.left(v), 0, 320), 0.0) << v;
    EXPECT_EQ(r.bank()->channel(1).program, 0);
    EXPECT_EQ(r.bank()->channel(1).bank, 0);
}

TEST(SoundfontPlayer, BankSelectZeroOnChannelTenSelectsBank128) {
    PlayerRig r;
    r.midi(10, 0xB9, 0, 5);
    r.midi(20, 0xB9, 0, 0);
    r.midi(30, 0xC9, 0, 0);
    r.midi(40, 0x99, 60, 100);
    r.rig.start();
    EXPECT_EQ(r.bank()->channel(9).bank, 128) << "set when the bank is taken";
    r.rig.run(1);
    // Each block is 16 samples. The first takes in the bank select at 10, the second the one at
    // 20, so both values can be seen in turn.
    EXPECT_EQ(r.bank()->channel(9).bank, 5);
    r.rig.run(1);
    EXPECT_EQ(r.bank()->channel(9).bank, 128);
    r.rig.run(30);
    EXPECT_GT(peak(r.left(0), 200, 480), 0.1) << "the drum preset of bank 128 plays";
    EXPECT_FALSE(r.rig.app.gui_updates.empty()) << "the document shows the engine's choices";
}

TEST(SoundfontPlayer, StereoZonesWriteEachSide) {
    PlayerRig r(test_bank(), 2);
    r.midi(0, 0x90, 69, 100);
    r.rig.start();
    r.rig.run(300);
    // The two samples sound two octaves apart, so swapped or mixed sides would fail.
    EXPECT_NEAR(frequency(r.right(0), 200, 4800, 44100.0), 2000.0, 0.1) << "right: the right sample";
    EXPECT_NEAR(frequency(r.left(0), 200, 4800, 44100.0), 500.0, 0.05) << "left: the left sample";
}

TEST(SoundfontPlayer, PitchBendChangesTheStepAtOnce) {
    PlayerRig r;
    r.midi(0, 0x90, 69, 100);
    r.midi(1000, 0xE0, 0x7F, 0x7F);
    r.rig.start();
    // 62 blocks end at sample 992, just before the bend at 1000; the next block contains it.
    r.rig.run(62);
    const uint32_t before = r.voice(0)->step();
    r.rig.run(1);
    const double ratio = static_cast<double>(r.voice(0)->step()) / before;
    // Data bytes 0x7F, 0x7F make 16383, which is 8191 above the centre 8192, so the bend falls
    // just short of two semitones. The tolerance is fine enough to tell the two apart.
    EXPECT_NEAR(ratio, std::exp2(2.0 / 12.0 * 8191.0 / 8192.0), 1e-6) << "two semitones up";
}

TEST(SoundfontPlayer, RomSamplesAndNoZonePlaySilence) {
    PlayerRig r;
    r.rig.set(P::PN_BANK, "1");  // "Rom"
    r.midi(0, 0x90, 60, 100);
    r.rig.start();
    r.rig.run(10);
    EXPECT_EQ(r.voice(0)->rom_flag(), 1);
    EXPECT_EQ(peak(r.left(0), 0, 160), 0.0);
    PlayerRig none;
    // This program has no zone to play, so the note must leave the output at zero.
    none.rig.set(P::PN_PATCH, "99");
    none.midi(0, 0x90, 60, 100);
    none.rig.start();
    none.rig.run(10);
    EXPECT_EQ(peak(none.left(0), 0, 160), 0.0);
}

TEST(SoundfontPlayer, StepAboveTheLimitIsClamped) {
    Sf2Bank b = test_bank();
    // Unlimited, key 127 would need 4000000000 / 44100 * 2^(58 / 12), about 2.6 million source
    // samples for each output sample.
    b.samples[S_SINE].rate = 4000000000u;
    PlayerRig r(b);
    r.midi(0, 0x90, 127, 100);
    r.rig.start();
    r.rig.run(10);
    EXPECT_EQ(r.voice(0)->step(), ug_soundfont_user::kMaxStep);
}

}  // namespace

}  // namespace sample_player_test
