// The file modules in the DLL: a patch plays an embedded MIDI file into a
// "MIDI Recorder" and an embedded WAVE file to the outputs and into a
// "Wave Recorder"; the recorders' files are complete after the suspend and
// stay so through a resume and suspend without audio, and the ended song
// leaves the engine and its panel messages running.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "engine/kv_audio_master.h"
#include "modules/files/wav_writer.h"
#include "plugin/kv_vst.h"
#include "tests/plugin/plugin_fakes.h"
#include "tests/plugin/plugin_fixture.h"
#include "tests/support/files_patch.h"
#include "tests/support/smf_builder.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wave_builder.h"
#include "tools/testhost/test_host.h"

namespace files_patch_test {

namespace {

std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Frame n of the embedded sound: a 300 Hz sine on the left, a falling ramp
// on the right.
int16_t sound_left(int n) { return static_cast<int16_t>(12000 * std::sin(2 * 3.14159265358979 * 300 * n / 44100.0)); }
int16_t sound_right(int n) { return static_cast<int16_t>(-(n % 10000)); }

TEST_F(PluginTest, FilePlayersAndRecordersInThePlugin) {
    TempFolder folder;
    FilesPatchFiles files;
    SmfTrack t;
    t.tempo(0, 500000).on(0, 0, 60, 100).off(96, 0, 60).on(0, 3, 64, 90).off(96, 3, 64).end(0);
    files.song = smf_file(0, 96, {smf_track(t)});
    std::vector<int16_t> frames;
    for (int n = 0; n < 22050; ++n) {
        frames.push_back(sound_left(n));
        frames.push_back(sound_right(n));
    }
    WaveLayout w;
    w.channels = 2;
    w.data = pcm16(frames);
    files.sound = wave_file(w);
    files.midi_take = folder.file("take.mid");
    files.wave_take = folder.file("take.wav");
    files.record_seconds = 1.0;

    install_patch_document_factory();
    DatFile dat(write_files_patch(files));
    ASSERT_TRUE(dat.written());
    TestHost h;
    KvVst* plugin = load(h);
    ASSERT_TRUE(plugin);
    h.set_block_size(256);
    h.resume();
    RenderJob job;
    job.frames = 44100 * 3 / 2;
    const RenderResult r = h.render(job);
    ASSERT_EQ(r.error, "");
    ASSERT_EQ(r.outputs.size(), 2u);
    // The sound at half level, frame-aligned (output n plays frame n + 1).
    for (int n = 0; n < 22040; ++n) {
        ASSERT_NEAR(r.outputs[0][static_cast<size_t>(n)], sound_left(n + 1) / 65536.0f, 1e-5f) << n;
        ASSERT_NEAR(r.outputs[1][static_cast<size_t>(n)], sound_right(n + 1) / 65536.0f, 1e-5f) << n;
    }
    for (size_t n = 26200; n < r.outputs[0].size(); ++n) ASSERT_EQ(r.outputs[0][n], 0.0f) << n;
    ASSERT_TRUE(plugin->application().engine_master());
    EXPECT_FALSE(plugin->application().engine_master()->queue_refused())
        << "the ended song and the recorder's time limit leave the panel's messages flowing";
    h.suspend();
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();

    const std::vector<uint8_t> midi = read_file(files.midi_take);
    const std::vector<uint8_t> events = {0x00, 0x90, 0x3C, 0x64, 0x83, 0x74, 0x80, 0x3C, 0x00, 0x00,
                                         0x93, 0x40, 0x5A, 0x83, 0x74, 0x83, 0x40, 0x00, 0x00, 0xFF, 0x2F, 0x00};
    ASSERT_EQ(midi.size(), 24u + events.size());
    EXPECT_EQ(std::vector<uint8_t>(midi.begin() + 24, midi.end()), events);
    EXPECT_EQ(midi[23], events.size());

    const std::vector<uint8_t> wave = read_file(files.wave_take);
    ASSERT_EQ(wave.size(), 44u + 4 * 44100) << "one second, the time limit";
    for (int n : {0, 100, 5000, 22000}) {
        const int16_t l = static_cast<int16_t>(wave[44 + 4 * n] | wave[45 + 4 * n] << 8);
        const int16_t rr = static_cast<int16_t>(wave[46 + 4 * n] | wave[47 + 4 * n] << 8);
        EXPECT_EQ(l, wav_writer::to_pcm16(r.outputs[0][static_cast<size_t>(n)])) << n;
        EXPECT_EQ(rr, wav_writer::to_pcm16(r.outputs[1][static_cast<size_t>(n)])) << n;
    }

    // A resume and suspend without audio between (a host scanning, loading
    // a project, changing the rate) leaves both takes as they were.
    h.resume();
    h.suspend();
    EXPECT_EQ(read_file(files.midi_take), midi);
    EXPECT_EQ(read_file(files.wave_take), wave);
    EXPECT_TRUE(boxes.texts.empty());
}

}  // namespace

}  // namespace files_patch_test
