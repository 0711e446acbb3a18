// "MIDI Recorder": the bytes of the file it writes, long recordings, its
// failures, and the file read back by the player and by an independent
// MIDI library.
#include "modules/files/ug_midi_recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "modules/files/ug_midi_player.h"
#include "tests/dsp/dsp_support.h"
#include "tests/files/media_rig.h"
#include "tests/support/failing_file_seam.h"
#include "tests/support/smf_builder.h"

namespace midi_recorder_test {

using namespace media_test;
using dsp_test::apply_defaults;
using dsp_test::set_input;

namespace {

using R = ug_midi_recorder;

// Records the script's words into "take.mid" for `samples` samples.
Bytes record(MediaRig& r, std::vector<TimedWord> script, int samples, const std::string& channel = "-1") {
    auto* source = r.add(new MidiScript(std::move(script)), 2);
    auto* rec = r.add(new ug_midi_recorder(), 1);
    ug_base::connect_plugs(source->out(), rec->get_plug(R::PN_MIDI_IN));
    set_input(rec, R::PN_FILE_NAME, "take");
    set_input(rec, R::PN_CHANNEL, channel);
    apply_defaults(rec);
    r.open();
    r.run(samples);
    r.close();
    return r.app.media.read("take.mid");
}

Bytes header(uint32_t track_bytes) {
    return {'M', 'T', 'h', 'd', 0, 0, 0, 8, 0, 0, 0, 1, 0xE7, 0x28, 0, 0, 'M', 'T', 'r', 'k',
            static_cast<uint8_t>(track_bytes >> 24), static_cast<uint8_t>(track_bytes >> 16),
            static_cast<uint8_t>(track_bytes >> 8), static_cast<uint8_t>(track_bytes)};
}

Bytes cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(MidiRecorder, NoteOnAndOffGiveTheExactFile) {
    MediaRig r;
    const Bytes file = record(r, {{22050, 0x7F3C90}, {44100, 0x003C90}}, 50000);
    // Deltas of 500 ms (0x83 0x74); the note on velocity 0 is stored as a
    // note off; the End-of-Track event closes the track.
    const Bytes events = {0x83, 0x74, 0x90, 0x3C, 0x7F, 0x83, 0x74, 0x80, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00};
    EXPECT_EQ(file, cat(header(static_cast<uint32_t>(events.size())), events));
    EXPECT_TRUE(r.app.messages.empty());
}

TEST(MidiRecorder, ChannelsKindsAndTheChannelRule) {
    struct Case {
        const char* what;
        uint32_t word;
        std::string channel;
        Bytes stored;  // after the delta 0
    } cases[] = {
        {"note on channel 5 keeps its channel", 0x407F94, "-1", {0x94, 0x7F, 0x40}},
        {"program change: one data byte", 0x0007C2, "-1", {0xC2, 0x07}},
        {"channel pressure: one data byte", 0x0033D0, "-1", {0xD0, 0x33}},
        {"pitch bend", 0x4000E3, "-1", {0xE3, 0x00, 0x40}},
        {"clock: not recorded", 0xF8, "-1", {}},
        {"sysex status: not recorded", 0xF0, "-1", {}},
        {"a word without status: not recorded", 0x403C00, "-1", {}},
        {"channel 5 only, a note on channel 5", 0x407F94, "4", {0x94, 0x7F, 0x40}},
        {"channel 5 only, a note on channel 1", 0x407F90, "4", {}},
    };
    for (const Case& c : cases) {
        MediaRig r;
        const Bytes file = record(r, {{0, c.word}}, 100, c.channel);
        if (c.stored.empty()) {
            EXPECT_TRUE(file.empty()) << c.what << ": a take without an event writes no file";
            continue;
        }
        const Bytes events = cat(cat({0x00}, c.stored), {0x00, 0xFF, 0x2F, 0x00});
        EXPECT_EQ(file, cat(header(static_cast<uint32_t>(events.size())), events)) << c.what;
    }
}

TEST(MidiRecorder, LongRecordingsKeepTheirDeltas) {
    // 120 s at 44.1 kHz is 5292000 samples: past the point where samples x
    // 1000 leaves 32 bits.
    EXPECT_EQ(R::samples_to_ms(5292000, 44100), 120000u);
    EXPECT_EQ(R::samples_to_ms(4294967295u, 44100), 97391548u);
    EXPECT_EQ(R::samples_to_ms(44099, 44100), 999u);
    MediaRig r(44100.0f, 4096);
    const Bytes file = record(r, {{44100 * 100, 0x7F3C90}, {44100 * 120, 0x003C80}}, 44100 * 120 + 10);
    // 100000 ms = 0x86 0x8D 0x20, then 20000 ms = 0x81 0x9C 0x20.
    const Bytes events = {0x86, 0x8D, 0x20, 0x90, 0x3C, 0x7F, 0x81, 0x9C, 0x20, 0x80,
                          0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00};
    EXPECT_EQ(file, cat(header(static_cast<uint32_t>(events.size())), events));
}

TEST(MidiRecorder, ManyEventsAreWrittenInPieces) {
    std::vector<TimedWord> script;
    for (uint32_t i = 0; i < 3000; ++i) script.push_back({i * 10, 0x403C90u | (i % 16)});
    MediaRig r;
    const Bytes file = record(r, script, 30000);
    ASSERT_EQ(file.size(), 24u + 3000 * 4 + 4);
    EXPECT_EQ(file[24 + 4 * 2999 + 1], 0x90 | (2999 % 16));
}

TEST(MidiRecorder, AFileThatCannotBeCreatedIsReportedOnce) {
    MediaRig r;
    auto* rec = r.add(new ug_midi_recorder());
    set_input(rec, R::PN_FILE_NAME, "no/such/folder/take");
    apply_defaults(rec);
    r.open();
    r.run(1000);
    r.close();
    ASSERT_EQ(r.app.messages.size(), 1u);
    EXPECT_EQ(r.app.messages[0], "ug_midi_recorder : File open error : " + r.app.media.path("no/such/folder/take.mid"));
    EXPECT_FALSE(r.rig.master.queue_refused());
}

void put_file(MediaRig& r, const std::string& name, const Bytes& bytes) {
    std::FILE* f = std::fopen(r.app.media.path(name).c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

std::vector<std::string> files_in(const MediaRig& r) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(r.app.media.folder.path()))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

const Bytes kEndOfTrack = {0x00, 0xFF, 0x2F, 0x00};

#ifndef _WIN32
// Reads the file with Python's mido: one line per message with its type,
// channel and time in ticks.
std::string read_with_mido(const std::string& path) {
    const std::string command =
        "/usr/bin/python3 -c \"import mido,sys\n"
        "f=mido.MidiFile(sys.argv[1])\n"
        "print(f.type,len(f.tracks))\n"
        "for m in f.tracks[0]: print(m.type,getattr(m,'channel','-'),m.time)\" " +
        path + " 2>&1";
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, p)) out += line;
        if (pclose(p) != 0) out = "failed: " + out;
    }
    return out;
}
#endif

