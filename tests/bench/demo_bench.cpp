// The demo patch (8-voice "Midi to CV" -> "Oscillator" (saw) -> "SV
// Filter", "ADSR" -> "VCA" -> "Pan"), at 44.1 kHz: the cost per
// voice-sample with eight notes held, and the cost per sample of the idle
// patch after every note was released. The benchmark voice ("Midi to CV"
// -> 2 x "Oscillator" (saw) -> "SV Filter" (cutoff from an "ADSR") ->
// "VCA" (a second "ADSR")) and the same voice without the filter: the cost
// per voice-sample with 8 and 48 notes held.
#include <benchmark/benchmark.h>

#include "document/module_registry.h"
#include "tests/demo/demo_rig.h"
#include "tools/demo_patch/voice_patch.h"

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

void run_voice_patch(benchmark::State& state, bool filtered) {
    demo_patch::VoicePatchOptions options;
    options.polyphony = static_cast<int>(state.range(0));
    options.filtered = filtered;
    demo_test::DemoRig rig(kBlock, demo_patch::write_voice_patch(GetModuleRegistry(), options));
    if (!start(rig, state)) return;
    for (int v = 0; v < options.polyphony; ++v) rig.midi->add(10, 0x90, static_cast<uint8_t>(30 + v), 100);
    rig.run(44100);  // past the attack and decay: sustaining
    for (auto _ : state) rig.run(kBlock);
    state.counters["per_voice_sample"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kBlock * options.polyphony,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_VoiceFilteredHeld(benchmark::State& state) { run_voice_patch(state, true); }
BENCHMARK(BM_VoiceFilteredHeld)->Arg(8)->Arg(48);
void BM_VoicePlainHeld(benchmark::State& state) { run_voice_patch(state, false); }
BENCHMARK(BM_VoicePlainHeld)->Arg(8)->Arg(48);

}  // namespace

BENCHMARK_MAIN();
