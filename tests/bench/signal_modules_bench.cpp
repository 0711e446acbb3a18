// Cost per module-sample of "Delay" (plain, interpolated and modulated
// interpolated; 1 and 16 instances on one streaming signal), of "Phase
// Dist Osc" (static and streaming pitch), of an "AND Gate" with two
// streaming inputs and of a "Step Counter" with four outputs on a
// streaming clock, each rendered in sub-blocks of 64 at 44.1 kHz. The
// figures include the shared sources (BM_SourcesOnly gives their cost).
#include <benchmark/benchmark.h>

#include <string>

#include "tests/bench/bench_sources.h"
#include "document/pin_types.h"
#include "modules/dsp/ug_delay.h"
#include "modules/dsp/ug_logic_counter.h"
#include "modules/dsp/ug_logic_gate.h"
#include "modules/dsp/ug_oscillator_pd.h"
#include "tests/engine/test_bench.h"

namespace {
constexpr int kBlock = 64;
using bench_sources::PitchSweep;
using bench_sources::Square;

// Every unwired input and setting at its default, then the texts given.
void defaults(ug_base* u, std::initializer_list<std::pair<int, const char*>> texts) {
    InterfaceObjectArray defs;
    u->declare_pins(defs);
    for (size_t p = 0; p < defs.size() && static_cast<int>(p) < u->plug_count(); ++p) {
        UPlug* pin = u->get_plug(static_cast<int>(p));
        if (pin->is_input() && pin->datatype != DT_MIDI && !pin->is_connected())
            pin->set_value_from_text(defs[p].get_default());
    }
    for (const auto& [pin, text] : texts) u->get_plug(pin)->set_value_from_text(text);
}

void per_sample(benchmark::State& state, int n, const char* name) {
    state.counters[name] = benchmark::Counter(static_cast<double>(state.iterations()) * n * kBlock,
                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

enum class DelayKind { plain, interpolated, modulated };

void BM_Delay(benchmark::State& state, DelayKind kind) {
    const int n = static_cast<int>(state.range(0));
    bench::Rig rig(kBlock, 44100.0f);
    auto* signal = rig.root->add(new PitchSweep(0.0f, 0.5f), 10);
    PitchSweep* mod = kind == DelayKind::modulated ? rig.root->add(new PitchSweep(0.1f, 0.05f), 9) : nullptr;
    for (int i = 0; i < n; ++i) {
        auto* d = rig.root->add(new ug_delay(), 5);
        ug_base::connect_plugs(signal->get_plug(0), d->get_plug(ug_delay::PN_SIGNAL_IN));
        if (mod) ug_base::connect_plugs(mod->get_plug(0), d->get_plug(ug_delay::PN_MODULATION));
        const bool interpolated = kind != DelayKind::plain;
        defaults(d, {{ug_delay::PN_INTERPOLATE, interpolated ? "1" : "0"},
                     {ug_delay::PN_FEEDBACK, "3"},
                     {ug_delay::PN_DELAY_TIME, std::to_string(0.1 + 0.01 * i).c_str()}});
        if (interpolated && !mod) d->get_plug(ug_delay::PN_MODULATION)->set_value_from_text("0.3");
    }
    rig.open();
    for (int i = 0; i < 8; ++i) rig.master.run_sub_blocks(kBlock);
    for (auto _ : state) rig.master.run_sub_blocks(kBlock);
    per_sample(state, n, "per_delay_sample");
}

void BM_PhaseDist(benchmark::State& state, bool streaming_pitch) {
    const int n = static_cast<int>(state.range(0));
    bench::Rig rig(kBlock, 44100.0f);
    PitchSweep* pitch = streaming_pitch ? rig.root->add(new PitchSweep(0.45f), 10) : nullptr;
    for (int i = 0; i < n; ++i) {
        auto* osc = rig.root->add(new ug_oscillator_pd(), 5);
        if (pitch) ug_base::connect_plugs(pitch->get_plug(0), osc->get_plug(ug_oscillator_pd::PN_PITCH));
        // A chord of different pitches and waves.
        const std::string volts = std::to_string(3.0 + 0.37 * (i % 11));
        defaults(osc, {{ug_oscillator_pd::PN_WAVE1, std::to_string(i % 8).c_str()},
                       {ug_oscillator_pd::PN_WAVE2, std::to_string(i % 5).c_str()}});
        if (!pitch) osc->get_plug(ug_oscillator_pd::PN_PITCH)->set_value_from_text(volts);
    }
    rig.open();
    for (int i = 0; i < 8; ++i) rig.master.run_sub_blocks(kBlock);
    for (auto _ : state) rig.master.run_sub_blocks(kBlock);
    per_sample(state, n, "per_osc_sample");
}

// A unit with `inputs` dynamic inputs and `outputs` outputs of a wired
// spare, as the document makes them.
template <class T>
T* with_pins(bench::Rig& rig, T* u, int inputs, int outputs) {
    u->set_master(&rig.master);
    u->setup_from_declaration();
    for (int i = 0; i < inputs; ++i) u->append_plug(new UPlug(u, DR_IN, DT_FSAMPLE));
    for (int i = 0; i < outputs; ++i) u->append_plug(new UPlug(u, DR_OUT, DT_FSAMPLE));
    u->count_audio_pins();
    return rig.root->add(u, 5);
}

void BM_AndGate(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    bench::Rig rig(kBlock, 44100.0f);
    auto* a = rig.root->add(new Square(100, 50), 10);
    auto* b = rig.root->add(new Square(37, 12), 10);
    for (int i = 0; i < n; ++i) {
        auto* gate = with_pins(rig, new ug_logic_AND(), 2, 0);
        ug_base::connect_plugs(a->get_plug(0), gate->get_plug(1));
        ug_base::connect_plugs(b->get_plug(0), gate->get_plug(2));
    }
    rig.open();
    for (auto _ : state) rig.master.run_sub_blocks(kBlock);
    per_sample(state, n, "per_gate_sample");
}

void BM_StepCounter(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    bench::Rig rig(kBlock, 44100.0f);
    auto* clock = rig.root->add(new Square(100, 50), 10);
    for (int i = 0; i < n; ++i) {
        auto* counter = with_pins(rig, new ug_logic_counter(), 0, 4);
        ug_base::connect_plugs(clock->get_plug(0), counter->get_plug(ug_logic_counter::PN_CLOCK));
        defaults(counter, {});
    }
    rig.open();
    for (auto _ : state) rig.master.run_sub_blocks(kBlock);
    per_sample(state, n, "per_counter_sample");
}

// What the shared sources cost by themselves (the figures above include
// them, spread over the instances): one sine sweep, two sweeps, two squares.
void BM_SourcesOnly(benchmark::State& state) {
    bench::Rig rig(kBlock, 44100.0f);
    for (int i = 0; i < state.range(0); ++i) rig.root->add(new PitchSweep(0.1f, 0.05f), 10);
    rig.root->add(new Square(100, 50), 10);
    rig.root->add(new Square(37, 12), 10);
    rig.open();
    for (auto _ : state) rig.master.run_sub_blocks(kBlock);
    per_sample(state, 1, "per_sample");
}

BENCHMARK(BM_SourcesOnly)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK_CAPTURE(BM_Delay, plain, DelayKind::plain)->Arg(1)->Arg(16);
BENCHMARK_CAPTURE(BM_Delay, interpolated, DelayKind::interpolated)->Arg(1)->Arg(16);
BENCHMARK_CAPTURE(BM_Delay, modulated_interpolated, DelayKind::modulated)->Arg(1)->Arg(16);
BENCHMARK_CAPTURE(BM_PhaseDist, static_pitch, false)->Arg(1)->Arg(16);
BENCHMARK_CAPTURE(BM_PhaseDist, streaming_pitch, true)->Arg(1)->Arg(16);
BENCHMARK(BM_AndGate)->Arg(1)->Arg(16);
BENCHMARK(BM_StepCounter)->Arg(1)->Arg(16);
}  // namespace