// The messages mido reads from the file ("failed: ..." when it cannot),
// where mido is here; empty where it is not.
std::string mido_reads(const std::string& path) {
#ifndef _WIN32
    if (std::system("/usr/bin/python3 -c 'import mido' >/dev/null 2>&1") == 0) return read_with_mido("'" + path + "'");
#endif
    return {};
}

// `n` note ons 20 samples apart, the i-th of the script's take on channel
// `channel`: 4-byte events (a one-byte delta) filling the writer's buffer
// after 1024.
std::vector<TimedWord> dense_notes(uint32_t n, uint32_t channel = 0) {
    std::vector<TimedWord> script;
    for (uint32_t i = 0; i < n; ++i) script.push_back({i * 20, 0x403C90u | channel});
    return script;
}

// The file of `events` dense note ons (and End-of-Track when `closed`).
Bytes dense_file(size_t events, bool closed) {
    Bytes track;
    for (size_t i = 0; i < events; ++i) {
        const uint32_t delta = static_cast<uint32_t>((i * 20 * 1000) / 44100 - (i ? ((i - 1) * 20 * 1000) / 44100 : 0));
        track.insert(track.end(), {static_cast<uint8_t>(delta), 0x90, 0x3C, 0x40});
    }
    if (closed) track.insert(track.end(), kEndOfTrack.begin(), kEndOfTrack.end());
    return cat(header(static_cast<uint32_t>(track.size())), track);
}

