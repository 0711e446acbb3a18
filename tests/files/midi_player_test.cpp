// "MIDI Player": the words of a Standard MIDI File at their samples (tempo
// from the file or the pin, MIDI clock, start and stop, loops), and the
// files it refuses or plays in part.
#include "modules/files/ug_midi_player.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/dsp/dsp_support.h"
#include "tests/files/media_rig.h"
#include "tests/support/smf_builder.h"

namespace midi_player_test {

using namespace media_test;
using dsp_test::apply_defaults;
using dsp_test::set_input;

namespace {

using P = ug_midi_player;

// Builds a player wired to a capture and opens the engine, so a test only has to run it and look
// at the captured words. File and pins must be in place before open. Tempo is in volts, ten bpm
// each: "12" is 120 bpm.
struct PlayerRig {
    PlayerRig(const Bytes& file, float rate = 44100.0f, const std::string& tempo_volts = "12", bool ignore_tempo = false,
              bool loop = false)
        : r(rate) {
        r.app.media.memory["song.mid"] = file;
        player = r.add(new ug_midi_player(), 2);
        capture = r.add(new MidiCapture(), 1);
        ug_base::connect_plugs(player->get_plug(P::PN_MIDI_OUT), capture->in());
        set_input(player, P::PN_FILE_NAME, "song.mid");
        set_input(player, P::PN_TEMPO, tempo_volts);
        set_input(player, P::PN_IGNORE_TEMPO, ignore_tempo ? "1" : "0");
        set_input(player, P::PN_LOOP, loop ? "1" : "0");
        apply_defaults(player);
        r.open();
    }
    MediaRig r;
    ug_midi_player* player;
    MidiCapture* capture;
};

// Status goes in the low byte, then note, then velocity: note_on(0, 60, 100) is 0x643C90. The
// channel must stay within 0 to 15, or it would spill into the status bits.
uint32_t note_on(int ch, int note, int vel) { return 0x90u | ch | note << 8 | vel << 16; }

// Two tracks at division 96: a tempo of 500000, running status, a sysex
// (after which a data byte carries status 0), an unknown chunk before the
// second track, a program change.
Bytes two_track_song() {
    SmfTrack a;
    // Times are deltas from the previous event: 0 + 48 + 0 + 0 places the sysex and the data after
    // it at tick 48, and the next two events land at 96 and 192.
    a.tempo(0, 500000).on(0, 0, 60, 100).data(48, {62, 90}).sysex(0, {1, 2, 3, 0xF7}).data(0, {61, 50});
    a.on(48, 0, 64, 80).off(96, 0, 60).end(0);
    SmfTrack b;
    // These land at ticks 24, 24 and 48. The last is a running-status note on with velocity 0,
    // which the player is expected to pass on unchanged, not as a note off.
    b.msg(24, 0xC1, {5}).on(0, 1, 40, 70).data(24, {40, 0}).end(0);
    return smf_file(1, 96, {smf_track(a), smf_chunk("XUNK", {9, 9, 9}), smf_track(b)});
}

// The words of the song at `samples_per_tick`: a clock every 4 ticks ahead
// of the events of its tick, start after tick 0, stop at the end.
std::vector<TimedWord> expected_song(double samples_per_tick, bool loop_once = false) {
    // Both tracks merged by absolute tick; at tick 48 the first track's words come before the
    // second's.
    std::vector<std::pair<int, std::vector<uint32_t>>> events = {
        {0, {note_on(0, 60, 100)}},
        {24, {0xC1u | 5 << 8, note_on(1, 40, 70)}},
        {48, {note_on(0, 62, 90), 0x00u | 61 << 8 | 50 << 16, note_on(1, 40, 0)}},
        {96, {note_on(0, 64, 80)}},
        {192, {0x80u | 60 << 8}},
    };
    std::vector<TimedWord> out;
    // Rounded down: at 229.6875 samples a tick, tick 4 is 918.75 and falls on sample 918.
    auto at = [&](int tick) { return static_cast<uint32_t>(std::floor(tick * samples_per_tick)); };
    // Events are only emitted on a step of this loop, so their ticks must be multiples of 4; one
    // at tick 50 would drop out of the expected list without notice.
    for (int tick = 0; tick <= 192; tick += 4) {
        out.push_back({at(tick), 0xF8});
        for (const auto& e : events)
            if (e.first == tick)
                for (uint32_t w : e.second) out.push_back({at(tick), w});
        if (tick == 0) out.push_back({0, 0xFA});
    }
    if (loop_once) {
        // The first events of the next pass follow at the same sample.
        out.push_back({at(192), 0xF8});
        // Neither a stop before the restart nor a second start word is expected.
        out.push_back({at(192), note_on(0, 60, 100)});
    } else {
        out.push_back({at(192), 0xFC});
    }
    return out;
}

TEST(MidiPlayer, TwoTrackFileAtTheFilesTempo) {
    struct Case {
        float rate;
        bool ignore;
        double samples_per_tick;  // rate / (bpm x 96 / 60)
    } cases[] = {
        {44100.0f, false, 229.6875},  // the file's 120 bpm
        {48000.0f, false, 250.0},
        {44100.0f, true, 275.625},    // the pin's 10 V = 100 bpm
        {48000.0f, true, 300.0},
    };
    for (const Case& c : cases) {
        PlayerRig p(two_track_song(), c.rate, "10", c.ignore);
        // 200 ticks run past the last event at 192, so the stop word is captured too.
        p.r.run(static_cast<int>(200 * c.samples_per_tick));
        EXPECT_EQ(to_text(p.capture->words), to_text(expected_song(c.samples_per_tick))) << c.rate << " " << c.ignore;
        EXPECT_FALSE(p.player->playing()) << "the song ended";
        ASSERT_EQ(p.r.app.messages.size(), 1u);
        EXPECT_EQ(p.r.app.messages[0], "ug_midi_player : We've hit (and skipped over) an UNKNOWN CHUNK\n");
        EXPECT_FALSE(p.r.rig.master.queue_refused()) << "the end leaves the panel's messages flowing";
    }
}

TEST(MidiPlayer, LoopFollowsTheLastEventsInTheSameStep) {
    PlayerRig p(two_track_song(), 48000.0f, "12", false, true);
    // Ten samples beyond the end of the pass at 48000 take in the restart but not its next clock,
    // due 1000 samples later.
    p.r.run(192 * 250 + 10);
    EXPECT_EQ(to_text(p.capture->words), to_text(expected_song(250.0, true)));
    EXPECT_TRUE(p.player->playing());
    p.r.run(3 * 192 * 250);
    int starts = 0;
    for (const TimedWord& w : p.capture->words) starts += w.word == note_on(0, 60, 100) ? 1 : 0;
    // 48010 + 144000 samples reach 192010, so passes begin at 0, 48000, 96000, 144000 and 192000.
    EXPECT_EQ(starts, 5) << "a pass every 192 ticks";
}

TEST(MidiPlayer, ClockEveryDivisionOver24Ticks) {
    struct Case {
        uint16_t division;
        // Division 12 would give half a tick per clock; 1 is expected instead, so that file gets
        // 13 clocks in its quarter where the others get 25.
        int ticks_per_clock;
    } cases[] = {{96, 4}, {480, 20}, {12, 1}, {24, 1}};
    for (const Case& c : cases) {
        SmfTrack t;
        t.on(static_cast<uint32_t>(c.division), 0, 60, 1).end(0);  // one quarter
        PlayerRig p(smf_file(0, c.division, {smf_track(t)}), 48000.0f);
        EXPECT_EQ(p.player->sequence().ticks_per_clock(), c.ticks_per_clock) << c.division;
        p.r.run(24000 + 100);  // a quarter at 120 bpm
        int clocks = 0;
        for (const TimedWord& w : p.capture->words) clocks += w.word == 0xF8 ? 1 : 0;
        // Tick 0 and the last tick both have a clock, hence one more than the quotient: 96 / 4 + 1
        // is 25.
        EXPECT_EQ(clocks, c.division / c.ticks_per_clock + 1) << c.division;
        EXPECT_EQ(p.capture->words.back().word, 0xFCu);
        EXPECT_EQ(p.capture->words.back().time, 24000u) << c.division;
    }
}

TEST(MidiPlayer, TempoPinLimitsAndTempoMetaOfZero) {
    // Ten bpm a volt, held within 10 to 300: 0.5 V would be 5 and is raised to 10, 40 V would be
    // 400 and is cut to 300.
    struct Case {
        std::string volts;
        double bpm;
    } cases[] = {{"0.5", 10}, {"12", 120}, {"40", 300}};
    for (const Case& c : cases) {
        SmfTrack t;
        t.tempo(0, 0).on(96, 0, 60, 1).end(0);  // a tempo of 0 is ignored
        PlayerRig p(smf_file(0, 96, {smf_track(t)}), 48000.0f, c.volts);
        // At 120 bpm this is 48000 / 192, or 250 samples a tick; the zero tempo event must leave
        // the pin's value in force.
        EXPECT_DOUBLE_EQ(p.player->sequence().samples_per_tick(), 48000.0 / (c.bpm * 96 / 60)) << c.volts;
    }
}

TEST(MidiPlayer, SmpteTimeIsRealTime) {
    // 25 frames of 40 ticks: 1000 ticks a second, whatever the tempo.
    SmfTrack t;
    t.tempo(0, 1000000).on(500, 0, 60, 1).off(500, 0, 60).end(0);
    // The division's high byte 0xE7 is -25 as a signed byte, the frame rate; the low byte 0x28 is
    // 40 ticks a frame. At 48000 Hz a tick is 48 samples, so tick 500 falls on 24000.
    Bytes file = smf_file(0, 0xE728, {smf_track(t)});
    // The pin says 50 bpm and the file 60; neither may move the notes.
    PlayerRig p(file, 48000.0f, "5");
    p.r.run(48000 + 10);
    std::vector<TimedWord> notes;
    // Clocks and start are left out, but the stop stays in, so the end of the song is checked as
    // well.
    for (const TimedWord& w : p.capture->words)
        if (w.word != 0xF8 && w.word != 0xFA) notes.push_back(w);
    EXPECT_EQ(to_text(notes), to_text({{24000, note_on(0, 60, 1)}, {48000, 0x80u | 60 << 8}, {48000, 0xFC}}));
}

TEST(MidiPlayer, RefusedFilesKeepThePlayerSilentAndTheEngineRunning) {
    struct Case {
        const char* what;
        Bytes file;
        const char* message;
    } cases[] = {
        {"not an SMF", riff_form("WAVE", {}), "This is NOT a Standard MIDI File"},
        {"header cut", Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0}, "This is NOT a Standard MIDI File"},
        {"division 0", smf_file(0, 0, {smf_track(SmfTrack().on(0, 0, 60, 1))}),
         "This MIDI file gives no time division (0 ticks per quarter note); it cannot be played"},
    };
    for (const Case& c : cases) {
        PlayerRig p(c.file);
        p.r.run(1000);
        // The whole capture is compared, so a clock or a start word would fail here too.
        EXPECT_EQ(to_text(p.capture->words), to_text({{0, 0xFC}})) << c.what << ": stop, nothing more";
        ASSERT_EQ(p.r.app.messages.size(), 1u) << c.what;
        EXPECT_EQ(p.r.app.messages[0], std::string("ug_midi_player : ") + c.message) << c.what;
        EXPECT_FALSE(p.r.rig.master.queue_refused()) << c.what;
    }
}

TEST(MidiPlayer, MissingFileIsReported) {
    // PlayerRig plants a file, so this test builds its own rig, with nothing in memory or in the
    // folder.
    MediaRig r;
    auto* player = r.add(new ug_midi_player());
    set_input(player, P::PN_FILE_NAME, "nowhere");
    apply_defaults(player);
    r.open();
    r.run(100);
    ASSERT_EQ(r.app.messages.size(), 1u);
    EXPECT_EQ(r.app.messages[0],
              "ug_midi_player : Cannot Find/Load this file.  Check your Audio Preferences MIDI path setting: nowhere");
}

// Damaged and hostile files play what they can, report once and never hang.
TEST(MidiPlayer, HostileFiles) {
    // Two channel messages and no end() call: a track that simply runs out is not expected to be
    // reported as damaged.
    const Bytes one_note = smf_track(SmfTrack().on(0, 0, 60, 1).off(10, 0, 60));
    std::vector<Bytes> many;
    // One note per track, at tick i, so fifty played tracks show up as 50 notes; i % 16 keeps the
    // channel in range.
    for (int i = 0; i < 60; ++i) many.push_back(smf_track(SmfTrack().on(static_cast<uint32_t>(i), i % 16, 60, 1)));
    struct Case {
        const char* what;
        Bytes file;
        std::vector<std::string> messages;
        int notes;  // channel messages played without a loop
    } cases[] = {
        {"60 tracks", smf_file(1, 96, many), {"This MIDI file has more than 50 tracks; only the first 50 are played"}, 50},
        {"header announces 3, 1 present", smf_file_announcing(1, 3, 96, {one_note}),
         {"This MIDI file holds fewer tracks than its header announces"}, 2},
        {"track longer than the file", smf_file(0, 96, {smf_chunk_sized("MTrk", 1000, SmfTrack().on(0, 0, 60, 1).bytes)}),
         {"This MIDI file is damaged or cut short; its damaged tracks end early"}, 1},
        {"cut inside a delta", smf_file(0, 96, {smf_track(SmfTrack().on(0, 0, 60, 1).raw({0x81, 0x82}))}),
         {"This MIDI file is damaged or cut short; its damaged tracks end early"}, 1},
        {"delta of five bytes", smf_file(0, 96, {smf_track(SmfTrack().raw({0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 1, 1}))}),
         {"This MIDI file is damaged or cut short; its damaged tracks end early"}, 0},
        {"sysex longer than its track", smf_file(0, 96, {smf_track(SmfTrack().on(0, 0, 60, 1).raw({0, 0xF0, 0x7F, 1}))}),
         {"This MIDI file is damaged or cut short; its damaged tracks end early"}, 1},
        {"meta cut after FF", smf_file(0, 96, {smf_track(SmfTrack().raw({0, 0xFF}))}),
         {"This MIDI file is damaged or cut short; its damaged tracks end early"}, 0},
        {"message cut", smf_file(0, 96, {smf_track(SmfTrack().raw({0, 0x90, 60}))}),
         {"This MIDI file is damaged or cut short; its damaged tracks end early"}, 0},
        {"empty MTrk", smf_file(0, 96, {smf_track(SmfTrack())}), {}, 0},
        {"unknown chunk longer than the file", smf_file_announcing(0, 1, 96, {smf_chunk_sized("XXXX", 0xFFFFFFF0, {1})}),
         {"We've hit (and skipped over) an UNKNOWN CHUNK\n", "This MIDI file holds fewer tracks than its header announces"},
         0},
        {"header length past the file", [&one_note] {
             Bytes f = smf_file(0, 96, {one_note});
             // Low byte of the big-endian header length at offset 4: 6 becomes 240, more than the
             // file holds, so no track is found.
             f[7] = 0xF0;
             return f;
         }(), {"This MIDI file holds fewer tracks than its header announces"}, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> expected;
        for (const std::string& m : c.messages) expected.push_back("ug_midi_player : " + m);
        // A looping run can repeat notes, so only its messages are checked: starting again must
        // not report the same damage twice.
        for (bool loop : {false, true}) {
            PlayerRig p(c.file, 44100.0f, "12", false, loop);
            // About 87 ticks at 229.6875 samples each, enough for the latest expected note at tick
            // 49.
            p.r.run(20000);
            int notes = 0;
            // The mask drops the channel; clock, start and stop all give 0xF0 and are not counted.
            for (const TimedWord& w : p.capture->words) notes += (w.word & 0xF0) == 0x90 || (w.word & 0xF0) == 0x80;
            if (!loop) {
                EXPECT_EQ(notes, c.notes) << c.what;
            }
            EXPECT_EQ(p.r.app.messages, expected) << c.what << (loop ? " (looping)" : "");
        }
    }
}

TEST(MidiPlayer, LoopOfAFileWithoutLengthPlaysOnce) {
    // Every event at tick 0: a loop would restart at one sample for ever.
    SmfTrack t;
    t.on(0, 0, 60, 1).off(0, 0, 60).end(0);
    PlayerRig p(smf_file(0, 96, {smf_track(t)}), 44100.0f, "12", false, true);
    p.r.run(1000);
    // Start follows the words of tick 0, and the stop is already among them, so 0xFC comes before
    // 0xFA.
    EXPECT_EQ(to_text(p.capture->words), to_text({{0, 0xF8}, {0, note_on(0, 60, 1)}, {0, 0x80u | 60 << 8}, {0, 0xFC}, {0, 0xFA}}));
    EXPECT_FALSE(p.player->playing());
}

TEST(MidiPlayer, FileNameChangeWaitsForTheNextStart) {
    PlayerRig p(two_track_song());
    p.r.run(100);
    p.player->get_plug(P::PN_FILE_NAME)->post_value_text("other.mid");
    p.r.run(100);
    // The first message is about the song's unknown chunk. No failed open of "other.mid" is
    // expected, since the new name is not used until the next start.
    ASSERT_EQ(p.r.app.messages.size(), 2u);
    EXPECT_EQ(p.r.app.messages[1], "ug_midi_player : Filename change will take effect next time you push 'Play'");
}

}  // namespace

}  // namespace midi_player_test
