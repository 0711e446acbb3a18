/*
 * Checks the MIDI file reader on files assembled in memory, where every tick and byte is known.
 * Good files go through smf_parse, and expect_events compares the resulting messages and their
 * times in seconds. Other tests turn a song into frame positions, read one from disk, and feed in
 * damaged files to check the wording of the errors and that no events are left behind.
 */
#include "tools/testhost/smf_reader.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/temp_folder.h"
#include "tests/support/smf_builder.h"

namespace smf_reader_test {

namespace {

struct Expected {
    double seconds;
    std::vector<uint8_t> bytes;
};

// The two ASSERT checks on sizes guard the indexing after them. A failed ASSERT leaves just this
// helper, so the calling test goes on with its remaining checks. Times are compared with a small
// tolerance because they come from divisions.
void expect_events(const SmfSong& song, const std::vector<Expected>& expected) {
    ASSERT_EQ(song.events.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const SmfEvent& ev = song.events[i];
        EXPECT_NEAR(ev.seconds, expected[i].seconds, 1e-9) << "event " << i;
        ASSERT_EQ(ev.size, expected[i].bytes.size()) << "event " << i;
        for (size_t b = 0; b < expected[i].bytes.size(); ++b) {
            EXPECT_EQ(ev.bytes[b], expected[i].bytes[b]) << "event " << i << " byte " << b;
        }
    }
}

}  // namespace

TEST(SmfReader, FormatZeroWithRunningStatus) {
    // 480 ticks per quarter at the default 120 bpm: 960 ticks a second.
    SmfTrack t;
    t.data(0, {0x90, 60, 100})
        .data(480, {64, 90})     // running status: another note-on
        .data(0, {0xC1, 5})      // program change, one data byte
        .data(480, {7})          // running program change
        .data(240, {0xB0, 7, 127})
        .data(0, {0xD2, 33})
        .end(240);
    const std::vector<uint8_t> file = smf_file(0, 480, {smf_track(t)});
    SmfSong song;
    std::string error;
    ASSERT_TRUE(smf_parse(file.data(), file.size(), song, error)) << error;
    EXPECT_EQ(song.format, 0);
    EXPECT_EQ(song.track_count, 1);
    EXPECT_EQ(song.division, 480);
    // Running status is resolved in the result: the bytes 64, 90 come back with 0x90 in front, and
    // the lone 7 with 0xC1. The times are ticks divided by 960, so tick 1200 is 1.25 s.
    expect_events(song, {{0.0, {0x90, 60, 100}},
                         {0.5, {0x90, 64, 90}},
                         {0.5, {0xC1, 5}},
                         {1.0, {0xC1, 7}},
                         {1.25, {0xB0, 7, 127}},
                         {1.25, {0xD2, 33}}});
    // The length runs to the end-of-track event at tick 1440, which is 1.5 s, and not to the last
    // message at 1.25 s.
    EXPECT_NEAR(song.length_seconds, 1.5, 1e-9);
}

// The tempo change in one track has to time the notes in the other. The first 96 ticks last 0.5 s,
// and at half the tempo the next 96 last a full second, which puts tick 192 at 1.5 s.
TEST(SmfReader, FormatOneTempoMapAcrossTracks) {
    // Track 1 holds the tempo: 120 bpm, then 60 bpm from tick 96.
    SmfTrack tempo;
    tempo.tempo(0, 500000).tempo(96, 1000000).end(0);
    SmfTrack notes;
    notes.data(48, {0x90, 60, 100})      // 0.25 s
        .data(48, {0x80, 60, 0})          // tick 96: 0.5 s
        .data(96, {0x90, 62, 100})        // tick 192: 0.5 + 1.0 s
        .raw({0x00, 0xF0, 0x03, 1, 2, 0xF7})  // sysex cancels running status
        .data(0, {0x91, 1, 2})
        .end(0);
    const std::vector<uint8_t> file = smf_file(1, 96, {smf_track(tempo), smf_track(notes)});
    SmfSong song;
    std::string error;
    ASSERT_TRUE(smf_parse(file.data(), file.size(), song, error)) << error;
    EXPECT_EQ(song.track_count, 2);
    ASSERT_EQ(song.tempos.size(), 2u);
    EXPECT_EQ(song.tempos[1].tick, 96u);
    // Neither the tempo events nor the system exclusive turn up among the messages.
    expect_events(song, {{0.25, {0x90, 60, 100}}, {0.5, {0x80, 60, 0}}, {1.5, {0x90, 62, 100}}, {1.5, {0x91, 1, 2}}});
    // The index counts from 0, so 1 is the second track, the one with the notes.
    for (const SmfEvent& ev : song.events) EXPECT_EQ(ev.track, 1);
}

TEST(SmfReader, SmpteDivisionAndUnknownChunksAndLongHeader) {
    // 25 frames of 40 ticks: 1000 ticks a second; tempo events do not matter.
    SmfTrack t;
    // This tempo would double the speed in a file timed in quarters. Here 500 ticks must still be
    // 0.5 s, and 500 + 1500 ticks 2 s.
    t.tempo(0, 250000).data(500, {0x90, 60, 1}).data(1500, {0x80, 60, 0}).end(0);
    // Format 0, one track, division -25 and 40; a longer header's extra
    // bytes are skipped, and so is an unknown chunk.
    std::vector<uint8_t> file = smf_chunk("MThd", {0, 0, 0, 1, 0xE7, 0x28, 0xAA, 0xBB});
    // The unknown chunk comes before the track, so the reader has to pass over it without counting
    // it as the one track the header announces.
    for (const Bytes& chunk : {smf_chunk("XFIH", {1, 2, 3}), smf_track(t)})
        file.insert(file.end(), chunk.begin(), chunk.end());
    SmfSong song;
    std::string error;
    ASSERT_TRUE(smf_parse(file.data(), file.size(), song, error)) << error;
    expect_events(song, {{0.5, {0x90, 60, 1}}, {2.0, {0x80, 60, 0}}});
}

// 480 ticks are half a second, or 24000 frames at 48000 Hz. A program change has a single data
// byte, and the third byte of its fixed-size message must be 0.
TEST(SmfReader, ToTimedFrames) {
    SmfTrack t;
    t.data(0, {0x90, 60, 100}).data(480, {0xC0, 9}).end(0);
    const std::vector<uint8_t> file = smf_file(0, 480, {smf_track(t)});
    SmfSong song;
    std::string error;
    ASSERT_TRUE(smf_parse(file.data(), file.size(), song, error));
    const std::vector<TimedMidi> timed = smf_to_timed(song, 48000.0);
    ASSERT_EQ(timed.size(), 2u);
    EXPECT_EQ(timed[0].frame, 0);
    EXPECT_EQ(timed[1].frame, 24000);
    EXPECT_EQ(timed[1].bytes[0], 0xC0);
    EXPECT_EQ(timed[1].bytes[1], 9);
    EXPECT_EQ(timed[1].bytes[2], 0);
}

TEST(SmfReader, BadFilesGiveClearErrors) {
    // Wraps raw bytes as the only track, so a case can hold an event that is cut off or out of
    // place. With a 14-byte header and 8 bytes of track head, the body starts at 22.
    auto with_track = [](std::initializer_list<uint8_t> body, uint16_t format = 0, uint16_t division = 96) {
        SmfTrack t;
        t.raw(body);
        return smf_file(format, division, {smf_track(t)});
    };
    std::vector<uint8_t> short_header = {'M', 'T', 'h', 'd', 0, 0, 0, 4, 0, 0, 0, 1};
    std::vector<uint8_t> missing_track = smf_file(1, 96, {});
    missing_track[11] = 2;  // claims two tracks, holds none
    std::vector<uint8_t> long_chunk = with_track({0x00, 0x90, 60, 100});
    // Changes the low byte of the track's length, at 18 to 21, from 4 to 0x50. That is the 80
    // bytes the message names.
    long_chunk[21] = 0x50;  // track length beyond the file
    // Each file has one defect, and the message is the part of the error that identifies it. The
    // long delta has four bytes that all announce another, so a fifth would be needed. In the last
    // case the meta event cancels the running status, so the bytes 2, 2 have no status to follow.
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        const char* message;
    } cases[] = {
        {"empty", {}, "no MThd header"},
        {"wrong magic", {'R', 'I', 'F', 'F', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96}, "no MThd header"},
        {"short header", short_header, "header is too short"},
        {"format 2", smf_file(2, 96, {}), "format 2 is not supported"},
        {"format 0, two tracks", smf_file(0, 96, {smf_track(SmfTrack()), smf_track(SmfTrack())}), "format 0 with 2 tracks"},
        {"zero division", with_track({}, 0, 0), "time division of 0"},
        {"track missing", missing_track, "file ends before track 1 of 2"},
        {"track past end", long_chunk, "claims 80 bytes"},
        {"data without status", with_track({0x00, 0x40, 0x40}), "data byte 0x40 without a running status"},
        {"truncated message", with_track({0x00, 0x90, 60}), "file ends inside a 0x90 message"},
        {"status in data", with_track({0x00, 0x90, 60, 0x85}), "status byte 0x85 where data was expected"},
        {"long delta", with_track({0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 1, 1}), "longer than four bytes"},
        {"delta cut off", with_track({0x81}), "ends inside a variable-length number"},
        {"meta past end", with_track({0x00, 0xFF, 0x01, 0x10, 'a'}), "meta event runs past the end"},
        {"bad tempo", with_track({0x00, 0xFF, 0x51, 0x02, 1, 2}), "tempo event of 2 bytes"},
        {"zero tempo", with_track({0x00, 0xFF, 0x51, 0x03, 0, 0, 0}), "tempo of 0"},
        {"sysex past end", with_track({0x00, 0xF0, 0x05, 1, 2}), "system exclusive runs past the end"},
        {"system common", with_track({0x00, 0xF2, 0, 0}), "unexpected status byte 0xF2"},
        {"running after meta", with_track({0x00, 0x90, 1, 1, 0x00, 0xFF, 0x01, 0x00, 0x00, 2, 2}),
         "without a running status"},
    };
    for (const Case& c : cases) {
        SmfSong song;
        // Filled beforehand, so the last check shows that a failed parse clears old events and
        // doesn't just add none.
        song.events.resize(3);
        std::string error;
        EXPECT_FALSE(smf_parse(c.file.data(), c.file.size(), song, error)) << c.name;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
        EXPECT_TRUE(song.events.empty()) << c.name;
    }
}

