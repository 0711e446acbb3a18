// "Wave Recorder" and "Audio Out": the file's header and samples, the time
// limit, failures, the round trip through "Wave Player", and the file read
// by an independent tool.
#include "modules/files/ug_wave_out.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "common/paths.h"
#include "modules/files/ug_wave_in.h"
#include "tests/dsp/dsp_support.h"
#include "tests/files/media_rig.h"
#include "tests/support/failing_file_seam.h"
#include "tests/support/wave_builder.h"

namespace wave_recorder_test {

using namespace media_test;
using dsp_test::apply_defaults;
using dsp_test::FunctionSource;
using dsp_test::Segments;
using dsp_test::set_input;

namespace {

using O = ug_wave_out;

// The constructor leaves the engine open with nothing recorded. The plugs go by number: 0 and 1
// are left and right, 2 the file name without its extension, 3 the format ("0" 16-bit, "1" float)
// and 4 the time limit in seconds. Sources are connected before open() because the connections
// decide between a mono and a stereo file.
struct RecorderRig {
    // A "Wave Recorder" writing "take.wav" from the sources (a null right
    // one stays unconnected).
    RecorderRig(Segments left, Segments right, const std::string& format = "0", const std::string& limit = "4",
                float rate = 44100.0f)
        : r(rate, 64) {
        rec = r.add(new ug_wave_recorder(), 1);
        if (!left.empty()) ug_base::connect_plugs(r.add(new FunctionSource(std::move(left)), 5)->out(), rec->get_plug(0));
        if (!right.empty())
            ug_base::connect_plugs(r.add(new FunctionSource(std::move(right)), 5)->out(), rec->get_plug(1));
        set_input(rec, 2, "take");
        set_input(rec, 3, format);
        set_input(rec, 4, limit);
        apply_defaults(rec);
        r.open();
    }
    // Holds this take only once it is finished, by close() or by the time limit. Until then the
    // samples are in "take.wav.part".
    Bytes file() { return r.app.media.read("take.wav"); }
    MediaRig r;
    ug_wave_out* rec;
};

Segments stream(std::function<float(uint32_t)> f) { return {{0, ST_RUN, std::move(f)}}; }

// i counts samples, not frames: in a stereo file even ones are left and odd ones right. The 44 is
// the length of the header.
int16_t sample16(const Bytes& f, size_t i) { return static_cast<int16_t>(f[44 + 2 * i] | (f[45 + 2 * i] << 8)); }
uint32_t le32(const Bytes& f, size_t at) {
    // The top byte is widened before its shift because a byte promotes to int, where 0x80 << 24
    // would not fit.
    return f[at] | (f[at + 1] << 8) | (f[at + 2] << 16) | (static_cast<uint32_t>(f[at + 3]) << 24);
}

// Spelled out byte by byte, since the other tests build their expected header with the writer's
// own function and would not notice an error in it. For 1000 stereo frames the data is 4000 bytes
// (0x0FA0), the RIFF size 36 more (0x0FC4), the rate 44100 (0xAC44) and the bytes per second
// 176400 (0x2B110).
TEST(WaveRecorder, HeaderBytesOfA16BitStereoFile) {
    RecorderRig t(stream([](uint32_t) { return 0.1f; }), stream([](uint32_t) { return -0.1f; }));
    t.r.run(1000);
    t.r.close();
    const Bytes f = t.file();
    ASSERT_EQ(f.size(), 44u + 4 * 1000);
    const uint8_t expected[44] = {'R', 'I', 'F', 'F', 0xC4, 0x0F, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                  16, 0, 0, 0, 1, 0, 2, 0, 0x44, 0xAC, 0, 0, 0x10, 0xB1, 2, 0, 4, 0, 16, 0,
                                  'd', 'a', 't', 'a', 0xA0, 0x0F, 0, 0};
    EXPECT_EQ(0, std::memcmp(f.data(), expected, 44));
    // 0.1 * 32768 = 3276.8 is rounded to the nearest value, not cut off, and the left sample comes
    // first.
    EXPECT_EQ(sample16(f, 0), 3277);
    EXPECT_EQ(sample16(f, 1), -3277);
}

// Values are scaled by 32768 and then held to 32735 on either side, so full scale and anything
// beyond it store the same number. Not a number is stored as 0.
TEST(WaveRecorder, SixteenBitValuesAreLimited) {
    struct Case {
        float value;
        int16_t stored;
    } cases[] = {{1.0f, 32735}, {2.0f, 32735}, {-1.0f, -32735}, {-5.0f, -32735}, {0.0f, 0}, {0.5f, 16384},
                 {std::nanf(""), 0}};
    for (const Case& c : cases) {
        const float v = c.value;
        RecorderRig t(stream([v](uint32_t) { return v; }), {});
        t.r.run(64);
        t.r.close();
        const Bytes f = t.file();
        ASSERT_EQ(f.size(), 44u + 2 * 64) << "mono: nothing on Right";
        EXPECT_EQ(f[22], 1);
        EXPECT_EQ(sample16(f, 10), c.stored) << c.value;
    }
}

TEST(WaveRecorder, FloatFilesKeepTheValue) {
    RecorderRig t(stream([](uint32_t) { return 2.0f; }), {}, "1");
    t.r.run(64);
    t.r.close();
    const Bytes f = t.file();
    ASSERT_EQ(f.size(), 44u + 4 * 64);
    EXPECT_EQ(f[20], 3) << "IEEE float";
    EXPECT_EQ(f[34], 32);
    float v;
    // Sample 5 of a mono float file starts 4 * 5 bytes after the header. It is copied out because
    // the byte buffer promises no float at that address.
    std::memcpy(&v, f.data() + 44 + 4 * 5, 4);
    // The float format skips the limiting that would hold this value to 32735 in a 16-bit file.
    EXPECT_EQ(v, 2.0f) << "+20 V, not limited";
}

// A connected right input makes the file stereo even when left is silent. Writing it as mono would
// lose the side the sound was on, so the left samples are stored as zeros.
TEST(WaveRecorder, OnlyRightConnectedIsStereo) {
    RecorderRig t({}, stream([](uint32_t) { return 0.5f; }));
    t.r.run(64);
    t.r.close();
    const Bytes f = t.file();
    EXPECT_EQ(f[22], 2);
    EXPECT_EQ(sample16(f, 0), 0);
    EXPECT_EQ(sample16(f, 1), 16384);
}

// The limit of 4 s is 176400 samples, so sample 176399 is the last one taken. The 5000 samples run
// after it must not reach the file, and the finished take stands under its own name before close()
// is called.
TEST(WaveRecorder, TimeLimitFinishesTheFileAndTheEngineRuns) {
    RecorderRig t(stream([](uint32_t n) { return (n % 100) * 0.001f; }), {}, "0", "4");
    t.r.run(44100 * 4 + 5000);
    EXPECT_EQ(t.rec->stop_request_time(), 176399) << "4 s at 44.1 kHz: the request at the limit's last sample";
    EXPECT_FALSE(t.rec->recording()) << "finished at the limit";
    const Bytes f = t.file();
    ASSERT_EQ(f.size(), 44u + 2 * 176400);
    EXPECT_EQ(le32(f, 40), 2u * 176400);
    EXPECT_EQ(le32(f, 4), 2u * 176400 + 36);
    // The last sample has n % 100 = 99, so the file ends on the sample the limit names and not one
    // earlier or later.
    EXPECT_EQ(sample16(f, 176399), wav_writer::to_pcm16(99 * 0.001f));
    EXPECT_FALSE(t.r.rig.master.queue_refused()) << "the panel keeps talking to the engine";
    t.r.close();
    // The take ended at the limit, so close() has nothing left to write and must not finish or
    // replace the file a second time.
    EXPECT_EQ(t.file(), f) << "closing leaves the finished file alone";
    EXPECT_TRUE(t.r.app.messages.empty());
}

TEST(WaveRecorder, ShortRunsAndManyFlushes) {
    // Mono 16-bit is written 1024 frames at a time. 1023 leaves everything for close() to write,
    // 1024 leaves nothing, 1025 leaves one frame, and 5000 makes four full writes with 904 frames
    // over.
    for (int n : {1, 63, 1023, 1024, 1025, 5000}) {
        RecorderRig t(stream([](uint32_t i) { return (i % 1000) / 32768.0f; }), {});
        t.r.run(n);
        t.r.close();
        const Bytes f = t.file();
        ASSERT_EQ(f.size(), 44u + 2 * static_cast<size_t>(n)) << n;
        // The source is a whole number over 32768, so it is stored without rounding and each
        // sample must match its index; a frame lost or doubled between two writes would show.
        for (int i = 0; i < n; ++i) ASSERT_EQ(sample16(f, static_cast<size_t>(i)), i % 1000) << n << " " << i;
    }
}

// The folder does not exist, so the take cannot be opened. The engine still runs on for 5000
// samples, and neither they nor close() may repeat the message.
TEST(WaveRecorder, FileErrorsAreReportedOnceAndTheEngineRuns) {
    MediaRig r;
    auto* rec = r.add(new ug_wave_recorder());
    set_input(rec, 2, "no/such/folder/take");
    apply_defaults(rec);
    r.open();
    r.run(5000);
    r.close();
    ASSERT_EQ(r.app.messages.size(), 1u);
    EXPECT_EQ(r.app.messages[0], "ug_wave_recorder : File open error : " + r.app.media.path("no/such/folder/take.wav"));
    EXPECT_FALSE(r.rig.master.queue_refused());
}

// A whole take that cannot take the file's place (a player holds the file)
// is kept beside it under the first free name, with one message.
TEST(WaveRecorder, AWholeTakeThatCannotReplaceAHeldFileIsKept) {
    MediaRig r(44100.0f, 64);
    std::ofstream(r.app.media.path("take.wav"), std::ios::binary) << "held";
    // The seam is set up after "held" is written and stays alive until the test ends, so that it
    // covers close(). That is where this take tries to replace the file, since 1000 samples are
    // far short of the 4 s limit.
    FailingFileSeam seam(FailingFileSeam::Fault::target_held);
    seam.held = host_path(r.app.media.path("take.wav"));
    auto* rec = r.add(new ug_wave_recorder(), 1);
    ug_base::connect_plugs(r.add(new FunctionSource(stream([](uint32_t) { return -0.5f; })), 5)->out(),
                           rec->get_plug(0));
    set_input(rec, 2, "take");
    apply_defaults(rec);
    r.open();
    r.run(1000);
    r.close();
    const std::string kept = r.app.media.path("take (recovered 1).wav");
    EXPECT_EQ(r.app.media.read("take (recovered 1).wav").size(), 44u + 2000u);
    EXPECT_EQ(r.app.media.read("take.wav"), (Bytes{'h', 'e', 'l', 'd'}));
    ASSERT_EQ(r.app.messages.size(), 1u);
    EXPECT_EQ(r.app.messages[0], "ug_wave_recorder : The take could not replace the file; it was kept as " + kept);
}

void put_file(MediaRig& r, const std::string& name, const Bytes& bytes) {
    // Binary mode, so that Windows does not turn a byte 0x0A of the samples into two.
    std::ofstream(r.app.media.path(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A recorder in `r` writing "take.wav" (16-bit) from a constant on the left
// and, when given, one on the right.
ug_wave_out* add_recorder(MediaRig& r, float left, const float* right = nullptr, const std::string& limit = "4") {
    // Leaves open() to the caller, so that a second recorder or another input can still be added
    // before the engine starts.
    auto* rec = r.add(new ug_wave_recorder(), 1);
    ug_base::connect_plugs(r.add(new FunctionSource(stream([left](uint32_t) { return left; })), 5)->out(),
                           rec->get_plug(0));
    if (right) {
        // Copied so that the source, which lives as long as the engine, does not hold on to the
        // caller's pointer.
        const float v = *right;
        ug_base::connect_plugs(r.add(new FunctionSource(stream([v](uint32_t) { return v; })), 5)->out(),
                               rec->get_plug(1));
    }
    set_input(rec, 2, "take");
    set_input(rec, 4, limit);
    apply_defaults(rec);
    return rec;
}

// The whole file a take of constant samples should leave, for comparing byte by byte. The header's
// length counts bytes: 300 stereo frames are 300 * 2 * 2 = 1200. A float level of 0.25 is given
// here as 8192, and -0.5 as -16384.
Bytes take_of(int frames, int16_t left, const int16_t* right = nullptr) {
    const int channels = right ? 2 : 1;
    Bytes f(44);
    wav_writer::header_bytes(f.data(), channels, false, 44100, static_cast<uint32_t>(frames * 2 * channels));
    for (int i = 0; i < frames; ++i) {
        put_le16(f, static_cast<uint16_t>(left));
        if (right) put_le16(f, static_cast<uint16_t>(*right));
    }
    return f;
}

std::vector<std::string> files_in(const MediaRig& r) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(r.app.media.folder.path()))
        names.push_back(e.path().filename().string());
    // A directory is listed in no particular order, so the names are sorted before they are
    // compared with a list.
    std::sort(names.begin(), names.end());
    return names;
}

#ifndef _WIN32
// The file as `sox --i` sees it: channels, rate, precision, samples.
std::string sox_info(const std::string& path) {
    std::string out;
    const std::string command = "sox --i " + path + " 2>&1";
    if (FILE* p = popen(command.c_str(), "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, p)) {
            std::string s(line);
            // rfind with position 0 matches at the line's start only, so a key that appears later
            // in a line, such as inside the path, is not taken.
            for (const char* key : {"Channels", "Sample Rate", "Precision", "Duration", "Sample Encoding"})
                if (s.rfind(key, 0) == 0) out += s;
        }
        pclose(p);
    }
    return out;
}

// The samples of each channel sox reads from the file, or -1 when it
// cannot read it.
long sox_samples(const std::string& path) {
    long samples = -1;
    if (FILE* p = popen(("sox --i -s '" + path + "' 2>/dev/null").c_str(), "r")) {
        if (std::fscanf(p, "%ld", &samples) != 1) samples = -1;
        // sox can print something and still fail, so its exit status decides as well; pclose waits
        // for it to end.
        if (pclose(p) != 0) samples = -1;
    }
    return samples;
}
#endif

// Frames as sox reads them from the file, where sox is here.
void expect_sox_reads(const std::string& path, long frames) {
#ifndef _WIN32
    // Without sox this check passes silently; the byte comparisons beside it still run.
    if (std::system("sox --version >/dev/null 2>&1") != 0) return;
    EXPECT_EQ(sox_samples(path), frames) << path;
#endif
}

using Fault = FailingFileSeam::Fault;

// A take that meets a write, close or rename failure leaves the file of the
// last take as it was and what reached the disk beside it (a full disk ends
// the take there), with one message; while recording the last take stays
// readable under its name.
TEST(WaveRecorder, AFailedTakeKeepsTheLastOne) {
    // The last take's level differs from the new one's, so a file replaced by mistake cannot look
    // untouched.
    const Bytes last = take_of(1000, 8192);
    // The room counts the header too. With 100 bytes, 56 are left for samples, which is 28 mono
    // frames; with 44 + 2048 + 1000 the first write fits whole and the second in part, giving 3048
    // / 2 = 1524 frames. With no room at all nothing reaches the disk, so no file is kept. The
    // last two rows fail after the samples are written, so all 3000 frames survive.
    const struct {
        Fault fault;
        uint64_t room;
        int frames;  // of the take beside the file (-1: none)
        const char* beside;
        const char* message;  // its text before the name of the file beside
    } cases[] = {
        {Fault::disk_full, 0, -1, nullptr, "Error writing file"},
        {Fault::disk_full, 100, 28, "take (recovered 1).wav", "Error writing file; what reached the disk was kept as "},
        {Fault::disk_full, 44 + 2048 + 1000, 1524, "take (recovered 1).wav",
         "Error writing file; what reached the disk was kept as "},
        {Fault::read_only_folder, 0, -1, nullptr, "File open error : "},
        {Fault::close_fails, 0, 3000, "take (recovered 1).wav",
         "Error writing file; what reached the disk was kept as "},
        {Fault::replace_fails, 0, 3000, "take.wav.part", "The take could not replace the file; it stays in "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.message) + " " + std::to_string(c.room));
        MediaRig r(44100.0f, 64);
        put_file(r, "take.wav", last);
        // Set up after the last take is written, so that the fault meets the recorder's own file
        // calls and not the preparation.
        FailingFileSeam seam(c.fault, c.room);
        add_recorder(r, -0.5f);
        r.open();
        r.run(3000);
        // Checked while the engine is still open and again after close(), because a take may fail
        // during a write or only when it is finished.
        EXPECT_EQ(r.app.media.read("take.wav"), last);
        r.close();
        EXPECT_EQ(r.app.media.read("take.wav"), last);
        std::string message = std::string("ug_wave_recorder : ") + c.message;
        // The message for a file that cannot be opened names the take's own file, as nothing is
        // kept beside it.
        if (c.fault == Fault::read_only_folder) message += r.app.media.path("take.wav");
        if (c.beside) message += r.app.media.path(c.beside);
        if (c.fault == Fault::replace_fails) message += " until the next take keeps it";
        EXPECT_EQ(r.app.messages, std::vector<std::string>{message});
        std::vector<std::string> files{"take.wav"};
        if (c.beside) files.push_back(c.beside);
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files_in(r), files);
        if (!c.beside) continue;
        // Comparing the whole file also checks its header: its lengths must describe the frames
        // that were kept, not those the recorder was given.
        EXPECT_EQ(r.app.media.read(c.beside), take_of(c.frames, -16384));
        expect_sox_reads(r.app.media.path(c.beside), c.frames);
    }
}

// Hosts start and stop the engine without audio between (a scan, a project
// loaded, a new rate): the file of the last take stays as it was.
TEST(WaveRecorder, AStartWithoutAudioKeepsTheLastTake) {
    // A start and a stop with no samples between must not replace the last take with an empty one,
    // nor leave a ".part" or a message behind.
    const Bytes last = take_of(1000, 8192);
    MediaRig r;
    put_file(r, "take.wav", last);
    add_recorder(r, -0.5f);
    r.open();
    r.close();
    EXPECT_EQ(r.app.media.read("take.wav"), last);
    EXPECT_EQ(files_in(r), std::vector<std::string>{"take.wav"});
    EXPECT_TRUE(r.app.messages.empty());
}

// While a take is written, every write leaves it a whole WAVE file up to
// that write: what a process that ended there leaves behind.
TEST(WaveRecorder, EveryWriteBringsTheHeaderUpToDate) {
    const float right = -0.25f;
    for (const char* format : {"0", "1"}) {
        SCOPED_TRACE(format);
        const bool floats = format[0] == '1';
        // A write is 2048 bytes. A stereo frame takes 8 bytes as floats and 4 as 16-bit samples,
        // which gives 256 and 512 frames.
        const int interval = floats ? 256 : 512;  // frames a write, stereo
        MediaRig r;
        auto* rec = add_recorder(r, 0.5f, &right);
        // Set before open(), since the format is fixed for the take when the engine starts.
        set_input(rec, 3, format);
        r.open();
        for (int at : {interval / 2, interval * 3 + 5, interval * 20 + 100}) {
            // The list holds positions from the start of the take, so what has already run is
            // taken off.
            r.run(at - static_cast<int>(r.rig.master.master_clock()));
            const Bytes part = r.app.media.read("take.wav.part");
            // The integer division drops the frames still waiting in memory: at 512 * 3 + 5 = 1541
            // frames, 1536 are on the disk, which is 6144 bytes in 16-bit stereo.
            const uint32_t data = static_cast<uint32_t>(at / interval * interval) * (floats ? 8 : 4);
            if (data == 0) {
                EXPECT_TRUE(part.empty()) << "nothing written yet";
                continue;
            }
            ASSERT_EQ(part.size(), 44u + data) << at;
            Bytes header(44);
            wav_writer::header_bytes(header.data(), 2, floats, 44100, data);
            // The header must give the length written so far. If it were filled in only at
            // close(), a process that ended here would leave samples that no player could measure.
            EXPECT_TRUE(std::equal(header.begin(), header.end(), part.begin())) << at;
            EXPECT_TRUE(r.app.media.read("take.wav").empty());
        }
        r.close();
        // close() adds the last 100 frames, which did not fill a write, and brings the length up
        // to date once more.
        EXPECT_EQ(le32(r.app.media.read("take.wav"), 40), static_cast<uint32_t>(interval * 20 + 100) * (floats ? 8 : 4));
    }
}

// What a take cut short leaves (the process ended while it was written),
// whichever take's ".part" it is, is finished by the next take of that
// file and kept beside it; one of another form is kept as it is. The file
// of the last take stays until the new take replaces it.
TEST(WaveRecorder, ATakeCutShortIsKeptBesideTheFile) {
    const int16_t right = -16384;
    const Bytes left_behind = take_of(2560, 8192, &right);  // five writes of stereo 16-bit
    // Three bytes of a four-byte frame. They have to be cut off, or the file would end in the
    // middle of a frame.
    Bytes part_frame = left_behind;
    part_frame.insert(part_frame.end(), {1, 2, 3});
    // With its header all zeros the file does not tell its format, so the recorder's own is used.
    // That gives the expected header only because the recorder below is stereo and 16-bit as well.
    Bytes no_header = left_behind;
    std::fill(no_header.begin(), no_header.begin() + 44, 0);
    Bytes foreign = left_behind;
    // Another form at the start means the bytes after it cannot be judged, so this one must come
    // through unchanged, under the new name alone.
    std::memcpy(foreign.data(), "RIFX", 4);
    const struct {
        const char* what;
        const char* name;
        Bytes part;
        Bytes kept;
    } cases[] = {{"as the process left it", "take.wav.part", left_behind, left_behind},
                 {"a part of a frame at its end", "take.wav.part", part_frame, left_behind},
                 {"a header never written (older builds): the recorder's format", "take.wav.part", no_header,
                  left_behind},
                 {"left by a second take", "take.wav.2.part", left_behind, left_behind},
                 {"not of the recorder's form", "take.wav.7.part", foreign, foreign}};
    const float r_value = -0.5f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MediaRig r;
        const Bytes last = take_of(100, 1);
        put_file(r, "take.wav", last);
        put_file(r, c.name, c.part);
        add_recorder(r, 0.25f, &r_value);
        r.open();
        // The unfinished take is already kept when open() returns, before a sample is recorded, so
        // the new take cannot write over it.
        EXPECT_EQ(r.app.media.read("take (recovered 1).wav"), c.kept);
        EXPECT_EQ(r.app.media.read("take.wav"), last);
        r.run(300);
        r.close();
        // The new take has the same levels as the one cut short but 300 frames instead of 2560, so
        // its length tells that nothing of the old one was carried over.
        EXPECT_EQ(r.app.media.read("take.wav"), take_of(300, 8192, &right));
        EXPECT_EQ(r.app.media.read("take (recovered 1).wav"), c.kept);
        // No ".part" is left, neither the old take's, whatever number it had, nor the new one's.
        EXPECT_EQ(files_in(r), (std::vector<std::string>{"take (recovered 1).wav", "take.wav"}));
        EXPECT_EQ(r.app.messages, std::vector<std::string>{"ug_wave_recorder : An unfinished take was kept as " +
                                                           r.app.media.path("take (recovered 1).wav")});
    }
}