using Fault = FailingFileSeam::Fault;

// A take that meets a write, close or rename failure leaves the file of the
// last take as it was and what reached the disk beside it (a full disk ends
// the take there; End-of-Track only where there is room for it), with one
// message.
TEST(MidiRecorder, AFailedTakeKeepsTheLastOne) {
    const Bytes last = cat(header(8), cat({0x00, 0x90, 0x3C, 0x7F}, kEndOfTrack));
    const struct {
        Fault fault;
        uint64_t room;
        size_t events;  // of the take beside the file (0: none)
        bool closed;
        const char* beside;
        const char* message;  // its text before the name of the file beside
    } cases[] = {
        {Fault::disk_full, 0, 0, false, nullptr, "Error writing file"},
        {Fault::disk_full, 20, 0, false, nullptr, "Error writing file"},
        {Fault::disk_full, 24 + 1001, 250, false, "take (recovered 1).mid",
         "Error writing file; what reached the disk was kept as "},
        {Fault::read_only_folder, 0, 0, false, nullptr, "File open error : "},
        {Fault::close_fails, 0, 2000, true, "take (recovered 1).mid",
         "Error writing file; what reached the disk was kept as "},
        {Fault::replace_fails, 0, 2000, true, "take.mid.part", "The take could not replace the file; it stays in "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.message) + " " + std::to_string(c.room));
        MediaRig r;
        put_file(r, "take.mid", last);
        FailingFileSeam seam(c.fault, c.room);
        EXPECT_EQ(record(r, dense_notes(2000), 40000), last);
        std::string message = std::string("ug_midi_recorder : ") + c.message;
        if (c.fault == Fault::read_only_folder) message += r.app.media.path("take.mid");
        if (c.beside) message += r.app.media.path(c.beside);
        if (c.fault == Fault::replace_fails) message += " until the next take keeps it";
        EXPECT_EQ(r.app.messages, std::vector<std::string>{message});
        std::vector<std::string> files{"take.mid"};
        if (c.beside) files.push_back(c.beside);
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files_in(r), files);
        if (!c.beside) continue;
        EXPECT_EQ(r.app.media.read(c.beside), dense_file(c.events, c.closed));
        if (c.closed) continue;  // as every whole take
        const std::string read = mido_reads(r.app.media.path(c.beside));
        if (!read.empty()) {
            EXPECT_EQ(read.rfind("0 1\nnote_on 0 0\n", 0), 0u) << read;
            EXPECT_EQ(std::count(read.begin(), read.end(), '\n'), static_cast<long>(c.events + c.closed + 1)) << read;
        }
    }
}

// An engine started and stopped without an event recorded (no MIDI, or
// only what is not recorded) leaves the file of the last take as it was.
TEST(MidiRecorder, ATakeWithoutEventsKeepsTheLastTake) {
    const Bytes events = {0x00, 0x90, 0x3C, 0x7F};
    const Bytes last = cat(header(8), cat(events, kEndOfTrack));
    for (const std::vector<TimedWord>& script : {std::vector<TimedWord>{}, std::vector<TimedWord>{{10, 0xF8}}}) {
        MediaRig r;
        put_file(r, "take.mid", last);
        EXPECT_EQ(record(r, script, script.empty() ? 0 : 1000), last);
        EXPECT_EQ(files_in(r), std::vector<std::string>{"take.mid"});
        EXPECT_TRUE(r.app.messages.empty());
    }
}

