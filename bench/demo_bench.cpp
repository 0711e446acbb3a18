// The demo patch (8-voice "Midi to CV" -> "Oscillator"/"ADSR" -> "VCA" ->
// "Pan"), at 44.1 kHz: the cost per voice-sample with eight notes held, and
// the cost per sample of the idle patch after every note was released.
#include <benchmark/benchmark.h>


#include "tests/demo/demo_rig.h"

namespace {

constexpr int kBlock = 512;

bool start(demo_test::DemoRig& rig, benchmark::State& state) {
    if (rig.start(0)) return true;
    state.SkipWithError(rig.error.c_str());
    return false;
}

void hold_chord(demo_test::DemoRig& rig) {
    const int notes[8] = {48, 55, 60, 64, 67, 71, 74, 79};
    for (int n : notes) rig.midi->add(10, 0x90, static_cast<uint8_t>(n), 100);
}

void BM_DemoPatchEightVoicesHeld(benchmark::State& state) {
    demo_test::DemoRig rig(kBlock);
    if (!start(rig, state)) return;
    hold_chord(rig);
    rig.run(44100);  // past the attack and decay: sustaining
    for (auto _ : state) rig.run(kBlock);
    state.counters["per_voice_sample"] = benchmark::Counter(static_cast<double>(state.iterations()) * kBlock * 8,
                                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DemoPatchEightVoicesHeld);

void BM_DemoPatchIdleAfterRelease(benchmark::State& state) {
    demo_test::DemoRig rig(kBlock);
    if (!start(rig, state)) return;
    hold_chord(rig);
    const int notes[8] = {48, 55, 60, 64, 67, 71, 74, 79};
    for (int n : notes) rig.midi->add(22050, 0x80, static_cast<uint8_t>(n), 0);
    rig.run(3 * 44100);  // every release over, every voice suspended
    for (auto _ : state) rig.run(kBlock);
    state.counters["per_sample"] = benchmark::Counter(static_cast<double>(state.iterations()) * kBlock,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DemoPatchIdleAfterRelease);

}  // namespace

BENCHMARK_MAIN();
