// What a module from a module library costs against a built-in module of
// the same work: "Test Gain" (the test library: output = input x gain,
// called through the library's dispatcher and process routine) against
// "Level Adj" (input 1 streaming, input 2 a constant 0.3), 16 instances on
// one streaming signal, in sub-blocks of 16 and 64 at 44.1 kHz. Counters:
// ns per module per process call and per module-sample; the shared
// source's own cost is BM_SourceOnly.
#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "tests/bench/bench_sources.h"
#include "hosting/module_info_plugin.h"
#include "modules/dsp/ug_math_base.h"
#include "tests/engine/test_bench.h"

namespace {

constexpr int kModules = 16;
using bench_sources::PitchSweep;

Module_Info_Plugin& gain_library() {
    static Module_Info_Plugin entry(KV_GAIN_LIBRARY, "test_gain", "", 0x100, "", -1);
    if (!entry.described()) throw std::runtime_error("the gain library is not there: " KV_GAIN_LIBRARY);
    return entry;
}

void counters(benchmark::State& state, int block) {
    const double calls = static_cast<double>(state.iterations()) * kModules;
    state.counters["per_process_call"] = benchmark::Counter(calls, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["per_module_sample"] =
        benchmark::Counter(calls * block, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

template <class Make>
void run(benchmark::State& state, Make make) {
    const int block = static_cast<int>(state.range(0));
    bench::Rig rig(block, 44100.0f);
    auto* signal = rig.root->add(new PitchSweep(0.0f, 0.5f), 10);
    for (int i = 0; i < kModules; ++i) make(rig, signal);
    rig.open();
    for (int i = 0; i < 8; ++i) rig.master.run_sub_blocks(block);
    for (auto _ : state) rig.master.run_sub_blocks(block);
    counters(state, block);
}

void BM_SourceOnly(benchmark::State& state) {
    run(state, [](bench::Rig&, ug_base*) {});
}

void BM_LevelAdj(benchmark::State& state) {
    run(state, [](bench::Rig& rig, ug_base* signal) {
        auto* m = rig.root->add(new ug_multiplier(), 5);
        ug_base::connect_plugs(signal->get_plug(0), m->get_plug(0));
        m->get_plug(1)->set_value_from_text("3");  // 0.3
    });
}

void BM_LibraryGain(benchmark::State& state) {
    run(state, [](bench::Rig& rig, ug_base* signal) {
        ug_base* m = gain_library().CreateEngineObject();
        if (!m) throw std::runtime_error("the gain library made no engine object");
        rig.root->add(m, 5);
        ug_base::connect_plugs(signal->get_plug(0), m->get_plug(0));
        m->get_plug(1)->set_value_from_text("0.3");
    });
}

}  // namespace

BENCHMARK(BM_SourceOnly)->Arg(16)->Arg(64);
BENCHMARK(BM_LevelAdj)->Arg(16)->Arg(64);
BENCHMARK(BM_LibraryGain)->Arg(16)->Arg(64);
BENCHMARK_MAIN();
