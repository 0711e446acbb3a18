// The module patches written by the test writer, played through the
// plug-in: the signal modules, the MIDI modules, the sequencers and
// SoundFont playback at their samples.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/kv_audio_master.h"
#include "plugin/kv_vst.h"
#include "tests/plugin/plugin_fakes.h"
#include "tests/plugin/plugin_fixture.h"
#include "tests/support/midi_patch.h"
#include "tests/support/midi_patch_check.h"
#include "tests/support/module_patch.h"
#include "tests/support/module_patch_check.h"
#include "tests/support/soundfont_patch.h"
#include "tools/testhost/smf_reader.h"
#include "tools/testhost/test_host.h"

namespace real_module_patches_test {

// ---- the signal modules in the real patch document --------------------------------------------

TEST_F(PluginTest, RealModulePatchPlaysEveryLogicDelayEnvelopeAndOscillatorModule) {
    install_patch_document_factory();
    DatFile dat(write_module_patch());
    ASSERT_TRUE(dat.written());
    TestHost h;
    KvVst* plugin = load(h);
    ASSERT_TRUE(plugin);
    ASSERT_EQ(h.effect()->numOutputs, kModulePatchOutputs);
    h.set_block_size(512);
    h.resume();
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
    RenderJob job;
    job.frames = 44100 * 5 / 2;
    const RenderResult r = h.render(job);
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.non_finite, 0);
    for (const std::string& m : module_patch_mismatches(r.outputs, 44100.0)) ADD_FAILURE() << m;
    h.suspend();
}

// ---- the MIDI modules in the real patch document ----------------------------------------------

namespace {

// Renders a patch with its song at a host block size; every output.
RenderResult render_with_song(TestHost& h, const std::vector<uint8_t>& song_bytes, int32_t block,
                              std::vector<TimedMidi>& timed) {
    SmfSong song;
    std::string error;
    EXPECT_TRUE(smf_parse(song_bytes.data(), song_bytes.size(), song, error)) << error;
    timed = smf_to_timed(song, 44100.0);
    h.set_block_size(block);
    h.resume();
    RenderJob job;
    job.frames = static_cast<int64_t>(44100.0 * kMidiPatchSeconds);
    job.midi = timed;
    RenderResult r = h.render(job);
    h.suspend();
    return r;
}

}  // namespace

// Drums from MIDI: each wired drum in its own voice, pulses at their
// samples, channel 1 filtered out, the clap from a gate through "Trigger
// to MIDI"; at host blocks of 512 and 97.
TEST_F(PluginTest, RealDrumPatchPlaysTheSongsNotesAtTheirSamples) {
    install_patch_document_factory();
    DatFile dat(write_drum_patch());
    ASSERT_TRUE(dat.written());
    for (int32_t block : {512, 97}) {
        SCOPED_TRACE(block);
        TestHost h;
        ASSERT_TRUE(load(h));
        ASSERT_EQ(h.effect()->numOutputs, kDrumPatchOutputs);
        std::vector<TimedMidi> song;
        const RenderResult r = render_with_song(h, write_drum_song(), block, song);
        ASSERT_EQ(r.error, "");
        EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
        for (const std::string& m : drum_patch_mismatches(r.outputs, 44100.0, song)) ADD_FAILURE() << m;
    }
}

// "Controllers" follows a sweep of the wheel, the bend and the pressure.
TEST_F(PluginTest, RealControllersPatchFollowsTheSweep) {
    install_patch_document_factory();
    DatFile dat(write_controllers_patch());
    ASSERT_TRUE(dat.written());
    TestHost h;
    ASSERT_TRUE(load(h));
    std::vector<TimedMidi> song;
    const RenderResult r = render_with_song(h, write_controllers_song(), 256, song);
    ASSERT_EQ(r.error, "");
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
    for (const std::string& m : controllers_patch_mismatches(r.outputs, 44100.0, song)) ADD_FAILURE() << m;
}

namespace {

// Plays `frames` of the input x(t) through the loaded plug-in in host
// blocks of `block`; returns every output channel.
std::vector<std::vector<float>> play_input(TestHost& h, int32_t block, int32_t frames, float (*x)(int32_t)) {
    const int32_t outs = h.effect()->numOutputs;
    std::vector<std::vector<float>> result(static_cast<size_t>(outs));
    std::vector<float> in(static_cast<size_t>(block));
    std::vector<std::vector<float>> out(static_cast<size_t>(outs), std::vector<float>(static_cast<size_t>(block)));
    for (int32_t start = 0; start < frames; start += block) {
        for (int32_t i = 0; i < block; ++i) in[static_cast<size_t>(i)] = x(start + i);
        float* ins[1] = {in.data()};
        std::vector<float*> out_ptrs;
        for (auto& o : out) out_ptrs.push_back(o.data());
        h.process_block(ins, out_ptrs.data(), block);
        for (int32_t c = 0; c < outs; ++c)
            result[static_cast<size_t>(c)].insert(result[static_cast<size_t>(c)].end(), out[static_cast<size_t>(c)].begin(),
                                                  out[static_cast<size_t>(c)].end());
    }
    return result;
}

float test_input(int32_t t) { return 0.4f * std::sin(0.0123f * static_cast<float>(t)) + (t % 97 == 0 ? 0.3f : 0.0f); }

}  // namespace

