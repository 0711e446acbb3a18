// "Wave Player" and "Audio In": the formats the reader takes and refuses,
// positions through the interpolator, pitch, loops, streaming over many
// buffers, and the "Soundcard In" mode.
#include "modules/files/ug_wave_in.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "common/cfile.h"
#include "tests/dsp/dsp_support.h"
#include "tests/files/media_rig.h"
#include "tests/support/wave_builder.h"

namespace wave_player_test {

using namespace media_test;
using dsp_test::apply_defaults;
using dsp_test::constant;
using dsp_test::FunctionSource;
using dsp_test::set_input;

namespace {

using W = ug_wave_in;

// Full scale 1.0f stands for 10 V, so volts(5) is exactly 0.5f. The division is done in double and
// rounded once; volts(6) is then the float nearest 0.6, which is why the tests away from 5 V
// compare within a tolerance.
float volts(double v) { return static_cast<float>(v / 10.0); }

// Frames 0, 1, 2, ... (times `scale`) as 16-bit samples, interleaved with
// their negatives on a second channel.
Bytes ramp16(int frames, int channels, int scale = 1) {
    std::vector<int16_t> s;
    for (int i = 0; i < frames; ++i) {
        // i * scale has to stay within 32767, or the cast wraps and the ramp stops rising. The
        // steepest use here ends at 2999 * 8 = 23992.
        s.push_back(static_cast<int16_t>(i * scale));
        if (channels == 2) s.push_back(static_cast<int16_t>(-i * scale));
    }
    return pcm16(s);
}

// The constructor returns with the engine open and the file loaded but no audio run, so a test can
// question the reader before it calls run(). Repeated runs append, so left[n] is output sample n
// counted from the start.
struct PlayerRig {
    // A "Wave Player" reading "in.wav"; the gate and pitch follow their
    // segments (unconnected when empty: their defaults, 1 V and 5 V).
    PlayerRig(const Bytes& file, dsp_test::Segments gate = {}, dsp_test::Segments pitch = {}, float rate = 44100.0f)
        : r(rate, 64) {
        // The file has to be in place before open(), which loads it.
        r.app.media.memory["in.wav"] = file;
        player = r.add(new ug_wave_player(), 2);
        if (!gate.empty()) ug_base::connect_plugs(r.add(new FunctionSource(std::move(gate)), 5)->out(), player->get_plug(W::PN_GATE));
        if (!pitch.empty())
            ug_base::connect_plugs(r.add(new FunctionSource(std::move(pitch)), 5)->out(), player->get_plug(W::PN_PITCH));
        set_input(player, W::PN_FILE_NAME, "in.wav");
        apply_defaults(player);
        r.open();
    }
    // n samples of both outputs.
    void run(int n) {
        // Whole blocks of 64 are run, so n is rounded up: run(30000) makes 469 blocks and leaves
        // 30016 samples in each vector.
        for (int i = 0; i < n; i += 64) {
            r.rig.master.run_sub_blocks(64);
            // The plug's buffer holds one block that the next one overwrites, so it is copied out
            // after each block rather than at the end.
            const float* l = player->get_plug(W::PN_LEFT)->get_buffer();
            const float* rr = player->get_plug(W::PN_RIGHT)->get_buffer();
            left.insert(left.end(), l, l + 64);
            right.insert(right.end(), rr, rr + 64);
        }
    }
    MediaRig r;
    ug_wave_in* player;
    std::vector<float> left, right;
};

// Drives the reader directly from memory, without an engine, so a failing row points at the
// parsing or the sample conversion. A refused row must give its exact message and leave the reader
// closed; an accepted one must give an empty message and a first sample equal to the expected
// value to the last bit.
TEST(WavePlayer, FormatTable) {
    struct Case {
        const char* what;
        WaveLayout layout;
        const char* message;  // null: loads
        float first;          // the first sample in the buffer (full scale 1.0)
    };
    auto layout = [](uint16_t tag, uint16_t channels, uint16_t bits, Bytes data) {
        WaveLayout w;
        w.tag = tag;
        w.channels = channels;
        w.bits = bits;
        w.data = std::move(data);
        return w;
    };
    WaveLayout no_data = layout(1, 1, 16, pcm16({1}));
    no_data.has_data = false;
    WaveLayout no_format = layout(1, 1, 16, pcm16({1}));
    no_format.has_format = false;
    // Both chunks before the data have an odd length, 13 and 3 bytes. RIFF pads such a chunk to an
    // even length, and a reader that does not skip the pad byte looks for the next chunk one byte
    // too early. The sample 16384 / 32768 gives the 0.5 expected.
    WaveLayout odd_chunk = layout(1, 1, 16, pcm16({16384}));
    odd_chunk.before.push_back(riff_chunk("LIST", {'I', 'N', 'F', 'O', 'I', 'N', 'A', 'M', 1, 0, 0, 0, 'x'}));
    odd_chunk.before.push_back(riff_chunk("junk", {1, 2, 3}));
    // 8-bit samples are centred on 128 and divided by 256, so they reach half of full scale: 0
    // gives -128 / 256 = -0.5 and 255 gives 127 / 256. 16-bit samples are divided by 32768, so
    // -32768 gives -1.0.
    const Case cases[] = {
        {"8-bit 128", layout(1, 1, 8, pcm8({128, 0, 255})), nullptr, 0.0f},
        {"8-bit 0", layout(1, 1, 8, pcm8({0})), nullptr, -0.5f},
        {"8-bit 255", layout(1, 1, 8, pcm8({255})), nullptr, 127.0f / 256.0f},
        {"16-bit", layout(1, 1, 16, pcm16({-32768})), nullptr, -1.0f},
        {"float 32", layout(3, 2, 32, float32({0.75f, -0.25f})), nullptr, 0.75f},
        // A float tag on 8 or 16 bits: read as PCM of that size.
        {"tag 3 at 16 bits", layout(3, 1, 16, pcm16({-32768, 16384})), nullptr, -1.0f},
        {"tag 3 at 8 bits", layout(3, 2, 8, pcm8({0, 255})), nullptr, -0.5f},
        {"float not a number", layout(3, 1, 32, float32({std::nanf("")})), nullptr, 0.0f},
        {"odd-sized chunks before data", odd_chunk, nullptr, 0.5f},
        {"24-bit PCM", layout(1, 1, 24, {1, 2, 3}),
         "This WAVE file format is not supported.  Convert it to 16 bit uncompressed mono or stereo.", 0},
        {"32-bit PCM", layout(1, 1, 32, {1, 2, 3, 4}),
         "This WAVE file format is not supported.  Convert it to 16 bit uncompressed mono or stereo.", 0},
        {"tag 3 at 64 bits", layout(3, 1, 64, Bytes(8, 0)),
         "This WAVE file format is not supported.  Convert it to PCM or Float.", 0},
        {"tag 3 at 24 bits", layout(3, 1, 24, Bytes(3, 0)),
         "This WAVE file format is not supported.  Convert it to PCM or Float.", 0},
        {"ADPCM", layout(2, 1, 4, Bytes(2, 0)), "This WAVE file format is not supported.  Convert it to PCM or Float.", 0},
        {"3 channels", layout(1, 3, 16, Bytes(6, 0)), "Multichannel WAVE file format is not supported", 0},
        {"0 channels", layout(1, 0, 16, Bytes(6, 0)), "This is not a valid WAVE file format", 0},
        {"missing data", no_data, "This is not a valid WAVE file format", 0},
        {"missing format", no_format, "This is not a valid WAVE file format", 0},
        {"another form", {}, "This is not a valid WAVE file format", 0},
        {"not RIFF", {}, "Can't open: in.wav. Check: filename is correct, check it's a WAVE file, check your directory "
                         "settings (Audio/Preferences)", 0},
    };
    for (const Case& c : cases) {
        // The last two rows carry an empty layout because their bytes are not a WAVE file at all;
        // they are replaced here by name, so a renamed row must be renamed in these conditions
        // too.
        Bytes file = wave_file(c.layout);
        if (std::string(c.what) == "another form") file = riff_form("AVI ", {riff_chunk("data", {1, 2})});
        if (std::string(c.what) == "not RIFF") file = Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6};
        wav_reader reader;
        const wav_reader::load_result r = reader.wav_load(std::make_unique<CMemFile>(file.data(), file.size()));
        EXPECT_EQ(wav_reader::message(r, "in.wav"), c.message ? c.message : "") << c.what;
        if (c.message) {
            EXPECT_FALSE(reader.is_open()) << c.what;
            continue;
        }
        // Filled with a value no row expects, so that a sample the reader left untouched cannot
        // pass for a decoded 0. Eight floats hold the four frames asked for even in stereo.
        float out[8] = {9, 9, 9, 9, 9, 9, 9, 9};
        ASSERT_TRUE(reader.rewind()) << c.what;
        EXPECT_GE(reader.read_frames(out, 4, false), 1u) << c.what;
        EXPECT_EQ(out[0], c.first) << c.what;
        // An accepted tag 3 that is not 32 bits wide is one of the 8 and 16-bit rows, and the
        // reader must then report the PCM tag 1. The second float is the next frame in the mono
        // row and the right channel in the stereo one, since frames come out interleaved.
        if (c.layout.tag == 3 && c.layout.bits != 32) {
            EXPECT_EQ(reader.format_tag(), 1) << c.what;
            EXPECT_EQ(out[1], c.layout.bits == 16 ? 0.5f : 127.0f / 256.0f) << c.what;
        }
    }
}

// A file the reader refuses must not stop the engine: the blocks still run, the output is zeros,
// and the four blocks bring one message, prefixed with the module's name.
TEST(WavePlayer, RefusedFileIsReportedAndPlaysNothing) {
    WaveLayout w;
    w.channels = 3;
    w.data = Bytes(60, 1);
    PlayerRig p(wave_file(w));
    p.run(256);
    ASSERT_EQ(p.r.app.messages.size(), 1u);
    EXPECT_EQ(p.r.app.messages[0], "ug_wave_player : Multichannel WAVE file format is not supported");
    for (float v : p.left) ASSERT_EQ(v, 0.0f);
}

// The step is the number of file frames per output sample in fixed point with 24 fraction bits, so
// 1 << 24 is one frame. It is the file's rate over the engine's, doubled for each volt above 5:
// 22050 / 44100 at 5 V is half a frame, 1 << 23, and 44100 / 44100 at 6 V is two frames, 1 << 25.
TEST(WavePlayer, FiveVoltsIsTheFilesOwnRateExactly) {
    struct Case {
        uint32_t file_rate;
        float engine_rate;
        float pitch_volts;
        uint32_t step;
    } cases[] = {
        {44100, 44100.0f, 5.0f, 1u << 24},
        {48000, 48000.0f, 5.0f, 1u << 24},
        {22050, 44100.0f, 5.0f, 1u << 23},
        {44100, 44100.0f, 6.0f, 1u << 25},
        {44100, 44100.0f, 4.0f, 1u << 23},
        {44100, 44100.0f, 100.0f, 0xFF000000u},  // held to 255 frames a sample
    };
    for (const Case& c : cases) {
        WaveLayout w;
        w.rate = c.file_rate;
        w.data = ramp16(100, 1);
        PlayerRig p(wave_file(w), {}, {}, c.engine_rate);
        // 5 V (0.5f) is exact; other voltages are as exact as their floats.
        const double step = p.player->step_for_pitch(volts(c.pitch_volts));
        if (c.pitch_volts == 5.0f) {
            EXPECT_EQ(step, c.step) << c.file_rate;
        } else {
            // The tolerance is relative to the step, because the voltage's rounding error scales
            // the result by a factor instead of adding a fixed amount.
            EXPECT_NEAR(step, c.step, c.step * 1e-6) << c.file_rate << " " << c.pitch_volts;
        }
    }
    PlayerRig p(wave_file(WaveLayout{}));
    // A pitch that is not a number gives a step of zero, so the position stands still instead of
    // being computed from a meaningless conversion.
    EXPECT_EQ(p.player->step_for_pitch(std::nanf("")), 0u);
}

// With nothing connected the gate's default of 1 V already starts the file. The 80 blocks are 5120
// samples, enough for the 3000 frames and for the player to notice the end and go to sleep.
TEST(WavePlayer, UnconnectedPlayerPlaysItsFileOnceThenSleeps) {
    WaveLayout w;
    w.channels = 2;
    w.data = ramp16(3000, 2, 8);
    PlayerRig p(wave_file(w));
    p.run(64 * 80);
    // Frame-aligned at 5 V: output n is frame n + 1 at half level, each
    // channel from its own samples.
    for (int n = 0; n < 2990; ++n) {
        // Half level turns a 16-bit value s into s / 65536, so multiplying by 65536 gives the
        // stored value back: output 0 is frame 1, which holds 8.
        ASSERT_NEAR(p.left[static_cast<size_t>(n)] * 65536.0f, (n + 1) * 8.0f, 1e-2f) << n;
        ASSERT_NEAR(p.right[static_cast<size_t>(n)] * 65536.0f, -(n + 1) * 8.0f, 1e-2f) << n;
    }
    // The last few frames before 3000 are left unchecked; from there on the output has to be
    // silent.
    for (size_t n = 3000; n < p.left.size(); ++n) ASSERT_NEAR(p.left[n], 0.0f, 1e-9f) << n;
    EXPECT_FALSE(p.player->playing());
    EXPECT_FALSE(bench::in_active_list(p.r.rig.master, p.player)) << "asleep after its file";
    EXPECT_EQ(p.player->get_plug(W::PN_LEFT)->get_state(), ST_STOP);
}

TEST(WavePlayer, OctaveUpReadsEveryOtherFrame) {
    WaveLayout w;
    w.data = ramp16(2000, 1, 4);
    PlayerRig p(wave_file(w), {}, constant(volts(6), false));
    p.run(640);
    // The position has advanced by one step when a sample is made, so output n stands at (n + 1) *
    // 2 frames. The 640 samples need about 1280 of the 2000 frames, so the end of the file is not
    // reached.
    for (int n = 0; n < 600; ++n) ASSERT_NEAR(p.left[static_cast<size_t>(n)] * 65536.0f, (2 * n + 2) * 4.0f, 1e-2f) << n;
}

TEST(WavePlayer, StreamingPitchAndLongFilesStayContinuous) {
    // A sine of 441 Hz over 20 buffers; the pitch sweeps around 5 V.
    std::vector<int16_t> s;
    for (int i = 0; i < 44100; ++i) s.push_back(static_cast<int16_t>(16000 * std::sin(2 * std::numbers::pi * 441 * i / 44100.0)));
    WaveLayout w;
    w.data = pcm16(s);
    PlayerRig p(wave_file(w), {},
                {{0, ST_RUN, [](uint32_t t) { return volts(5.0 + 0.5 * std::sin(t * 0.001)); }}});
    // Even at the highest pitch, 1.41 frames a sample, 30000 samples use about 42400 of the 44100
    // frames. The file's end, which would add a jump of its own, stays out of the measurement.
    p.run(30000);
    float largest_jump = 0.0f;
    for (size_t n = 1; n < 30000; ++n) largest_jump = std::max(largest_jump, std::fabs(p.left[n] - p.left[n - 1]));
    // 441 Hz at up to 1.41 times the rate: a step of at most about 0.029.
    EXPECT_LT(largest_jump, 0.035f);
    // The lower bound keeps a silent or stalled player from passing, since its largest jump would
    // be close to zero.
    EXPECT_GT(largest_jump, 0.01f);
}

TEST(WavePlayer, LoopRepeatsSeamlesslyWhileTheGateIsHigh) {
    // Frames 0 .. 999, loop 100 .. 300; the gate falls at 5000.
    WaveLayout w;
    w.data = ramp16(1000, 1, 16);
    w.has_loop = true;
    w.loop = {1, 100, 300};
    PlayerRig p(wave_file(w), {{0, ST_ONE_OFF, [](uint32_t) { return volts(5); }},
                               {5000, ST_ONE_OFF, [](uint32_t) { return 0.0f; }}});
    p.run(64 * 200);
    // Turns an output sample back into its frame number: half level makes it frame * 16 / 65536.
    // Rounding absorbs the interpolator's small error, so the sequence can be compared exactly.
    auto frame = [&](size_t n) { return std::lround(p.left[n] * 65536.0f / 16.0f); };
    long expected = 1;
    for (size_t n = 0; n < 4000; ++n) {
        ASSERT_EQ(frame(n), expected) << n;
        // Frame 299 is followed by frame 100, so one pass of the loop is 200 frames and frame 300
        // is not played while looping.
        expected = expected + 1 == 300 ? 100 : expected + 1;
    }
    // After the fall the next fill runs on past the loop to the file's end.
    bool reached_end = false;
    // Frame 999 lies outside the loop, so it can appear only if playing went on past frame 299
    // after the gate fell.
    for (size_t n = 5000; n < p.left.size(); ++n) reached_end = reached_end || frame(n) == 999;
    EXPECT_TRUE(reached_end);
    EXPECT_FALSE(p.player->playing());
}

// Each loop record here must be ignored and the file played once. The gate stays high throughout,
// so a loop accepted by mistake would keep the player going and fail the last check.
TEST(WavePlayer, LoopsThatAreNoLoops) {
    struct Case {
        const char* what;
        WaveLoop loop;
        size_t chunk_bytes;  // the "smpl" data kept
    } cases[] = {
        {"start = end", {1, 200, 200}, 60},
        {"end before start", {1, 300, 200}, 60},
        {"end past the data", {1, 100, 1001}, 60},
        {"start past the data", {1, 2000, 3000}, 60},
        {"no loop declared", {0, 100, 300}, 60},
        {"record cut short", {1, 100, 300}, 56},
        {"huge frame numbers", {1, 0x80000000u, 0xFFFFFFFFu}, 60},
    };
    for (const Case& c : cases) {
        WaveLayout w;
        w.data = ramp16(1000, 1, 16);
        Bytes smpl = smpl_chunk_data(c.loop);
        // The chunk is built by hand instead of through has_loop so that it can be shortened. At
        // 56 of its 60 bytes the loop's record is incomplete and must not be used.
        smpl.resize(c.chunk_bytes);
        w.before.push_back(riff_chunk("smpl", smpl));
        PlayerRig p(wave_file(w), {{0, ST_ONE_OFF, [](uint32_t) { return volts(5); }}});
        EXPECT_FALSE(p.player->reader().has_loop()) << c.what;
        // The end is found when the buffer holding it has been played.
        p.run(64 * 70);
        EXPECT_FALSE(p.player->playing()) << c.what << ": played once to its end";
    }
}

TEST(WavePlayer, EveryRiseRestartsFromTheBeginning) {
    WaveLayout w;
    w.data = ramp16(5000, 1, 4);
    // High for samples 0 to 999, low for 1000 to 1999, high again from 2000, and so on.
    auto gate = [](uint32_t t) { return (t / 1000) % 2 == 0 ? volts(5) : 0.0f; };
    PlayerRig p(wave_file(w), {{0, ST_RUN, gate}});
    p.run(4096);
    EXPECT_NEAR(p.left[999] * 65536.0f, 1000 * 4.0f, 1e-2f);
    EXPECT_NEAR(p.left[1500] * 65536.0f, 1501 * 4.0f, 1e-2f) << "a fall changes nothing";
    // Sample 2000 is the 16th after a block's start (31 * 64 = 1984), so the restart has to happen
    // inside a block, on the very sample where the gate rises.
    EXPECT_NEAR(p.left[2000] * 65536.0f, 1 * 4.0f, 1e-2f) << "the rise at 2000 restarts";
}

TEST(WavePlayer, TruncatedDataEndsWhereTheFileEnds) {
    WaveLayout w;
    w.data = ramp16(500, 1, 16);
    Bytes file = wave_file(w);
    // These are the low bytes of the data chunk's length, which becomes 65535 in place of 1000.
    // The reader has to hold the length to the bytes present, or it would play on past the last
    // frame, 499.
    file[40] = 0xFF;  // the data chunk claims far more than the file holds
    file[41] = 0xFF;
    PlayerRig p(file);
    p.run(64 * 70);
    EXPECT_EQ(p.player->reader().data_size(), 1000u);
    EXPECT_NEAR(p.left[498] * 65536.0f / 16.0f, 499.0f, 1e-2f);
    EXPECT_FALSE(p.player->playing());
}

// In this mode the outputs are zeros and marked as stopped, and no file name is needed.
TEST(AudioIn, SoundcardModeWritesZerosAndStops) {
    MediaRig r;
    auto* in = r.add(new ug_wave_in());
    set_input(in, W::PN_MODE, "1");
    apply_defaults(in);
    r.open();
    r.run(128);
    EXPECT_EQ(in->get_plug(W::PN_LEFT)->get_state(), ST_STOP);
    const float* l = in->get_plug(W::PN_LEFT)->get_buffer();
    for (int i = 0; i < 64; ++i) ASSERT_EQ(l[i], 0.0f);
    EXPECT_TRUE(r.app.messages.empty()) << "no file is opened in that mode";
    // Leaving the mode while the engine runs opens no file; it gives the one restart message.
    in->get_plug(W::PN_MODE)->post_value_text("0");
    r.run(128);
    ASSERT_EQ(r.app.messages.size(), 1u);
    EXPECT_EQ(r.app.messages[0], "ug_wave_in : For change to take effect, Restart sound");
}

TEST(AudioIn, FileModePlaysLikeTheWavePlayer) {
    MediaRig r;
    WaveLayout w;
    w.data = ramp16(100, 1, 16);
    r.app.media.memory["in.wav"] = wave_file(w);
    auto* in = r.add(new ug_wave_in());
    set_input(in, W::PN_MODE, "0");
    set_input(in, W::PN_FILE_NAME, "in.wav");
    apply_defaults(in);
    r.open();
    r.run(64);
    // Output 9 is frame 10, the same one-frame offset as in the player's tests; the unconnected
    // gate starts the file here as well.
    EXPECT_NEAR(in->get_plug(W::PN_LEFT)->get_buffer()[9] * 65536.0f, 10 * 16.0f, 1e-2f);
}

}  // namespace

}  // namespace wave_player_test