// Events wait at most a second before they reach the file, whose header
// then tells the track so far; what a take cut short leaves, whichever
// take's ".part" it is, is finished by the next take of that file (a
// cut-off event dropped, End-of-Track added) and kept beside it; what
// cannot be finished is kept as it is.
TEST(MidiRecorder, ATakeCutShortIsKeptBesideTheFile) {
    const Bytes events = {0x00, 0x90, 0x3C, 0x7F, 0x00, 0x80, 0x3C, 0x00};  // at 0 and 1 ms
    Bytes left_behind;
    {
        MediaRig r;
        auto* source = r.add(new MidiScript({{0, 0x7F3C90}, {44, 0x003C80}}), 2);
        auto* rec = r.add(new ug_midi_recorder(), 1);
        ug_base::connect_plugs(source->out(), rec->get_plug(R::PN_MIDI_IN));
        set_input(rec, R::PN_FILE_NAME, "take");
        apply_defaults(rec);
        r.open();
        r.run(44000);
        EXPECT_TRUE(r.app.media.read("take.mid.part").empty()) << "still waiting";
        r.run(200);
        left_behind = r.app.media.read("take.mid.part");
        EXPECT_EQ(left_behind, cat(header(8), events));
    }
    const Bytes finished = cat(header(12), cat(events, kEndOfTrack));
    Bytes no_track = left_behind;
    no_track[16] = 'X';
    const Bytes no_event = cat(header(8), Bytes(8, 0xF7));
    const struct {
        const char* what;
        const char* name;
        Bytes part;
        Bytes kept;  // empty: none
    } cases[] = {
        {"as the process left it", "take.mid.part", left_behind, finished},
        {"with an event cut off", "take.mid.part", cat(left_behind, {0x81, 0x00, 0x90, 0x3C}), finished},
        {"finished but not yet in its place", "take.mid.part", finished, finished},
        {"no event: it holds the new take", "take.mid.part", header(0), {}},
        {"left by a second take", "take.mid.2.part", left_behind, finished},
        {"no MIDI file", "take.mid.3.part", Bytes(40, 'x'), Bytes(40, 'x')},
        {"no track header", "take.mid.part", no_track, no_track},
        {"bytes that are no event", "take.mid.part", no_event, no_event},
    };
    const Bytes new_take = cat(header(8), cat({0x00, 0x90, 0x3C, 0x40}, kEndOfTrack));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MediaRig r;
        const Bytes last = cat(header(4), kEndOfTrack);
        put_file(r, "take.mid", last);
        put_file(r, c.name, c.part);
        EXPECT_EQ(record(r, {{10, 0x403C90}}, 100), new_take);
        EXPECT_EQ(r.app.media.read("take (recovered 1).mid"), c.kept);
        ASSERT_EQ(r.app.messages.size(), c.kept.empty() ? 0u : 1u);
        if (!c.kept.empty())
            EXPECT_EQ(r.app.messages[0],
                      "ug_midi_recorder : An unfinished take was kept as " + r.app.media.path("take (recovered 1).mid"));
        EXPECT_EQ(files_in(r).size(), c.kept.empty() ? 1u : 2u) << "no part left";
    }

    // Over 256 MiB (a file with holes, written in no time): kept as it is.
    MediaRig r;
    put_file(r, "take.mid.part", left_behind);
    const uint64_t huge = (uint64_t{1} << 28) + 1;
    std::filesystem::resize_file(r.app.media.path("take.mid.part"), huge);
    EXPECT_EQ(record(r, {{10, 0x403C90}}, 100), new_take);
    const std::string kept = r.app.media.path("take (recovered 1).mid");
    ASSERT_EQ(std::filesystem::file_size(kept), huge);
    Bytes start(left_behind.size());
    std::FILE* f = std::fopen(kept.c_str(), "rb");
    ASSERT_TRUE(f);
    EXPECT_EQ(std::fread(start.data(), 1, start.size(), f), start.size());
    std::fclose(f);
    EXPECT_EQ(start, left_behind);
    EXPECT_EQ(r.app.messages.size(), 1u);
}