// Two instances of a patch recording one file at once: both takes are
// kept, the one finished first in the file, the other beside it, with one
// message.
TEST(WaveRecorder, TwoTakesOfOneFileAtOnce) {
    // Both recorders write at the same time, so each needs a ".part" of its own. The first reaches
    // its limit at 0.05 * 44100 = 2205 samples and takes the file's name; the second finds at
    // close() that the file has changed since it began and must not replace it.
    MediaRig r;
    add_recorder(r, 0.25f, nullptr, "0.05");  // finishes at 2205 samples
    add_recorder(r, -0.5f);
    r.open();
    r.run(3000);
    // Checked while the second recorder is still running: its samples must not show up in the
    // finished file.
    EXPECT_EQ(r.app.media.read("take.wav"), take_of(2205, 8192));
    r.run(2000);
    r.close();
    EXPECT_EQ(r.app.media.read("take.wav"), take_of(2205, 8192));
    // All 5000 frames from both runs, so the first take's finishing has not interrupted the
    // second.
    EXPECT_EQ(r.app.media.read("take (recovered 1).wav"), take_of(5000, -16384));
    EXPECT_EQ(files_in(r), (std::vector<std::string>{"take (recovered 1).wav", "take.wav"}));
    EXPECT_EQ(r.app.messages,
              std::vector<std::string>{"ug_wave_recorder : Another take replaced the file while this one was recorded; "
                                       "this one was kept as " +
                                       r.app.media.path("take (recovered 1).wav")});
}