// The host input through a "Feedback Delay": the output is the input
// exactly one sub-block later (128 samples at host blocks of 512, 63 at
// 441), and "Delay Time Out" reports that latency in milliseconds.
TEST_F(PluginTest, RealFeedbackDelayAddsExactlyOneSubBlock) {
    install_patch_document_factory();
    DatFile dat(write_feedback_delay_patch(FeedbackRoute::through));
    ASSERT_TRUE(dat.written());
    const struct {
        int32_t block;
        int32_t sub_block;
    } cases[] = {{512, 128}, {441, 63}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.block);
        TestHost h;
        KvVst* plugin = load_at(h, 44100.0, c.block);
        ASSERT_TRUE(plugin);
        ASSERT_EQ(h.effect()->numInputs, 1);
        ASSERT_EQ(h.effect()->numOutputs, 2);
        h.resume();
        ASSERT_EQ(plugin->application().engine_master()->sub_block_size(), c.sub_block);
        const auto out = play_input(h, c.block, c.block * 20, &test_input);
        for (int32_t t = 0; t < static_cast<int32_t>(out[0].size()); ++t) {
            const float want = t < c.sub_block ? 0.0f : test_input(t - c.sub_block);
            ASSERT_EQ(out[0][static_cast<size_t>(t)], want) << "sample " << t;
        }
        EXPECT_FLOAT_EQ(out[1].back(), static_cast<float>(c.sub_block) / 44100.0f * 100.0f);
        EXPECT_TRUE(boxes.texts.empty());
        h.suspend();
    }
}

// A loop through "Feedback Delay" builds and echoes every sub-block; the
// same loop without it is a feedback path: one message and silence.
TEST_F(PluginTest, RealLoopThroughFeedbackDelayBuildsWhereTheDirectLoopIsRefused) {
    install_patch_document_factory();
    {
        DatFile dat(write_feedback_delay_patch(FeedbackRoute::echo_loop));
        ASSERT_TRUE(dat.written());
        TestHost h;
        KvVst* plugin = load_at(h, 44100.0, 256);
        ASSERT_TRUE(plugin);
        h.resume();
        EXPECT_TRUE(boxes.texts.empty());
        ASSERT_TRUE(plugin->application().engine_master());
        const int32_t g = plugin->application().engine_master()->sub_block_size();
        const auto out = play_input(h, 256, 256 * 16, &test_input);
        std::vector<float> want(out[0].size());
        for (size_t t = 0; t < want.size(); ++t) {
            const float fed = t >= static_cast<size_t>(g) ? want[t - static_cast<size_t>(g)] : 0.0f;
            want[t] = (test_input(static_cast<int32_t>(t)) + fed) * 0.5f;
        }
        for (size_t t = 0; t < want.size(); ++t) ASSERT_NEAR(out[0][t], want[t], 1e-6f) << "sample " << t;
        h.suspend();
    }
    {
        DatFile dat(write_feedback_delay_patch(FeedbackRoute::loop_without_delay));
        ASSERT_TRUE(dat.written());
        boxes.texts.clear();
        TestHost h;
        KvVst* plugin = load_at(h, 44100.0, 256);
        ASSERT_TRUE(plugin);
        h.resume();
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_NE(boxes.texts[0].find("FEEDBACK"), std::string::npos) << boxes.texts[0];
        EXPECT_EQ(plugin->application().engine_master(), nullptr);
        const auto silent = play_input(h, 256, 256 * 2, &test_input);
        for (float x : silent[0]) ASSERT_EQ(x, 0.0f);
        h.suspend();
    }
}

