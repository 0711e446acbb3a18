// Cost per sample of "Wave Player" (mono, stereo, pitch-shifted by a
// constant and by a streaming pitch) and of "Wave Recorder" (16-bit and
// float, stereo), at 44.1 kHz in sub-blocks of 64; and the time to load a
// 10 MB MIDI file and a 100 MB WAVE file's first buffer.
//
// The player streams a 10 s file from disk (the page cache holds it after
// the first pass) with its whole data looped while the gate is high, so it
// never ends. The recorder writes to /dev/null, so the figure is its own
// work and its write calls, not the disk's.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "common/cfile.h"
#include "modules/files/smf_sequence.h"
#include "modules/files/ug_midi_player.h"
#include "modules/files/ug_wave_in.h"
#include "modules/files/ug_wave_out.h"
#include "modules/files/wav_reader.h"
#include "tests/dsp/dsp_support.h"
#include "tests/files/media_rig.h"
#include "tests/support/smf_builder.h"
#include "tests/support/wave_builder.h"

namespace {

constexpr int kBlock = 64;

void write_file(const std::string& path, const Bytes& b) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()),
                                                static_cast<std::streamsize>(b.size()));
}

Bytes sine_wave(int channels, int frames, bool loop) {
    std::vector<int16_t> s;
    s.reserve(static_cast<size_t>(frames * channels));
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            s.push_back(static_cast<int16_t>(12000 * std::sin(0.0627 * i * (c + 1))));
    WaveLayout w;
    w.channels = static_cast<uint16_t>(channels);
    w.data = pcm16(s);
    w.has_loop = loop;
    w.loop = {1, 0, static_cast<uint32_t>(frames - 1)};
    return wave_file(w);
}

// A slow sine around 5 V, one period read from a table (the source's own
// cost stays small beside the player's).
float streaming_pitch(uint32_t t) {
    static const std::vector<float> period = [] {
        std::vector<float> v(62832);
        for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<float>(0.5 + 0.02 * std::sin(static_cast<double>(i) * 1e-4));
        return v;
    }();
    return period[t % period.size()];
}