// The name is fixed for the take that is running, so a change to it brings a message instead of a
// new file. The first run makes sure the recorder is at work when the change arrives, and the
// second lets the engine take it in.
TEST(WaveRecorder, ChangesWhileRunningWaitForTheNextStart) {
    RecorderRig t(stream([](uint32_t) { return 0.0f; }), {});
    t.r.run(128);
    t.rec->get_plug(2)->post_value_text("other");
    t.r.run(128);
    ASSERT_EQ(t.r.app.messages.size(), 1u);
    EXPECT_EQ(t.r.app.messages[0], "ug_wave_recorder : For change to take effect, Restart sound");
}

TEST(WaveRecorder, StatisticsAtClose) {
    RecorderRig t(stream([](uint32_t) { return 0.0f; }), {});
    // Turns the statistics on; without it a take that goes well closes without a message.
    t.rec->get_plug(6)->set_value_from_text("1");
    t.r.run(44100);
    t.r.close();
    ASSERT_EQ(t.r.app.messages.size(), 1u);
    // Only the start is compared, because the time the rendering took differs from run to run.
    // 44100 samples at the engine's rate are the 1.0 seconds.
    EXPECT_EQ(t.r.app.messages[0].rfind("ug_wave_recorder : 1.0 seconds of sound rendered in ", 0), 0u)
        << t.r.app.messages[0];
}

