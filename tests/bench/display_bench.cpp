// Display and diagnostic modules at 44.1 kHz in sub-blocks of 256: the cost
// per sample of each meter (LED, peak meter, volt meter DC and AC RMS) and
// of the scope on a streaming sine (the source's own cost is
// BM_DisplaySourceOnly); of "Monitor" and "MIDI Monitor" under one MIDI
// event a sample (each prints a console line); the memory the process
// holds more after 10 s of that stream with no idle call (bytes); the
// cost of one analyser frame (window, transform, 528 bands, 1024
// logarithms); and of one GenProg test of a candidate on two 4-voice
// synths: a clone run of 51200 samples and the document's evaluation.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "tests/bench/bench_sources.h"
#include "document/container.h"
#include "document/cug.h"
#include "document/module_registry.h"
#include "document/patch_document.h"
#include "engine/engine_build.h"
#include "engine/midi_event.h"
#include "engine/midi_ring.h"
#include "modules/dsp/ug_freq_anal.h"
#include "modules/dsp/ug_genprog.h"
#include "modules/dsp/ug_led.h"
#include "modules/dsp/ug_monitor.h"
#include "modules/dsp/ug_scope.h"
#include "modules/dsp/ug_volt_meter.h"
#include "modules/midi/ug_midi_monitor.h"
#include "panels/analyser_documents.h"
#include "panels/genprog_document.h"
#include "panels/text_console.h"
#include "plugin/pending_list.h"
#include "tests/demo/demo_rig.h"
#include "tests/engine/test_bench.h"
#include "tests/support/analysis_patch.h"

