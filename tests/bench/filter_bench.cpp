// Cost of each filter per filter-sample: a bank of 1, 16 or 128 filters
// fed one streaming signal, with a static pitch (each filter its own) or a
// pitch streaming from one shared source, in sub-blocks of 64 at 44.1 kHz.
// The sources copy precomputed samples, so they cost next to nothing.
#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "document/pin_definition.h"
#include "document/pin_types.h"
#include "modules/dsp/ug_filter_1pole.h"
#include "modules/dsp/ug_filter_allpass.h"
#include "modules/dsp/ug_filter_biquad.h"
#include "modules/dsp/ug_filter_eq_parametric.h"
#include "modules/dsp/ug_filter_sv.h"
#include "tests/engine/test_bench.h"

namespace {
constexpr int kBlock = 64;

// Streams a precomputed loop of samples.
class Loop : public ug_base {
public:
    explicit Loop(std::vector<float> samples) : samples_(std::move(samples)) { set_block_routine(&Loop::render); }
    void declare_pins(InterfaceObjectArray& list) override {
        pin_list_add(list, InterfaceObject(nullptr, "Out", DR_OUT, DT_FSAMPLE, "0", "", 0, "", &out_));
    }
    void open() override {
        ug_base::open();
        get_plug(0)->set_pin_state(own_clock(), ST_RUN);
    }
    void render(int offset, int count) {
        for (int i = 0; i < count; ++i) {
            out_[offset + i] = samples_[at_];
            at_ = at_ + 1 == samples_.size() ? 0 : at_ + 1;
        }
    }

private:
    std::vector<float> samples_;
    size_t at_ = 0;
    float* out_ = nullptr;
};

std::vector<float> loop_of(const std::function<float(int)>& f) {
    std::vector<float> v(44100);
    for (int i = 0; i < 44100; ++i) v[static_cast<size_t>(i)] = f(i);
    return v;
}

struct FilterKind {
    std::function<ug_base*()> make;
    int signal, pitch;
    std::vector<int> wired;
};

FilterKind kind_of(const std::string& name) {
    if (name == "1 Pole LP") return {[] { return new ug_filter_1pole(); }, 0, 1, {2}};
    if (name == "1 Pole HP") return {[] { return new ug_filter_1pole_hp(); }, 0, 1, {2}};
    if (name == "All Pass") return {[] { return new ug_filter_allpass(); }, 0, 1, {3}};
    if (name == "SV Filter LP") return {[] { return new ug_filter_sv(); }, 0, 1, {ug_filter_sv::PN_LOW_PASS}};
    if (name == "SV Filter 4 outputs")
        return {[] { return new ug_filter_sv(); }, 0, 1, {3, 4, 5, 6}};
    if (name == "Moog Filter") return {[] { return new ug_filter_biquad(); }, 0, 1, {3}};
    return {[] { return new ug_filter_eq_parametric(); }, 0, 1, {3}};
}

// Takes every sample it is given; never sleeps.
class Sink : public ug_base {
public:
    void declare_pins(InterfaceObjectArray& list) override {
        pin_list_add(list, InterfaceObject(nullptr, "In", DR_IN, DT_FSAMPLE, "0", "", 0, "", &in_));
    }
    float* in_ = nullptr;
};

void run_filters(benchmark::State& state, const std::string& name, bool streaming_pitch) {
    const int n = static_cast<int>(state.range(0));
    bench::Rig rig(kBlock, 44100.0f);
    const FilterKind kind = kind_of(name);
    auto* signal = rig.root->add(new Loop(loop_of([](int i) {
        return 0.4f * std::sin(0.0627f * i) + 0.1f * std::sin(0.31f * i);
    })), 30);
    Loop* pitch = streaming_pitch ? rig.root->add(new Loop(loop_of([](int i) {
        return 0.5f + 0.2f * std::sin(0.00014f * i);  // 3 .. 7 V
    })), 29) : nullptr;
    for (int k = 0; k < n; ++k) {
        ug_base* f = rig.root->add(kind.make(), 10);
        ug_base::connect_plugs(signal->get_plug(0), f->get_plug(kind.signal));
        if (pitch) ug_base::connect_plugs(pitch->get_plug(0), f->get_plug(kind.pitch));
        for (int out : kind.wired) ug_base::connect_plugs(f->get_plug(out), rig.root->add(new Sink(), 1)->get_plug(0));
        InterfaceObjectArray defs;
        f->declare_pins(defs);
        for (size_t p = 0; p < defs.size(); ++p) {
            UPlug* pin = f->get_plug(static_cast<int>(p));
            if (!pin->is_input() || pin->is_connected()) continue;
            std::string text = defs[p].get_default();
            if (static_cast<int>(p) == kind.pitch) text = std::to_string(3.0 + 0.37 * (k % 11));
            pin->set_value_from_text(text);
        }
    }
    rig.open();
    for (int i = 0; i < 16; ++i) rig.master.run_sub_blocks(kBlock);
    for (auto _ : state) rig.master.run_sub_blocks(kBlock);
    state.counters["per_filter_sample"] = benchmark::Counter(static_cast<double>(state.iterations()) * n * kBlock,
                                                             benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

#define KV_FILTER_BENCH(id, name)                                                                      \
    void BM_##id##_StaticPitch(benchmark::State& s) { run_filters(s, name, false); }                  \
    BENCHMARK(BM_##id##_StaticPitch)->Arg(1)->Arg(16)->Arg(128);                                       \
    void BM_##id##_StreamingPitch(benchmark::State& s) { run_filters(s, name, true); }                \
    BENCHMARK(BM_##id##_StreamingPitch)->Arg(1)->Arg(16)->Arg(128);

KV_FILTER_BENCH(OnePoleLP, "1 Pole LP")
KV_FILTER_BENCH(OnePoleHP, "1 Pole HP")
KV_FILTER_BENCH(AllPass, "All Pass")
KV_FILTER_BENCH(SvFilterLowPass, "SV Filter LP")
KV_FILTER_BENCH(SvFilterFourOutputs, "SV Filter 4 outputs")
KV_FILTER_BENCH(MoogFilter, "Moog Filter")
KV_FILTER_BENCH(ParametricEq, "Parametric EQ")

}  // namespace
