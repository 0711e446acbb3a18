// Cost of the "Oscillator" per oscillator-sample: a bank of saws at a
// static pitch, the same bank with a streaming pitch, and a few other
// waveforms, each rendered in sub-blocks of 64 at 44.1 kHz. Cost of the
// "VCA" per VCA-sample with a streaming signal, by response curve, with the
// volume streaming or static.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "document/pin_definition.h"
#include "document/pin_types.h"
#include "modules/dsp/ug_oscillator2.h"
#include "modules/dsp/ug_vca.h"
#include "tests/bench/bench_sources.h"
#include "tests/engine/test_bench.h"

namespace {
constexpr int kBlock = 64;
using bench_sources::PitchSweep;

struct Bank {
    Bank(int n, const char* waveform, bool streaming_pitch) : rig(kBlock, 44100.0f) {
        PitchSweep* sweep = streaming_pitch ? rig.root->add(new PitchSweep(0.45f), 10) : nullptr;
        for (int i = 0; i < n; ++i) {
            auto* osc = rig.root->add(new ug_oscillator2(), 5);
            if (sweep) ug_base::connect_plugs(sweep->get_plug(0), osc->get_plug(ug_oscillator2::PN_PITCH));
            InterfaceObjectArray defs;
            osc->declare_pins(defs);
            for (size_t p = 0; p < defs.size(); ++p) {
                UPlug* pin = osc->get_plug(static_cast<int>(p));
                if (!pin->is_input() || pin->is_connected()) continue;
                std::string text = defs[p].get_default();
                if (p == ug_oscillator2::PN_WAVEFORM) text = waveform;
                // A chord of different pitches, so the bank reads several tables.
                if (p == ug_oscillator2::PN_PITCH) text = std::to_string(3.0 + 0.37 * (i % 11));
                pin->set_value_from_text(text);
            }
        }
        rig.open();
        for (int i = 0; i < 8; ++i) rig.master.run_sub_blocks(kBlock);  // past the opening fades
    }
    bench::Rig rig;
};

void run_bank(benchmark::State& state, const char* waveform, bool streaming_pitch) {
    const int n = static_cast<int>(state.range(0));
    Bank bank(n, waveform, streaming_pitch);
    for (auto _ : state) bank.rig.master.run_sub_blocks(kBlock);
    state.counters["per_osc_sample"] = benchmark::Counter(static_cast<double>(state.iterations()) * n * kBlock,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_SawStaticPitch(benchmark::State& state) { run_bank(state, "1", false); }
void BM_SawStreamingPitch(benchmark::State& state) { run_bank(state, "1", true); }
void BM_PulseStaticPitch(benchmark::State& state) { run_bank(state, "4", false); }
void BM_SineStreamingPitch(benchmark::State& state) { run_bank(state, "0", true); }
void BM_WhiteNoise(benchmark::State& state) { run_bank(state, "5", false); }

// A bank of VCAs on one streaming signal; the volume sweeps 0.5 V .. 9.5 V
// (every sample through the curve table) or stays at its default 8 V.
struct VcaBank {
    VcaBank(int n, const char* curve, bool streaming_volume) : rig(kBlock, 44100.0f) {
        auto* signal = rig.root->add(new PitchSweep(0.0f, 0.5f), 10);
        PitchSweep* volume = streaming_volume ? rig.root->add(new PitchSweep(0.5f, 0.45f), 9) : nullptr;
        for (int i = 0; i < n; ++i) {
            auto* vca = rig.root->add(new ug_vca(), 5);
            ug_base::connect_plugs(signal->get_plug(0), vca->get_plug(ug_vca::PN_SIGNAL));
            if (volume) ug_base::connect_plugs(volume->get_plug(0), vca->get_plug(ug_vca::PN_VOLUME));
            vca->get_plug(ug_vca::PN_RESPONSE_CURVE)->set_value_from_text(curve);
            if (!volume) vca->get_plug(ug_vca::PN_VOLUME)->set_value_from_text("8");
        }
        rig.open();
        for (int i = 0; i < 4; ++i) rig.master.run_sub_blocks(kBlock);
    }
    bench::Rig rig;
};

void run_vca_bank(benchmark::State& state, const char* curve, bool streaming_volume) {
    const int n = static_cast<int>(state.range(0));
    VcaBank bank(n, curve, streaming_volume);
    for (auto _ : state) bank.rig.master.run_sub_blocks(kBlock);
    state.counters["per_vca_sample"] = benchmark::Counter(static_cast<double>(state.iterations()) * n * kBlock,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_VcaDecibelStreamingVolume(benchmark::State& state) { run_vca_bank(state, "0", true); }
void BM_VcaExponentialStreamingVolume(benchmark::State& state) { run_vca_bank(state, "1", true); }
void BM_VcaLinearStreamingVolume(benchmark::State& state) { run_vca_bank(state, "2", true); }
void BM_VcaStaticVolume(benchmark::State& state) { run_vca_bank(state, "1", false); }

BENCHMARK(BM_SawStaticPitch)->Arg(1)->Arg(16)->Arg(128);
BENCHMARK(BM_SawStreamingPitch)->Arg(1)->Arg(16)->Arg(128);
BENCHMARK(BM_PulseStaticPitch)->Arg(16);
BENCHMARK(BM_SineStreamingPitch)->Arg(16);
BENCHMARK(BM_WhiteNoise)->Arg(16);
BENCHMARK(BM_VcaDecibelStreamingVolume)->Arg(1)->Arg(16)->Arg(128);
BENCHMARK(BM_VcaExponentialStreamingVolume)->Arg(16);
BENCHMARK(BM_VcaLinearStreamingVolume)->Arg(16);
BENCHMARK(BM_VcaStaticVolume)->Arg(16);
}  // namespace

BENCHMARK_MAIN();
