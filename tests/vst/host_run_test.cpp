// The test host's run as its command line gives it, on the dummy plug-in.
#include "tools/testhost/host_run.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "tests/support/temp_folder.h"
#include "tests/vst/dummy_plugin.h"
#include "tests/support/smf_builder.h"

namespace host_run_test {

namespace {

// A file that can't be opened gives an empty vector, so callers check the size before they index
// into the bytes.
std::vector<uint8_t> read_bytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The top byte is widened before its shift because a byte promotes to int, where a value of 0x80
// or more shifted by 24 would reach the sign bit. The bytes 44 AC 00 00 give 0xAC44, which is
// 44100. The caller makes sure that four bytes exist from the given position.
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t{b[at + 3]} << 24);
}

// Stand-in windows: the parent is a number, its child the editor's size.
class FakeWindows : public HostWindows {
public:
    // Keeps the size the host asks for, so that child_size can answer with it, and returns the
    // address of a member as the handle. That address is not a real window, which is why the dummy
    // editor makes no child of its own on Windows.
    void* create_parent(int width, int height, std::string&) override {
        made_width = width;
        made_height = height;
        return &parent;
    }
    bool child_size(void*, int& width, int& height) override {
        width = made_width;
        height = made_height;
        return true;
    }
    void pump_messages() override { ++pumps; }
    // Compares with the handle given out, so the flag becomes true only when the host returns that
    // same handle.
    void destroy_parent(void* p) override { destroyed = p == &parent; }
    // A picture of two pixels, red and blue.
    bool picture(void*, int& width, int& height, std::vector<uint32_t>& rgb) override {
        width = 2;
        height = 1;
        rgb = {0xFF0000, 0x0000FF};
        return true;
    }
    int parent = 0;
    int made_width = 0, made_height = 0, pumps = 0;
    bool destroyed = false;
};

}  // namespace