namespace {

constexpr int kBlock = 256;
using bench_sources::PitchSweep;

// The application's hand-over as the plug-in has it: a document is queued
// once until the GUI thread refreshes it (never, here, unless asked).
class PendingApplication : public bench::TestApplication {
public:
    void request_gui_update(CUG* document) override {
        if (!document || document->IsPending()) return;
        document->SetPending(true);
        pending.Push(document, document);
    }
    PendingList pending;
};

void per_sample(benchmark::State& state, const char* name = "per_sample") {
    state.counters[name] = benchmark::Counter(static_cast<double>(state.iterations()) * kBlock,
                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void set_defaults(ug_base* u) {
    InterfaceObjectArray defs;
    u->declare_pins(defs);
    for (size_t p = 0; p < defs.size() && static_cast<int>(p) < u->plug_count(); ++p) {
        UPlug* pin = u->get_plug(static_cast<int>(p));
        if (pin->is_input() && pin->datatype != DT_MIDI && !pin->is_connected())
            pin->set_value_from_text(defs[p].get_default());
    }
}

struct Document : CUG {
    Document() : CUG(nullptr) {}
};

template <class U>
void meter(benchmark::State& state, const char* mode = nullptr) {
    PendingApplication app;
    bench::Rig rig(kBlock, 44100.0f, &app);
    auto* src = rig.root->add(new PitchSweep(0.0f, 0.4f), 10);
    Document doc;
    auto* u = rig.root->add(new U(), 5);
    u->set_document(&doc);
    ug_base::connect_plugs(src->get_plug(0), u->get_plug(0));
    set_defaults(u);
    if (mode) u->get_plug(1)->set_value_from_text(mode);
    rig.open();
    for (auto _ : state) {
        rig.master.run_sub_blocks(kBlock);
        app.pending.Drain();
    }
    per_sample(state);
}

void BM_DisplaySourceOnly(benchmark::State& state) {
    bench::Rig rig(kBlock, 44100.0f);
    rig.root->add(new PitchSweep(0.0f, 0.4f), 10);
    rig.open();
    for (auto _ : state) rig.master.run_sub_blocks(kBlock);
    per_sample(state);
}
BENCHMARK(BM_DisplaySourceOnly);

void BM_Led(benchmark::State& state) { meter<ug_led>(state); }
BENCHMARK(BM_Led);
void BM_PeakMeter(benchmark::State& state) { meter<ug_peak_meter>(state); }
BENCHMARK(BM_PeakMeter);
void BM_VoltMeterDc(benchmark::State& state) { meter<ug_volt_meter>(state, "0"); }
BENCHMARK(BM_VoltMeterDc);
void BM_VoltMeterAcRms(benchmark::State& state) { meter<ug_volt_meter>(state, "1"); }
BENCHMARK(BM_VoltMeterAcRms);

void BM_Scope(benchmark::State& state) {
    PendingApplication app;
    bench::Rig rig(kBlock, 44100.0f, &app);
    auto* src = rig.root->add(new PitchSweep(0.0f, 0.4f), 10);
    Document doc;
    std::vector<float> traces(ug_scope::kBufferSize);
    auto* u = rig.root->add(new ug_scope(), 5);
    u->set_document(&doc);
    u->set_display(traces.data(), nullptr);
    ug_base::connect_plugs(src->get_plug(0), u->get_plug(0));
    ug_base::connect_plugs(src->get_plug(0), u->get_plug(1));
    rig.open();
    for (auto _ : state) {
        rig.master.run_sub_blocks(kBlock);
        app.pending.Drain();
    }
    per_sample(state);
}
BENCHMARK(BM_Scope);

// One MIDI word a sample, note on and off in turn.
class DenseMidi : public ug_base {
public:
    DenseMidi() { set_block_routine(&DenseMidi::push); }
    void declare_pins(InterfaceObjectArray& list) override {
        pin_list_add(list, InterfaceObject(&ring, "MIDI Out", DR_OUT, DT_MIDI, "", "", 0, ""));
    }
    void push(int, int count) {
        for (int i = 0; i < count; ++i) {
            const uint32_t t = own_clock() + static_cast<uint32_t>(i);
            ring.push(MidiEvent{t, 0, midi_word(t % 2 ? 0x80 : 0x90, static_cast<uint8_t>(36 + t % 48), 100)});
        }
        get_plug(0)->wake_downstream();
    }
    midi_output ring;
};

size_t heap_in_use() { return mallinfo2().uordblks; }

template <class U>
void dense_monitor(benchmark::State& state) {
    PendingApplication app;
    bench::Rig rig(kBlock, 44100.0f, &app);
    auto* midi = rig.root->add(new DenseMidi(), 10);
    Ctl_tty console;
    auto* u = rig.root->add(new U(), 5);
    u->set_document(&console);
    u->set_console(&console);
    ug_base::connect_plugs(midi->get_plug(0), u->get_plug(0));
    set_defaults(u);
    rig.open();
    for (int b = 0; b < 16; ++b) rig.master.run_sub_blocks(kBlock);
    // 10 s of the stream with no idle call: what the process holds more.
    const size_t before = heap_in_use();
    for (int b = 0; b < 441000 / kBlock; ++b) rig.master.run_sub_blocks(kBlock);
    const double grown = static_cast<double>(heap_in_use()) - static_cast<double>(before);
    for (auto _ : state) rig.master.run_sub_blocks(kBlock);
    per_sample(state, "per_event");
    state.counters["heap_growth_10s_bytes"] = grown;
    state.counters["pending_lines"] = console.pending_count();
    app.pending.Drain();
}

void BM_MonitorDenseMidi(benchmark::State& state) { dense_monitor<ug_monitor>(state); }
BENCHMARK(BM_MonitorDenseMidi);
void BM_MidiMonitorDenseMidi(benchmark::State& state) { dense_monitor<ug_midi_monitor>(state); }
BENCHMARK(BM_MidiMonitorDenseMidi);

void BM_AnalyserFrame(benchmark::State& state) {
    bench::Rig rig(kBlock, 44100.0f);
    auto* src = rig.root->add(new PitchSweep(0.0f, 0.4f), 10);
    Ctl_FreqAn doc;
    auto* u = rig.root->add(new ug_freq_anal(), 5);
    u->set_document(&doc);
    std::vector<float> spectrum(512, -100.0f), bands(528, -100.0f);
    u->set_buffers(spectrum.data(), bands.data());
    ug_base::connect_plugs(src->get_plug(0), u->get_plug(0));
    set_defaults(u);
    rig.open();
    for (int b = 0; b < 8; ++b) rig.master.run_sub_blocks(kBlock);
    for (auto _ : state) u->analyse();
    state.counters["per_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AnalyserFrame);

// The analysis patch's engine (GenProg, its trigger and two 4-voice
// synths) with the idle pass after every block.
struct GenProgPatch {
    GenProgPatch() : master(&app, 44100.0f, kBlock), host(write_analysis_patch()), doc(&host) {}
    bool start() {
        if (!doc.LoadEmbeddedPatch("analysis.dll") || !doc.root()) return false;
        for (CUG* m : doc.FirstSubContainer()->ModuleChildren())
            if (auto* g = dynamic_cast<Ctl_GenProg*>(m)) gp = g;
        EngineBuildScope scope(&master);
        engine = doc.root()->CreateEngineObject();
        doc.root()->PrepareEngine();
        master.open(engine);
        master.set_running(true);
        unit = gp ? dynamic_cast<ug_genprog*>(gp->engine_object()) : nullptr;
        return unit != nullptr;
    }
    ~GenProgPatch() {
        if (engine) {
            master.set_running(false);
            doc.root()->ForgetEngineObject();
            delete engine;
        }
    }
    void block() {
        master.run_sub_blocks(kBlock);
        std::vector<CUG*> asked;
        asked.swap(app.gui_updates);
        for (CUG* d : asked) d->Refresh();
    }
    bench::TestApplication app;
    KvAudioMaster master;
    demo_test::DemoHost host;
    CKelvortanDocVST doc;
    Ctl_GenProg* gp = nullptr;
    ug_genprog* unit = nullptr;
    ug_base* engine = nullptr;
};

void BM_GenProgCandidateTest(benchmark::State& state) {
    GenProgPatch p;
    if (!p.start()) {
        state.SkipWithError("the analysis patch did not start");
        return;
    }
    // Past the reference run and the first clone run.
    while (p.gp->evaluation_count() < 1) p.block();
    for (auto _ : state) {
        const int n = p.gp->evaluation_count();
        while (p.gp->evaluation_count() == n) p.block();
    }
    state.counters["samples_per_test"] = static_cast<double>(kGenProgRunSamples);
}
BENCHMARK(BM_GenProgCandidateTest)->Unit(benchmark::kMillisecond);

// The document's step alone: the score of 25600 band values, the selection
// and the breeding of a population of 100.
void BM_GenProgEvaluate(benchmark::State& state) {
    Ctl_GenProg doc;
    doc.SetupPopulation();
    for (auto _ : state) doc.Evaluate();
}
BENCHMARK(BM_GenProgEvaluate);

}  // namespace

BENCHMARK_MAIN();