TEST_F(PluginTest, GeneralMidiSongThroughASoundFontEmbeddedInThePatch) {
    // The real bank TimGM6mb (package timgm6mb-soundfont, installed by
    // tools/setup.sh), embedded in the patch.
#ifdef _WIN32
    const char* bank_path = "Z:\\usr\\share\\sounds\\sf2\\TimGM6mb.sf2";  // the machine's root under Wine
#else
    const char* bank_path = "/usr/share/sounds/sf2/TimGM6mb.sf2";
#endif
    std::FILE* f = std::fopen(bank_path, "rb");
    if (!f) GTEST_SKIP() << bank_path << " is not installed (package timgm6mb-soundfont)";
    std::printf("reading the real bank %s (package timgm6mb-soundfont)\n", bank_path);
    std::vector<uint8_t> bank;
    for (int c; (c = std::fgetc(f)) != EOF;) bank.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
    install_patch_document_factory();
    DatFile dat(write_soundfont_player_patch(bank, "TimGM6mb.sf2"));
    ASSERT_TRUE(dat.written());
    TestHost h;
    KvVst* plugin = load(h);
    ASSERT_TRUE(plugin);
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
    EXPECT_EQ(h.effect()->numOutputs, 2);
    h.set_block_size(256);
    h.resume();
    RenderJob job;
    job.frames = 44100 * 3;
    job.midi = general_midi_song(3.0);
    const RenderResult r = h.render(job);
    ASSERT_EQ(r.error, "");
    ASSERT_EQ(r.outputs.size(), 2u);
    EXPECT_EQ(r.non_finite, 0);
    EXPECT_LT(r.peak, 4.0f);
    for (const std::vector<float>& out : r.outputs) {
        EXPECT_GT(rms(std::vector<float>(out.begin() + 4410, out.begin() + 44100)), 0.01) << "not silent";
    }
    h.suspend();
}

namespace {
// Frames at which the plug-in sent that word to the host.
std::vector<int64_t> frames_of(const std::vector<HostMidiOut>& out, uint8_t status, int d1 = -1) {
    std::vector<int64_t> f;
    for (const HostMidiOut& m : out)
        if (m.bytes[0] == status && (d1 < 0 || m.bytes[1] == d1)) f.push_back(m.frame);
    return f;
}
}  // namespace

// A "Step Sequencer" patch plays its pattern to the host at the host's
// tempo: on its own clock at the patch's 120 BPM (ticks 918.75 samples
// apart at 44.1 kHz, a step every 6 ticks), and following the host's
// transport and clock (start, then 24 clock messages a beat at 90 BPM).
TEST_F(PluginTest, RealStepSequencerPlaysAtTheHostsTempo) {
    install_patch_document_factory();
    {
        DatFile dat(write_step_sequencer_patch(false, 120.0f));
        ASSERT_TRUE(dat.written());
        TestHost h;
        KvVst* plugin = load_at(h, 44100.0, 441);
        ASSERT_TRUE(plugin);
        h.resume();
        RenderJob job;
        job.frames = 44100;
        ASSERT_EQ(h.render(job).error, "");
        const std::vector<HostMidiOut> out = h.midi_out();
        const std::vector<int64_t> clocks = frames_of(out, 0xF8);
        ASSERT_GE(clocks.size(), 48u);
        EXPECT_EQ(clocks[4] - clocks[0], 3675);
        EXPECT_EQ(clocks[24] - clocks[0], 22050);  // one beat at 120 BPM
        const std::vector<int64_t> ons = frames_of(out, 0x90, 48);
        ASSERT_GE(ons.size(), 8u);
        for (size_t i = 0; i < 8; ++i) EXPECT_EQ(ons[i], clocks[6 * i]) << i;
        EXPECT_TRUE(boxes.texts.empty());
        h.suspend();
    }
    {
        DatFile dat(write_step_sequencer_patch(true, 120.0f));
        ASSERT_TRUE(dat.written());
        TestHost h;
        KvVst* plugin = load_at(h, 44100.0, 441);
        ASSERT_TRUE(plugin);
        h.resume();
        RenderJob job;
        job.frames = 44100;
        const double per_clock = 44100.0 * 60.0 / 90.0 / 24.0;  // 1225 samples
        job.midi.push_back({100, {0xFA, 0, 0}});
        for (int i = 0; i < 30; ++i) job.midi.push_back({200 + static_cast<int64_t>(i * per_clock), {0xF8, 0, 0}});
        ASSERT_EQ(h.render(job).error, "");
        const std::vector<HostMidiOut> out = h.midi_out();
        EXPECT_EQ(frames_of(out, 0xFA), std::vector<int64_t>{100});
        const std::vector<int64_t> clocks = frames_of(out, 0xF8);
        ASSERT_EQ(clocks.size(), 30u);
        const std::vector<int64_t> ons = frames_of(out, 0x90, 48);
        ASSERT_EQ(ons.size(), 5u);
        for (size_t i = 0; i < 5; ++i) EXPECT_EQ(ons[i], 200 + 6 * 1225 * static_cast<int64_t>(i)) << i;
        EXPECT_TRUE(boxes.texts.empty());
        h.suspend();
    }
}

}  // namespace real_module_patches_test