// Parses several command lines into the same options object. That also shows that each parse
// starts from the defaults, since values from an earlier line would otherwise turn up in a later
// one.
TEST(HostRun, ParsesCommandLines) {
    RunOptions o;
    std::string error;
    // The positions are plug-in, wave file, seconds, rate, block size and an optional MIDI file.
    // The options follow here and come first in the next line, so both orders are covered.
    ASSERT_TRUE(parse_run_options({"p.dll", "out.wav", "2.5", "48000", "256", "song.mid", "--float", "--tempo=140",
                                   "--sine=440", "--accumulate", "--chunk", "--editor"},
                                  o, error))
        << error;
    EXPECT_EQ(o.plugin_path, "p.dll");
    EXPECT_EQ(o.wave_path, "out.wav");
    EXPECT_EQ(o.seconds, 2.5);
    EXPECT_EQ(o.sample_rate, 48000);
    EXPECT_EQ(o.block_size, 256);
    EXPECT_EQ(o.midi_path, "song.mid");
    EXPECT_TRUE(o.float_wave && o.accumulate && o.chunk && o.editor);
    EXPECT_EQ(o.tempo, 140.0);
    EXPECT_EQ(o.sine_hz, 440.0);

    // A note reads key:start:length with an optional velocity and channel. The second one is key
    // 64 from 0.5 s for 0.25 s at velocity 90 on channel 2.
    ASSERT_TRUE(parse_run_options({"--notes=60:0:0.5,64:0.5:0.25:90:2", "p.dll", "o.wav", "1", "44100", "64"}, o, error))
        << error;
    ASSERT_EQ(o.notes.size(), 2u);
    EXPECT_EQ(o.notes[1].key, 64);
    EXPECT_EQ(o.notes[1].start, 0.5);
    EXPECT_EQ(o.notes[1].length, 0.25);
    EXPECT_EQ(o.notes[1].velocity, 90);
    EXPECT_EQ(o.notes[1].channel, 2);
    // The line before set --float, so false here means that the parse reset it. The next three
    // checks pin down the values that stand for options not given; for the kill time that is a
    // negative number, as 0 could be a real time.
    EXPECT_FALSE(o.float_wave);
    EXPECT_EQ(o.cycles, 0);
    EXPECT_LT(o.kill_at, 0.0);
    EXPECT_EQ(o.second_seconds, 0.0);

    // The hold option carries two parts, split at the colon into 1.5 seconds and the name "go".
    // The file dialog option may be repeated, and its answers keep the order of the command line.
    ASSERT_TRUE(parse_run_options({"p.dll", "o.wav", "1", "44100", "64", "--cycles=3", "--kill-at=0.5",
                                   "--second-instance=2", "--hold-at=1.5:go", "--file-dialog=a.txt",
                                   "--file-dialog="},
                                  o, error))
        << error;
    EXPECT_EQ(o.cycles, 3);
    EXPECT_EQ(o.kill_at, 0.5);
    EXPECT_EQ(o.second_seconds, 2.0);
    EXPECT_EQ(o.hold_seconds, 1.5);
    EXPECT_EQ(o.hold_until, "go");
    EXPECT_EQ(o.file_dialogs, (std::vector<std::string>{"a.txt", ""}));

    // Each case breaks one rule and names a fragment of the message it should give. Several sit
    // right on a limit: a 4000 Hz sine at a rate of 8000 is exactly half the rate and is refused,
    // as are key 128 and channel 17. Others test the number reading, where 64k has trailing text
    // and 1e999 is too large for a double. The program list 1:0,0.5:1 fails because its times run
    // backwards.
    struct Case {
        std::vector<std::string> args;
        const char* message;
    } bad[] = {
        {{}, "expected a plug-in"},
        {{"p.dll", "o.wav", "1", "44100"}, "expected a plug-in"},
        {{"p.dll", "o.wav", "1", "44100", "64", "a.mid", "b.mid"}, "expected a plug-in"},
        {{"p.dll", "o.wav", "0", "44100", "64"}, "seconds must be"},
        {{"p.dll", "o.wav", "x", "44100", "64"}, "seconds must be"},
        {{"p.dll", "o.wav", "1", "44100.5", "64"}, "the rate must be"},
        {{"p.dll", "o.wav", "1", "1000", "64"}, "the rate must be"},
        {{"p.dll", "o.wav", "1", "44100", "0"}, "the block size must be"},
        {{"p.dll", "o.wav", "1", "44100", "64k"}, "the block size must be"},
        {{"p.dll", "o.wav", "1", "44100", "64", "--loud"}, "unknown option --loud"},
        {{"p.dll", "o.wav", "1", "44100", "64", "--file-dialog"}, "--file-dialog needs"},
        {{"p.dll", "o.wav", "1", "44100", "64", "--float=yes"}, "--float takes no value"},
        {{"p.dll", "o.wav", "1", "44100", "64", "--sine=-1"}, "--sine needs"},
        {{"p.dll", "o.wav", "1", "8000", "64", "--sine=4000"}, "below half the rate"},
        {{"p.dll", "o.wav", "1", "44100", "64", "--tempo=0"}, "--tempo needs"},
        {{"p.dll", "o.wav", "1", "44100", "64", "a.mid", "--notes=60:0:1"}, "either a MIDI file or --notes"},
        {{"p.dll", "o.wav", "1", "44100", "64", "--notes="}, "the note list is empty"},
        {{"p.dll", "o.wav", "1", "44100", "64", "--notes=60:0"}, "expected key:start:length"},
        {{"p.dll", "o.wav", "1", "44100", "64", "--notes=128:0:1"}, "key must be 0 to 127"},
        {{"p.dll", "o.wav", "1", "44100", "64", "--notes=60:-1:1"}, "start must be"},
        {{"p.dll", "o.wav", "1", "44100", "64", "--notes=60:0:0"}, "length must be"},
        {{"p.dll", "o.wav", "1", "44100", "64", "--notes=60:0:1:0"}, "velocity must be"},
        {{"p.dll", "o.wav", "1", "44100", "64", "--notes=60:0:1:100:17"}, "channel must be"},
        {{"p.dll", "o.wav", "1", "44100", "64", "--notes=60:0:1e999"}, "is not a number"},
        {{"p.dll", "o.wav", "1", "44100", "64", "--programs="}, "--programs needs seconds:program"},
        {{"p.dll", "o.wav", "1", "44100", "64", "--programs=1:0,0.5:1"}, "--programs needs seconds:program"},
        {{"p.dll", "o.wav", "1", "44100", "64", "--programs=0:1.5"}, "--programs needs seconds:program"},
        {{"p.dll", "o.wav", "1", "44100", "64", "--programs=-1:0"}, "--programs needs seconds:program"},
        {{"p.dll", "o.wav", "1", "44100", "64", "--cycles=0"}, "--cycles needs"},
        {{"p.dll", "o.wav", "1", "44100", "64", "--kill-at=-1"}, "--kill-at needs"},
        {{"p.dll", "o.wav", "1", "44100", "64", "--second-instance=0"}, "--second-instance needs"},
        {{"p.dll", "o.wav", "1", "44100", "64", "--hold-at=1"}, "--hold-at needs"},
        {{"p.dll", "o.wav", "1", "44100", "64", "--hold-at=-1:go"}, "--hold-at needs"},
    };
    for (const Case& c : bad) {
        // Emptied for each case, so a message left by the one before can't satisfy the search
        // below.
        error.clear();
        EXPECT_FALSE(parse_run_options(c.args, o, error)) << c.message;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    EXPECT_NE(run_usage().find("usage: kv_testhost"), std::string::npos);
}

// At a rate of 1000 a frame is a millisecond, which makes the expected positions easy to read. Key
// 64 runs from 0.5 s to 1 s on channel 3, key 60 from 0 to 1 s on the default channel 1. The list
// gives the later note first, so the result has to be sorted by time.
TEST(HostRun, NotesBecomeTimedMessages) {
    std::vector<HostNote> notes;
    std::string error;
    ASSERT_TRUE(parse_note_list("64:0.5:0.5:90:3,60:0:1", notes, error)) << error;
    const std::vector<TimedMidi> timed = notes_to_timed(notes, 1000.0);
    ASSERT_EQ(timed.size(), 4u);
    // Both notes end at frame 1000, and the expected order has the note-off of key 64 first. The
    // low half of a status byte is the channel less one, so channel 3 gives 0x92 and 0x82.
    const int64_t frames[] = {0, 500, 1000, 1000};
    const uint8_t status[] = {0x90, 0x92, 0x82, 0x80};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(timed[i].frame, frames[i]) << i;
        EXPECT_EQ(timed[i].bytes[0], status[i]) << i;
    }
    EXPECT_EQ(timed[1].bytes[1], 64);
    EXPECT_EQ(timed[1].bytes[2], 90);
    // The third message is a note-off, and its velocity is 0 although its note was struck at 90.
    EXPECT_EQ(timed[2].bytes[2], 0);
}

