// Cost of the scheduler itself: per awake unit per sub-block, per event, and
// for sleeping units (which must cost nothing: they are off the active list).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/kv_audio_master.h"
#include "engine/ug_base.h"

namespace {
constexpr int kBlock = 64;

// The cheapest possible module: its block routine only counts samples.
class BenchUnit : public ug_base {
public:
    BenchUnit() { set_block_routine(&BenchUnit::render); }
    void render(int offset, int count) { samples += count; }
    long samples = 0;
};

struct Engine {
    explicit Engine(int awake, int sleeping = 0) : master(nullptr, 44100.0f, kBlock) {
        master.open(nullptr);
        master.set_running(true);
        for (int i = 0; i < awake + sleeping; ++i) {
            auto u = std::make_unique<BenchUnit>();
            u->set_master(&master);
            u->set_sort_order(awake + sleeping - i);
            u->open();
            if (i >= awake) {
                u->set_block_routine(&ug_base::sleep_routine);
            }
            units.push_back(std::move(u));
        }
        master.run_sub_blocks(kBlock);  // the sleepers leave the list here
    }
    KvAudioMaster master;
    std::vector<std::unique_ptr<BenchUnit>> units;
};

void BM_AwakeUnits(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Engine e(n);
    for (auto _ : state) e.master.run_sub_blocks(kBlock);
    state.counters["unit_passes"] = benchmark::Counter(static_cast<double>(state.iterations()) * n,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AwakeUnits)->Arg(1)->Arg(16)->Arg(256);

// One awake unit and many sleeping ones: the pass costs what one unit costs.
void BM_SleepingUnits(benchmark::State& state) {
    const int sleeping = static_cast<int>(state.range(0));
    Engine e(1, sleeping);
    if (e.master.active_count() != 1) state.SkipWithError("sleepers still listed");
    for (auto _ : state) e.master.run_sub_blocks(kBlock);
}
BENCHMARK(BM_SleepingUnits)->Arg(0)->Arg(1000)->Arg(100000);

// Events queued and carried out inside one sub-block of one unit: taking
// from the engine's pool, queueing, the split of the block at each event,
// handling and giving back.
void BM_EventsPerSubBlock(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Engine e(1);
    BenchUnit& u = *e.units[0];
    for (auto _ : state) {
        const uint32_t start = e.master.master_clock();
        for (int i = 0; i < n; ++i)
            u.queue_event(u.make_event(start + static_cast<uint32_t>((i * 7) % kBlock), 100), true);
        e.master.run_sub_blocks(kBlock);
    }
    state.counters["events"] = benchmark::Counter(static_cast<double>(state.iterations()) * n,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EventsPerSubBlock)->Arg(1)->Arg(8)->Arg(32);

// State changes: an output announcing a new value to 8 inputs, each a unit
// that wakes and handles it.
class Fan : public ug_base {
public:
    void declare_pins(InterfaceObjectArray& list) override {
        pin_list_add(list, InterfaceObject(&v, "Out", DR_OUT, DT_FLOAT, "0", "", 0, ""));
    }
    float v = 0;
};
class Sink : public BenchUnit {
public:
    void declare_pins(InterfaceObjectArray& list) override {
        pin_list_add(list, InterfaceObject(&v, "In", DR_IN, DT_FLOAT, "0", "", 0, ""));
    }
    float v = 0;
};

void BM_StateChangeFanOut8(benchmark::State& state) {
    KvAudioMaster master(nullptr, 44100.0f, kBlock);
    master.open(nullptr);
    master.set_running(true);
    Fan fan;
    fan.set_master(&master);
    fan.set_sort_order(10);
    fan.setup_from_declaration();
    std::vector<std::unique_ptr<Sink>> sinks;
    for (int i = 0; i < 8; ++i) {
        auto s = std::make_unique<Sink>();
        s->set_master(&master);
        s->set_sort_order(1);
        s->setup_from_declaration();
        ug_base::connect_plugs(fan.get_plug(0), s->get_plug(0));
        sinks.push_back(std::move(s));
    }
    fan.open();
    for (auto& s : sinks) s->open();
    master.run_sub_blocks(kBlock);
    for (auto _ : state) {
        fan.v += 1.0f;
        fan.get_plug(0)->set_pin_state(master.master_clock() + 5, ST_ONE_OFF);
        master.run_sub_blocks(kBlock);
    }
    state.counters["events"] = benchmark::Counter(static_cast<double>(state.iterations()) * 8,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_StateChangeFanOut8);
}  // namespace

BENCHMARK_MAIN();