TEST(SmfReader, ErrorNamesTrackAndByte) {
    SmfTrack good;
    good.end(0);
    SmfTrack bad;
    // The status comes after a complete note-on, so the error has to point into the track and not
    // at its start. Counted from 0 its offset is 14 + 12 + 8 + 5 = 39; the message counts bytes
    // and tracks from 1.
    bad.raw({0x00, 0x90, 1, 1, 0x00, 0xF4});
    const std::vector<uint8_t> file = smf_file(1, 96, {smf_track(good), smf_track(bad)});
    SmfSong song;
    std::string error;
    ASSERT_FALSE(smf_parse(file.data(), file.size(), song, error));
    // Header 14 bytes, first track 8 + 4, second track's header 8: the bad
    // status is the sixth byte of its body.
    EXPECT_EQ(error, "track 2 at byte 40: unexpected status byte 0xF4");
}

TEST(SmfReader, ReadsFilesAndNamesMissingOnes) {
    TempFolder folder;
    SmfTrack t;
    t.data(0, {0x90, 60, 100}).end(96);
    const std::vector<uint8_t> bytes = smf_file(0, 96, {smf_track(t)});
    const std::string path = folder.file("song.mid");
    // Binary mode keeps Windows from turning a byte of 0x0A into two. The temporary stream is
    // closed again before the reader opens the path.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    SmfSong song;
    std::string error;
    ASSERT_TRUE(smf_read_file(path, song, error)) << error;
    EXPECT_EQ(song.events.size(), 1u);
    EXPECT_FALSE(smf_read_file(folder.file("none.mid"), song, error));
    EXPECT_NE(error.find("can't open MIDI file"), std::string::npos);
}

}  // namespace smf_reader_test