// Runs the whole path once: notes, sine, chunk and editor go in, and the report, the windows and
// the wave file are checked afterwards. The dummy passes audio through at a gain of 1 and echoes
// its MIDI, so each expected figure follows from the command line.
TEST(HostRun, RendersNotesThroughThePlugin) {
    TempFolder folder;
    RunOptions o;
    std::string error;
    const std::string wave = folder.file("out.wav");
    ASSERT_TRUE(parse_run_options({"dummy", wave, "0.5", "44100", "256", "--sine=441", "--chunk", "--editor",
                                   "--notes=60:0.1:0.2,64:0.2:0.1"},
                                  o, error));
    FakeWindows windows;
    std::ostringstream out;
    ASSERT_EQ(run_host(&dummy_plugin_main, o, out, &windows), 0) << out.str();
    const std::string text = out.str();
    // Half a second at 44100 Hz is 22050 frames. 86 blocks of 256 cover 22016 of them and a short
    // one of 34 makes it 87. Two notes make four messages, an on and an off each, and the echo
    // sends the same four back. A sine at half scale peaks at 0.5, which is 20 log10(0.5) or -6.02
    // dB.
    for (const char* line : {"plug-in: dummy\n", "name: Dummy, vendor: Kelvortan Tests, product: Dummy Plug-in\n",
                             "id: KvDm, version 1, VST 2300, effect, editor, chunks\n",
                             "io: 2 inputs, 2 outputs, 1 parameters, 2 programs\n",
                             "parameter 0: Gain = 1.00 x (1.0000)\n",
                             "rate: 44100 Hz, block: 256, frames: 22050, blocks: 87, call: processReplacing\n",
                             "midi in: 4, midi out: 4\n", "peak: 0.5000 (-6.02 dBFS)\n",
                             "editor: 200 x 100, child window 200 x 100\n",
                             "chunk: 12 bytes, set answered 1, round trip ok\n",
                             "host calls: automate 0, update display 0, io changed 0\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << "in:\n" << text;
    }
    EXPECT_EQ(text.find("non-finite"), std::string::npos);
    EXPECT_GT(windows.pumps, 0);
    EXPECT_TRUE(windows.destroyed);
    // The entry function allocates the plug-in and returns just its AEffect, so a count of 0 shows
    // that the run closed what it opened.
    EXPECT_EQ(DummyPlugin::live, 0);

    const std::vector<uint8_t> bytes = read_bytes(wave);
    // Two channels of 16 bits make 4 bytes a frame after a 44-byte header. The sizes are checked
    // before the fields are read. The field at 4 leaves out the first 8 bytes of the file, hence
    // 36 and not 44; the rate is at 24 and the data size at 40.
    ASSERT_EQ(bytes.size(), 44u + 22050u * 4u);
    EXPECT_EQ(le32(bytes, 4), 36u + 22050u * 4u);
    EXPECT_EQ(le32(bytes, 24), 44100u);
    EXPECT_EQ(le32(bytes, 40), 22050u * 4u);
    // Frame 25 of the 441 Hz sine at half scale, both channels.
    EXPECT_EQ(bytes[44 + 25 * 4], 0x00);
    // At 44100 Hz a 441 Hz sine has a period of 100 frames, so frame 25 is its crest. Half of full
    // scale is 0x4000, stored low byte first: 0x40 is the second byte of the left sample and the
    // fourth of the frame for the right.
    EXPECT_EQ(bytes[44 + 25 * 4 + 1], 0x40);
    EXPECT_EQ(bytes[44 + 25 * 4 + 3], 0x40);
}

// The dummy passes the host's 441 Hz sine through: it sounds at 441 Hz, not
// a semitone higher; a failed note fails the run once the WAVE is written.
TEST(HostRun, ProbesNotesAtTheirPitch) {
    TempFolder folder;
    RunOptions o;
    std::string error;
    const std::string wave = folder.file("probe.wav");
    // Three probes cover the same stretch, from 0.1 s for 0.3 s. The first expects the sine's own
    // pitch, the second a semitone above, 441 times the twelfth root of 2 or 467.22 Hz, and the
    // third names no note and gets a measurement without a verdict.
    ASSERT_TRUE(parse_run_options({"dummy", wave, "0.5", "44100", "256", "--sine=441",
                                   "--probe=0.1:0.3:441,0.1:0.3:467.22,0.1:0.3"},
                                  o, error))
        << error;
    ASSERT_EQ(o.probes.size(), 3u);
    std::ostringstream out;
    // No windows object is passed, as nothing here opens an editor. The result is 1 because of the
    // second probe alone.
    EXPECT_EQ(run_host(&dummy_plugin_main, o, out), 1);
    const std::string text = out.str();
    // A sine of amplitude 0.5 has an rms of 0.5 / sqrt(2), about 0.3536. Some lines are cut short
    // where the digits that follow depend on rounding in the analysis, so the search covers just
    // the stable part.
    for (const char* line : {"probe 0.100+0.300 s: rms 0.353", ", pitch 441.0 Hz, peak 5.00e-01, nonzero ",
                             "probe 0.100+0.300 s: note 441.00 Hz: rms 0.3536, share 100.0%, neighbours ",
                             " dB, peak +0.0 cents: sounds\n",
                             "probe 0.100+0.300 s: 1 of 1 notes sound, holding 100.0% of the power\n",
                             "probe 0.100+0.300 s: note 467.22 Hz: rms 0.000",
                             " cents: DOES NOT SOUND\n",
                             "probe 0.100+0.300 s: 0 of 1 notes sound, holding 0.0% of the power\n",
                             "wrote: ", "error: 1 probed notes do not sound at their pitch\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << " in:\n" << text;
    }
    EXPECT_EQ(text.find("denormal samples"), std::string::npos) << text;
    // The failed probe must not cost the user the rendered audio.
    EXPECT_FALSE(read_bytes(wave).empty());

    // 4000 Hz is exactly half of 8000, so the limit itself is already refused.
    EXPECT_FALSE(parse_run_options({"dummy", wave, "1", "8000", "64", "--probe=0:1:4000"}, o, error));
    EXPECT_NE(error.find("--probe notes must stay below half the rate"), std::string::npos) << error;
    EXPECT_FALSE(parse_run_options({"dummy", wave, "1", "8000", "64", "--probe=0:1:440/"}, o, error));
    EXPECT_NE(error.find("--probe needs start:length"), std::string::npos) << error;
}

// Covers the choices the notes test leaves out: events from a file, float samples and the
// accumulating process call.
TEST(HostRun, PlaysAMidiFileIntoFloatWave) {
    TempFolder folder;
    SmfTrack t;
    // At 96 ticks a quarter and the default 120 bpm, 96 ticks last half a second. That gives the
    // 0.500 s of the report, and the three channel messages give its count; the end of the track
    // isn't one of them.
    t.data(0, {0x90, 60, 100}).data(96, {0x80, 60, 0}).data(0, {0xC0, 3}).end(0);
    const std::vector<uint8_t> song = smf_file(0, 96, {smf_track(t)});
    const std::string mid = folder.file("song.mid");
    std::ofstream(mid, std::ios::binary).write(reinterpret_cast<const char*>(song.data()),
                                               static_cast<std::streamsize>(song.size()));
    RunOptions o;
    std::string error;
    const std::string wave = folder.file("f.wav");
    ASSERT_TRUE(parse_run_options({"dummy", wave, "1", "22050", "100", mid, "--float", "--accumulate"}, o, error));
    std::ostringstream out;
    ASSERT_EQ(run_host(&dummy_plugin_main, o, out), 0) << out.str();
    const std::string text = out.str();
    EXPECT_NE(text.find("midi file: " + mid + ", format 0, 1 tracks, 3 messages, 0.500 s\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("midi in: 3, midi out: 3\n"), std::string::npos) << text;
    EXPECT_NE(text.find("call: process\n"), std::string::npos) << text;
    // No sine was asked for and the dummy makes no sound from notes, so the output stays silent
    // while the messages still go through.
    EXPECT_NE(text.find("peak: 0.0000 (silence)\n"), std::string::npos) << text;
    const std::vector<uint8_t> bytes = read_bytes(wave);
    // A frame is now two 4-byte floats. The header is 58 bytes here, 14 more than for the 16-bit
    // file.
    ASSERT_EQ(bytes.size(), 58u + 22050u * 8u);
    // The format tag sits at 20, after the 12-byte RIFF header and the 8-byte head of the fmt
    // chunk.
    EXPECT_EQ(bytes[20], 3);  // IEEE float
}

// Each command line parses, because the parser does not look at the files; the failure comes from
// the run, as a result of 1 and a line in the report.
TEST(HostRun, ReportsFailures) {
    TempFolder folder;
    RunOptions o;
    std::string error;
    ASSERT_TRUE(parse_run_options({"dummy", folder.file("x.wav"), "1", "44100", "64", folder.file("missing.mid")}, o,
                                  error));
    std::ostringstream missing;
    EXPECT_EQ(run_host(&dummy_plugin_main, o, missing), 1);
    EXPECT_NE(missing.str().find("error: can't open MIDI file"), std::string::npos) << missing.str();

    const std::string bad_mid = folder.file("bad.mid");
    // Four bytes have the right magic but no length or body. The temporary stream closes at the
    // end of the statement, so the file is complete before the run opens it.
    std::ofstream(bad_mid, std::ios::binary) << "MThd";
    ASSERT_TRUE(parse_run_options({"dummy", folder.file("x.wav"), "1", "44100", "64", bad_mid}, o, error));
    std::ostringstream bad;
    EXPECT_EQ(run_host(&dummy_plugin_main, o, bad), 1);
    EXPECT_NE(bad.str().find("header is too short"), std::string::npos) << bad.str();

    // Nobody has created the folder no/dir, so the wave file can't be opened. A hundredth of a
    // second keeps the render at 441 frames.
    ASSERT_TRUE(parse_run_options({"dummy", folder.file("no/dir/x.wav"), "0.01", "44100", "64"}, o, error));
    std::ostringstream unwritable;
    EXPECT_EQ(run_host(&dummy_plugin_main, o, unwritable), 1);
    EXPECT_NE(unwritable.str().find("error: can't create"), std::string::npos) << unwritable.str();
    // Covers all three failed runs: none may leave an instance behind, however far it got.
    EXPECT_EQ(DummyPlugin::live, 0);
}

// The host selects programs during the render from the block that holds
// each time; a program the plug-in lacks fails the run before it.
TEST(HostRun, SelectsProgramsDuringTheRender) {
    TempFolder folder;
    RunOptions o;
    std::string error;
    const std::string wave = folder.file("p.wav");
    // Two changes share the time 0.3 s. Equal times are accepted, and both take effect in list
    // order before the same block, so program 1 is the one that stays.
    ASSERT_TRUE(parse_run_options({"dummy", wave, "0.5", "44100", "256", "--programs=0:1,0.3:0,0.3:1"}, o, error))
        << error;
    ASSERT_EQ(o.programs.size(), 3u);
    EXPECT_EQ(o.programs[1].seconds, 0.3);
    EXPECT_EQ(o.programs[1].program, 0);
    std::ostringstream out;
    ASSERT_EQ(run_host(&dummy_plugin_main, o, out), 0) << out.str();
    // 0.3 s is frame 13230, in the block from 13056.
    EXPECT_NE(out.str().find("program 1 (Second) from frame 0\nprogram 0 (First) from frame 13056\n"
                             "program 1 (Second) from frame 13056\n"),
              std::string::npos)
        << out.str();

    // The dummy's programs are 0 and 1, so 2 is the first index it lacks. The parser can't know
    // that, as the count comes from the plug-in.
    ASSERT_TRUE(parse_run_options({"dummy", wave, "0.5", "44100", "256", "--programs=0.1:2"}, o, error));
    std::ostringstream missing;
    EXPECT_EQ(run_host(&dummy_plugin_main, o, missing), 1);
    EXPECT_NE(missing.str().find("error: program 2 asked for; the plug-in has 2\n"), std::string::npos) << missing.str();
}

// "save-picture" writes what the editor shows as a PNG file.
TEST(HostRun, AnEditorScriptSavesThePicture) {
    TempFolder folder;
    const std::string script = folder.file("picture.txt");
    const std::string picture = folder.file("editor.png");
    std::ofstream(script) << "save-picture " << picture << "\n";
    RunOptions o;
    std::string error;
    // The script option alone is enough to bring up the editor; --editor isn't given.
    ASSERT_TRUE(parse_run_options({"dummy", folder.file("e.wav"), "0.1", "44100", "256", "--editor-script=" + script}, o,
                                  error));
    FakeWindows windows;
    std::ostringstream out;
    ASSERT_EQ(run_host(&dummy_plugin_main, o, out, &windows), 0) << out.str();
    EXPECT_NE(out.str().find("picture: 2 x 1 written to " + picture + "\neditor checks: passed\n"), std::string::npos)
        << out.str();
    const std::vector<uint8_t> png = read_bytes(picture);
    // A PNG file starts with an 8-byte signature, then 4 bytes of length and 4 of chunk type,
    // which puts the width at 16 to 19. The size check keeps the reads below inside the data.
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
    // le32 reads the low byte first, so the four bytes are passed in reverse.
    EXPECT_EQ(le32({png[19], png[18], png[17], png[16]}, 0), 2u);  // the width, big-endian

    // Nowhere to write it: the check fails, and with it the run.
    std::ofstream(script) << "save-picture " << folder.file("no/dir/editor.png") << "\n";
    // Opening the script again replaced its text. The options still hold the same path, so the
    // second run picks up the new command without another parse.
    std::ostringstream failed;
    EXPECT_EQ(run_host(&dummy_plugin_main, o, failed, &windows), 1);
    EXPECT_NE(failed.str().find("editor check failed: no picture written to "), std::string::npos) << failed.str();
}

}  // namespace host_run_test
