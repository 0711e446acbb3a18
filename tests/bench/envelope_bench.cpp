// Cost of the "ADSR" per envelope-sample at 44.1 kHz in sub-blocks of 64:
// ramping (a gate that steps every 2048 samples keeps every envelope in its
// attack or release), ramping with a streaming "Overall Level", ramping
// while scanning a streaming gate, and holding the sustain asleep.
#include <benchmark/benchmark.h>

#include <string>

#include "document/pin_definition.h"
#include "document/pin_types.h"
#include "modules/dsp/ug_adsr.h"
#include "tests/engine/test_bench.h"

namespace {
constexpr int kBlock = 64;
constexpr uint32_t kGatePeriod = 2048;

// 5 V and 0 V in turn, every kGatePeriod samples: static steps, or the same
// square wave streaming.
class GateSource : public ug_base {
public:
    explicit GateSource(bool streaming) : streaming_(streaming) { set_block_routine(&GateSource::render); }
    void declare_pins(InterfaceObjectArray& list) override {
        pin_list_add(list, InterfaceObject(nullptr, "Out", DR_OUT, DT_FSAMPLE, "0", "", 0, "", &out_));
    }
    void open() override {
        ug_base::open();
        if (streaming_) {
            get_plug(0)->set_pin_state(own_clock(), ST_RUN);
        } else {
            toggle();
        }
    }
    void toggle() {
        high_ = !high_;
        get_plug(0)->set_pin_state(own_clock(), ST_ONE_OFF);
        schedule_callback(own_clock() + kGatePeriod, &GateSource::toggle);
    }
    void render(int offset, int count) {
        for (int i = 0; i < count; ++i) {
            const uint32_t t = own_clock() + static_cast<uint32_t>(i);
            const bool high = streaming_ ? (t / kGatePeriod) % 2 == 0 : high_;
            out_[offset + i] = high ? 0.5f : 0.0f;
        }
    }

private:
    bool streaming_;
    bool high_ = false;
    float* out_ = nullptr;
};

// A slow square wave around 7 V: a new value every sample.
class OverallSweep : public ug_base {
public:
    OverallSweep() { set_block_routine(&OverallSweep::render); }
    void declare_pins(InterfaceObjectArray& list) override {
        pin_list_add(list, InterfaceObject(nullptr, "Out", DR_OUT, DT_FSAMPLE, "0", "", 0, "", &out_));
    }
    void open() override {
        ug_base::open();
        get_plug(0)->set_pin_state(own_clock(), ST_RUN);
    }
    void render(int offset, int count) {
        for (int i = 0; i < count; ++i) {
            out_[offset + i] = 0.7f + 1e-4f * static_cast<float>(phase_ & 255);
            ++phase_;
        }
    }

private:
    uint32_t phase_ = 0;
    float* out_ = nullptr;
};

enum class Mode { Ramping, RampingStreamingOverall, StreamingGate, SustainAsleep };

struct AdsrBank {
    AdsrBank(int n, Mode mode) : rig(kBlock, 44100.0f) {
        GateSource* gate = mode == Mode::SustainAsleep
                               ? nullptr
                               : rig.root->add(new GateSource(mode == Mode::StreamingGate), 10);
        OverallSweep* overall = mode == Mode::RampingStreamingOverall ? rig.root->add(new OverallSweep(), 10) : nullptr;
        for (int i = 0; i < n; ++i) {
            auto* env = rig.root->add(new ug_adsr(), 5);
            if (gate) ug_base::connect_plugs(gate->get_plug(0), env->get_plug(ug_adsr::PN_GATE));
            if (overall) ug_base::connect_plugs(overall->get_plug(0), env->get_plug(ug_adsr::PN_OVERALL_LEVEL));
            InterfaceObjectArray defs;
            env->declare_pins(defs);
            for (size_t p = 0; p < defs.size(); ++p) {
                UPlug* pin = env->get_plug(static_cast<int>(p));
                if (!pin->is_input() || pin->is_connected()) continue;
                std::string text = defs[p].get_default();
                // Slow ramps (about 1.3 s full scale), so a 2048-sample gate
                // never reaches the sustain.
                if (p == ug_adsr::PN_ATTACK || p == ug_adsr::PN_DECAY || p == ug_adsr::PN_RELEASE) text = "7";
                pin->set_value_from_text(text);
            }
        }
        rig.open();
        // The sleeping bank first ramps to its sustain.
        const int settle = mode == Mode::SustainAsleep ? 44100 * 2 / kBlock : 4;
        for (int i = 0; i < settle; ++i) rig.master.run_sub_blocks(kBlock);
    }
    bench::Rig rig;
};

void run_adsr_bank(benchmark::State& state, Mode mode) {
    const int n = static_cast<int>(state.range(0));
    AdsrBank bank(n, mode);
    for (auto _ : state) bank.rig.master.run_sub_blocks(kBlock);
    state.counters["per_env_sample"] = benchmark::Counter(static_cast<double>(state.iterations()) * n * kBlock,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_AdsrRamping(benchmark::State& state) { run_adsr_bank(state, Mode::Ramping); }
void BM_AdsrRampingStreamingOverall(benchmark::State& state) { run_adsr_bank(state, Mode::RampingStreamingOverall); }
void BM_AdsrStreamingGate(benchmark::State& state) { run_adsr_bank(state, Mode::StreamingGate); }
void BM_AdsrSustainAsleep(benchmark::State& state) { run_adsr_bank(state, Mode::SustainAsleep); }

BENCHMARK(BM_AdsrRamping)->Arg(1)->Arg(16)->Arg(128);
BENCHMARK(BM_AdsrRampingStreamingOverall)->Arg(16);
BENCHMARK(BM_AdsrStreamingGate)->Arg(16);
BENCHMARK(BM_AdsrSustainAsleep)->Arg(16)->Arg(128);
}  // namespace
