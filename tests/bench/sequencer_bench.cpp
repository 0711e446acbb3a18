// Cost of the step sequencer: rendering a 32-step bar (a step sequencer
// pattern with notes, slides and modulation changes; a drum pattern with
// four rows a step), and the sequencer per sample while it plays at 120 BPM
// and 44.1 kHz in sub-blocks of 64 (a clock message every tick, a note
// every step), with a reader draining its output.
#include <benchmark/benchmark.h>

#include "modules/midi/midi_bar.h"
#include "modules/midi/ug_step_sequencer.h"
#include "panels/drum_seq.h"
#include "panels/step_seq2.h"
#include "tests/engine/test_bench.h"

namespace {
constexpr int kBlock = 64;

void fill_32_steps(CStepSeq2& doc) {
    doc.SetPattern(2);
    doc.SetStepCount(32);
    for (int32_t s = 0; s < 32; ++s) {
        step_record r;
        r.note = 40 + s;
        r.slide = s % 3 == 0;
        r.modulation = (s / 4) * 10;
        doc.set_step(2, s, r);
    }
}

void BM_BuildPatternEvents_Step32(benchmark::State& state) {
    CStepSeq2 doc;
    fill_32_steps(doc);
    MidiBar bar;
    for (auto _ : state) {
        bar.clear();
        doc.BuildPatternEvents(2, bar);
        benchmark::DoNotOptimize(bar.size());
    }
}
BENCHMARK(BM_BuildPatternEvents_Step32);

void BM_BuildPatternEvents_Drum32(benchmark::State& state) {
    CDrumSeq doc;
    doc.SetPattern(2);
    doc.SetStepCount(32);
    for (int32_t s = 0; s < 32; ++s) doc.set_word(2, s, 0x1E | (s % 2));
    MidiBar bar;
    for (auto _ : state) {
        bar.clear();
        doc.BuildPatternEvents(2, bar);
        benchmark::DoNotOptimize(bar.size());
    }
}
BENCHMARK(BM_BuildPatternEvents_Drum32);

class Drain : public ug_base {
public:
    void declare_pins(InterfaceObjectArray& list) override {
        pin_list_add(list, InterfaceObject(&in, "MIDI In", DR_IN, DT_MIDI, "0", "", 0, ""));
    }
    void process_with_events(int n) override {
        while (!in.is_empty()) benchmark::DoNotOptimize(in.pop().word);
        ug_base::process_with_events(n);
    }
    midi_input in;
};

void BM_StepSequencerPerSample(benchmark::State& state) {
    CStepSeq2 doc;
    fill_32_steps(doc);
    bench::Rig rig(kBlock, 44100.0f);
    auto* seq = rig.root->add(new ug_step_sequencer(), 2);
    auto* drain = rig.root->add(new Drain(), 1);
    seq->set_document(&doc);
    ug_base::connect_plugs(seq->get_plug(3), drain->get_plug(0));
    rig.open();
    for (auto _ : state) rig.master.run_sub_blocks(kBlock);
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_StepSequencerPerSample);
}  // namespace
BENCHMARK_MAIN();