// On this module input 3 carries the mode and not the file format. Neither mode makes a file,
// though a name is given.
TEST(AudioOut, SpeakerModeWritesNothingAndNoAudioOnlyCounts) {
    for (const char* mode : {"1", "2"}) {
        MediaRig r;
        auto* out = r.add(new ug_wave_out());
        set_input(out, 2, "take");
        set_input(out, 3, mode);
        set_input(out, 4, "0.01");
        apply_defaults(out);
        r.open();
        r.run(2000);
        r.close();
        EXPECT_TRUE(r.app.media.read("take.wav").empty()) << mode;
        // In mode 2 the limit still counts: 0.01 s is 441 samples, so the stop is requested at
        // sample 440. In mode 1 none is requested, and the time stays at -1 though 2000 samples
        // have run.
        EXPECT_EQ(out->stop_request_time(), mode[0] == '2' ? 440 : -1) << mode;
        EXPECT_FALSE(r.rig.master.queue_refused()) << mode;
    }
}

// Joins the recorder to the player, so that a scale or an offset wrong in one of them shows.
TEST(WaveRoundTrip, RecordedRampPlaysBackFrameAlignedAtHalfLevel) {
    // A 16-bit stereo ramp (left rising, right falling) recorded, then
    // played at 5 V.
    auto up = [](uint32_t n) { return static_cast<float>(n % 20000) / 32768.0f; };
    auto down = [](uint32_t n) { return -static_cast<float>(n % 20000) / 32768.0f; };
    RecorderRig t(stream(up), stream(down), "0", "1");
    t.r.run(44100);
    t.r.close();
    const Bytes f = t.file();
    ASSERT_EQ(f.size(), 44u + 4 * 44100);

    MediaRig play;
    play.app.media.memory["take.wav"] = f;
    auto* player = play.add(new ug_wave_player());
    set_input(player, ug_wave_in::PN_FILE_NAME, "take.wav");
    apply_defaults(player);
    play.open();
    std::vector<float> left, right;
    // 689 whole blocks make 44096 samples, so the last one compared is frame 44096 and the end of
    // the 44100 frames is not reached.
    for (int b = 0; b < 44100 / 64; ++b) {
        play.rig.master.run_sub_blocks(64);
        const float* l = player->get_plug(ug_wave_in::PN_LEFT)->get_buffer();
        const float* r = player->get_plug(ug_wave_in::PN_RIGHT)->get_buffer();
        left.insert(left.end(), l, l + 64);
        right.insert(right.end(), r, r + 64);
    }
    double worst = 0.0;
    for (size_t n = 0; n < left.size(); ++n) {
        // Output n is frame n + 1, and playing halves the level, hence the factor 0.5 below.
        const uint32_t frame = static_cast<uint32_t>(n + 1);
        worst = std::max(worst, std::fabs(left[n] - 0.5 * up(frame)));
        worst = std::max(worst, std::fabs(right[n] - 0.5 * down(frame)));
    }
    EXPECT_LT(worst, 1e-6) << "within the interpolation's rounding";
}