// range(0): channels; range(1): 0 at 5 V, 1 at a constant 5.5 V, 2 with a
// streaming pitch around 5 V.
void BM_WavePlayer(benchmark::State& state) {
    const int channels = static_cast<int>(state.range(0));
    const int pitch = static_cast<int>(state.range(1));
    media_test::MediaRig r(44100.0f, kBlock);
    write_file(r.app.media.path("in.wav"), sine_wave(channels, 441000, true));
    auto* player = r.add(new ug_wave_player(), 2);
    if (pitch == 1) dsp_test::set_input(player, ug_wave_in::PN_PITCH, "5.5");
    if (pitch == 2) {
        auto* lfo = r.add(new dsp_test::FunctionSource(
                              {{0, ST_RUN, streaming_pitch}}),
                          5);
        ug_base::connect_plugs(lfo->out(), player->get_plug(ug_wave_in::PN_PITCH));
    }
    dsp_test::set_input(player, ug_wave_in::PN_FILE_NAME, "in.wav");
    dsp_test::apply_defaults(player);
    r.open();
    r.run(44100);
    if (!player->playing()) state.SkipWithError("the player stopped");
    for (auto _ : state) r.rig.master.run_sub_blocks(kBlock);
    state.counters["per_sample"] = benchmark::Counter(static_cast<double>(state.iterations()) * kBlock,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// range(0): 0 16-bit, 1 float; both stereo.
void BM_WaveRecorder(benchmark::State& state) {
    media_test::MediaRig r(44100.0f, kBlock);
    auto* rec = r.add(new ug_wave_recorder(), 1);
    auto* left = r.add(new dsp_test::FunctionSource({{0, ST_RUN, [](uint32_t t) { return 0.3f * std::sin(t * 0.01f); }}}), 5);
    auto* right = r.add(new dsp_test::FunctionSource({{0, ST_RUN, [](uint32_t t) { return 0.2f; }}}), 5);
    ug_base::connect_plugs(left->out(), rec->get_plug(0));
    ug_base::connect_plugs(right->out(), rec->get_plug(1));
    std::filesystem::create_symlink("/dev/null", r.app.media.path("sink.wav"));
    dsp_test::set_input(rec, 2, "sink.wav");
    dsp_test::set_input(rec, 3, state.range(0) ? "1" : "0");
    dsp_test::set_input(rec, 4, "100000");
    dsp_test::apply_defaults(rec);
    r.open();
    if (!rec->recording()) state.SkipWithError("no file");
    for (auto _ : state) r.rig.master.run_sub_blocks(kBlock);
    state.counters["per_sample"] = benchmark::Counter(static_cast<double>(state.iterations()) * kBlock,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The sources alone, to take from the recorder's figure.
void BM_RecorderSourcesOnly(benchmark::State& state) {
    media_test::MediaRig r(44100.0f, kBlock);
    r.add(new dsp_test::FunctionSource({{0, ST_RUN, [](uint32_t t) { return 0.3f * std::sin(t * 0.01f); }}}), 5);
    r.add(new dsp_test::FunctionSource({{0, ST_RUN, [](uint32_t t) { return 0.2f; }}}), 5);
    r.open();
    for (auto _ : state) r.rig.master.run_sub_blocks(kBlock);
    state.counters["per_sample"] = benchmark::Counter(static_cast<double>(state.iterations()) * kBlock,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The streaming pitch source alone, to take from the player's figure.
void BM_PitchSourceOnly(benchmark::State& state) {
    media_test::MediaRig r(44100.0f, kBlock);
    r.add(new dsp_test::FunctionSource(
        {{0, ST_RUN, streaming_pitch}}));
    r.open();
    for (auto _ : state) r.rig.master.run_sub_blocks(kBlock);
    state.counters["per_sample"] = benchmark::Counter(static_cast<double>(state.iterations()) * kBlock,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A 10 MB format-1 file: 16 tracks of notes with running status.
Bytes big_song() {
    std::vector<Bytes> tracks;
    for (int t = 0; t < 16; ++t) {
        SmfTrack track;
        track.on(0, t, 60, 100);
        while (track.bytes.size() < 10 * 1024 * 1024 / 16) track.data(12, {static_cast<uint8_t>(40 + t), 90}).data(12, {static_cast<uint8_t>(40 + t), 0});
        track.end(0);
        tracks.push_back(smf_track(track));
    }
    return smf_file(1, 480, tracks);
}

// From the file's name to the first step: open, read whole, check every
// track, rewind, play tick 0.
void BM_LoadMidiFile10MB(benchmark::State& state) {
    const Bytes song = big_song();
    for (auto _ : state) {
        state.PauseTiming();
        media_test::MediaRig r(44100.0f, kBlock);
        write_file(r.app.media.path("big.mid"), song);
        auto* player = r.add(new ug_midi_player());
        dsp_test::set_input(player, ug_midi_player::PN_FILE_NAME, "big.mid");
        dsp_test::apply_defaults(player);
        state.ResumeTiming();
        r.open();
        benchmark::DoNotOptimize(player->sequence().track_count());
        state.PauseTiming();
        if (!player->playing()) state.SkipWithError("not loaded");
        state.ResumeTiming();
    }
    state.counters["MB"] = static_cast<double>(song.size()) / 1e6;
}

// From the file's name to the first buffer: open, walk the chunks, seek to
// the data and read the first 4088 frames (stereo 16-bit).
void BM_LoadWaveFirstBuffer100MB(benchmark::State& state) {
    media_test::MediaFiles files;
    const std::string path = files.path("big.wav");
    {
        const int frames = 100 * 1000 * 1000 / 4;
        Bytes head = sine_wave(2, 1, false);  // a header for one frame
        const uint32_t data = static_cast<uint32_t>(frames) * 4;
        auto put = [&](size_t at, uint32_t v) {
            for (int i = 0; i < 4; ++i) head[at + i] = static_cast<uint8_t>(v >> (8 * i));
        };
        head.resize(44);
        put(4, data + 36);
        put(40, data);
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(head.data()), 44);
        std::vector<char> block(1 << 20, 1);
        for (uint32_t left = data; left > 0;) {
            const uint32_t n = std::min<uint32_t>(left, static_cast<uint32_t>(block.size()));
            out.write(block.data(), n);
            left -= n;
        }
    }
    std::vector<float> buffer(4096);
    for (auto _ : state) {
        wav_reader reader;
        if (reader.wav_load(files.OpenEmbeddedOrDiskFile("big.wav", "wav", CFile::modeRead)) != wav_reader::WAV_LOADED)
            state.SkipWithError("not loaded");
        reader.rewind();
        benchmark::DoNotOptimize(reader.read_frames(buffer.data(), 2044, false));
    }
}

}  // namespace

BENCHMARK(BM_WavePlayer)->ArgNames({"channels", "pitch"})->ArgsProduct({{1, 2}, {0, 1, 2}});
BENCHMARK(BM_WaveRecorder)->ArgName("float")->Arg(0)->Arg(1);
BENCHMARK(BM_RecorderSourcesOnly);
BENCHMARK(BM_PitchSourceOnly);
BENCHMARK(BM_LoadMidiFile10MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadWaveFirstBuffer100MB)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