// Two instances of a patch recording one file at once: both takes are
// kept, the one finished first in the file, the other beside it, with one
// message.
TEST(MidiRecorder, TwoTakesOfOneFileAtOnce) {
    MediaRig r;
    ug_midi_recorder* recorders[2];
    for (uint32_t i = 0; i < 2; ++i) {
        auto* source = r.add(new MidiScript(dense_notes(2000, i)), 2);
        recorders[i] = r.add(new ug_midi_recorder(), 1);
        ug_base::connect_plugs(source->out(), recorders[i]->get_plug(R::PN_MIDI_IN));
        set_input(recorders[i], R::PN_FILE_NAME, "take");
        apply_defaults(recorders[i]);
    }
    r.open();
    r.run(40000);
    recorders[1]->close();
    recorders[0]->close();
    r.close();
    for (const auto& [name, channel] : {std::pair{"take.mid", 1}, std::pair{"take (recovered 1).mid", 0}}) {
        const Bytes file = r.app.media.read(name);
        ASSERT_EQ(file.size(), 24u + 2000 * 4 + 4) << name;
        for (size_t n = 0; n < 2000; ++n) ASSERT_EQ(file[24 + 4 * n + 1], 0x90 | channel) << name << " " << n;
    }
    EXPECT_EQ(files_in(r), (std::vector<std::string>{"take (recovered 1).mid", "take.mid"}));
    EXPECT_EQ(r.app.messages,
              std::vector<std::string>{"ug_midi_recorder : Another take replaced the file while this one was recorded; "
                                       "this one was kept as " +
                                       r.app.media.path("take (recovered 1).mid")});
}

TEST(MidiRecorder, AnIndependentLibraryReadsTheFile) {
#ifdef _WIN32
    GTEST_SKIP() << "Python's mido is checked in the native build";
#else
    if (std::system("/usr/bin/python3 -c 'import mido' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3-mido is not installed (tools/setup.sh installs it)";
    MediaRig r;
    record(r, {{22050, 0x7F3C93}, {26460, 0x0005C9}, {44100, 0x003C83}, {48510, 0x2000EF}}, 50000);
    EXPECT_EQ(read_with_mido(r.app.media.path("take.mid")),
              "0 1\n"
              "note_on 3 500\n"
              "program_change 9 100\n"
              "note_off 3 400\n"
              "pitchwheel 15 100\n"
              "end_of_track - 0\n");
#endif
}

TEST(MidiRecorder, ThePlayerFindsTheRecordedTrack) {
    MediaRig r(48000.0f);
    record(r, {{24000, 0x7F3C90}, {48000, 0x003C80}}, 50000);
    MediaRig play(48000.0f);
    play.app.media.memory["take.mid"] = r.app.media.read("take.mid");
    auto* player = play.add(new ug_midi_player(), 2);
    auto* capture = play.add(new MidiCapture(), 1);
    ug_base::connect_plugs(player->get_plug(ug_midi_player::PN_MIDI_OUT), capture->in());
    set_input(player, ug_midi_player::PN_FILE_NAME, "take.mid");
    apply_defaults(player);
    play.open();
    play.run(50000);
    std::vector<TimedWord> notes;
    for (const TimedWord& w : capture->words)
        if (w.word != 0xF8 && w.word != 0xFA) notes.push_back(w);
    EXPECT_EQ(to_text(notes), to_text({{24000, 0x7F3C90}, {48000, 0x003C80}, {48000, 0xFC}}))
        << "1 ms ticks play back in real time";
    EXPECT_TRUE(play.app.messages.empty());
}

}  // namespace

}  // namespace midi_recorder_test