TEST(WaveRecorder, AnIndependentToolReadsTheFiles) {
#ifdef _WIN32
    GTEST_SKIP() << "sox is checked in the native build";
#else
    if (std::system("sox --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "sox is not installed (tools/setup.sh installs it)";
    // The engine runs for twice the limit of 0.5 s, so sox has to find 0.5 * 48000 = 24000 samples
    // and not 48000.
    RecorderRig pcm(stream([](uint32_t) { return 0.25f; }), stream([](uint32_t) { return -0.25f; }), "0", "0.5",
                    48000.0f);
    pcm.r.run(48000);
    pcm.r.close();
    EXPECT_EQ(sox_info(pcm.r.app.media.path("take.wav")),
              "Channels       : 2\n"
              "Sample Rate    : 48000\n"
              "Precision      : 16-bit\n"
              "Duration       : 00:00:00.50 = 24000 samples ~ 37.5 CDDA sectors\n"
              "Sample Encoding: 16-bit Signed Integer PCM\n");
    // Mono float at another rate: 0.25 * 44100 = 11025 samples. The comparison is with sox's own
    // wording, spaces included, so the expected text depends on how sox prints it.
    RecorderRig flt(stream([](uint32_t) { return 0.25f; }), {}, "1", "0.25", 44100.0f);
    flt.r.run(44100);
    flt.r.close();
    EXPECT_EQ(sox_info(flt.r.app.media.path("take.wav")),
              "Channels       : 1\n"
              "Sample Rate    : 44100\n"
              "Precision      : 25-bit\n"
              "Duration       : 00:00:00.25 = 11025 samples = 18.75 CDDA sectors\n"
              "Sample Encoding: 32-bit Floating Point PCM\n");
#endif
}

}  // namespace

}  // namespace wave_recorder_test
