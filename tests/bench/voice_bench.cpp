// Polyphony: rendering 16 voices of test oscillators through a shared output
// stage (cost per voice-sample), voice allocation on the audio thread, and
// the hidden adder summing streams (two, as two oscillators into one input;
// 32, as 32 voices into a shared output).
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/kv_audio_master.h"
#include "engine/stream_state.h"
#include "engine/ug_adder.h"
#include "engine/ug_container.h"
#include "engine/uplug.h"
#include "tests/engine/test_bench.h"
#include "tests/engine/voice_units.h"

namespace {

constexpr int kBlock = 128;
constexpr int kVoices = 16;

// Note source -> per-voice oscillator -> shared filter -> shared sink.
struct VoicePatch {
    VoicePatch() : master(&app, 44100.0f, kBlock) {
        root.set_master(&master);
        root.set_polyphony(kVoices);
        auto* ns = add(new voices::TestNoteSource());
        auto* osc = add(new voices::TestOsc());
        auto* filter = add(new voices::TestPass(true));
        auto* sink = add(new voices::TestPass(true));
        ug_base::connect_plugs(ns->get_plug(0), osc->in());
        ug_base::connect_plugs(osc->out(), filter->in());
        ug_base::connect_plugs(filter->out(), sink->in());
        root.finish_build();
        root.order_pass();
        root.clone_voices();
        master.open(&root);
        master.set_running(true);
        master.run_sub_blocks(kBlock);
    }
    template <class T>
    T* add(T* u) {
        u->set_master(&master);
        u->setup_from_declaration();
        u->count_audio_pins();
        root.add_unit_generator(u);
        return u;
    }
    bench::TestApplication app;
    KvAudioMaster master;
    ug_container root;
};

void BM_SixteenVoices(benchmark::State& state) {
    VoicePatch p;
    const int held = static_cast<int>(state.range(0));
    for (int v = 0; v < held; ++v) p.root.allocate_voice(p.master.master_clock(), 0, 40 + v, 100);
    p.master.run_sub_blocks(kBlock);
    for (auto _ : state) p.master.run_sub_blocks(kBlock);
    const double voice_samples = static_cast<double>(state.iterations()) * kBlock * (held > 0 ? held : 1);
    state.counters["per_voice_sample"] =
        benchmark::Counter(voice_samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SixteenVoices)->Arg(1)->Arg(8)->Arg(16);

// Eight notes on and off against voices that all exist; the note events
// are carried out between rounds (not timed).
void BM_VoiceAllocation(benchmark::State& state) {
    VoicePatch p;
    uint32_t t = p.master.master_clock();
    for (auto _ : state) {
        for (int n = 0; n < 8; ++n) benchmark::DoNotOptimize(p.root.allocate_voice(t, 0, 40 + n, 100));
        for (int n = 0; n < 8; ++n) p.root.note_off(t, 0, 40 + n, 0);
        state.PauseTiming();
        p.master.run_sub_blocks(1);
        t = p.master.master_clock();
        state.ResumeTiming();
    }
    state.counters["per_allocation"] = benchmark::Counter(static_cast<double>(state.iterations()) * 8,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_VoiceAllocation);

// Streams into one adder; after the first block the sources keep their
// ramps and do nothing more, so the figure is the adder's (and the
// scheduler's).
void BM_AdderStreams(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    bench::Rig rig(kBlock);
    auto* sum = rig.root->add(new ug_adder(), 3);
    std::vector<bench::ScriptedSource*> sources;
    for (int j = 0; j < n; ++j) {
        const float start = 0.01f * static_cast<float>(j);
        sources.push_back(rig.root->add(new bench::ScriptedSource({{0, start, ST_RUN, 1e-5f}}), 5));
        ug_base::connect_plugs(sources.back()->out(), sum->get_plug(1));
    }
    rig.open();
    rig.master.run_sub_blocks(kBlock);
    for (bench::ScriptedSource* s : sources) s->set_block_routine(&ug_base::no_op_routine);
    for (auto _ : state) rig.master.run_sub_blocks(kBlock);
    state.counters["per_stream_sample"] = benchmark::Counter(static_cast<double>(state.iterations()) * kBlock * n,
                                                             benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AdderStreams)->Arg(2)->Arg(32);

}  // namespace

BENCHMARK_MAIN();
