// Cost per MIDI event through "MIDI Filter", the hidden "MIDI Adder2" and
// the "MIDI Automator" dispatch to 128 bound controls: a source pushes a
// fixed number of words into every 64-sample sub-block, the module moves
// them to a reader that drains its ring.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/midi_event.h"
#include "engine/ug_adder_midi.h"
#include "engine/ug_container.h"
#include "engine/ug_control.h"
#include "modules/midi/ug_midi_automator.h"
#include "modules/midi/ug_midi_filter.h"
#include "tests/engine/test_bench.h"

namespace {

constexpr int kBlock = 64;

// Pushes `per_block` words, spread over the sub-block, at every pass; the
// first data byte runs through every value, or stays `data1`.
class Feed : public ug_base {
public:
    Feed(int per_block, uint32_t status, int data1 = -1) : per_block_(per_block), status_(status), data1_(data1) {
        set_block_routine(&ug_base::no_op_routine);
    }
    ug_base* create() override { return new Feed(per_block_, status_, data1_); }
    void declare_pins(InterfaceObjectArray& list) override {
        pin_list_add(list, InterfaceObject(&ring, "MIDI Out", DR_OUT, DT_MIDI, "", "", 0, ""));
    }
    void process_with_events(int n) override {
        const int step = kBlock / per_block_;
        for (int i = 0; i < per_block_; ++i) {
            const auto data1 = static_cast<uint8_t>(data1_ >= 0 ? data1_ : (next_ * 37) & 0x7F);
            ++next_;
            ring.push({own_clock() + static_cast<uint32_t>(i * step), 0,
                       midi_word(static_cast<uint8_t>(status_), data1, static_cast<uint8_t>(1 + (next_ & 0x7E)))});
        }
        get_plug(0)->wake_downstream();
        ug_base::process_with_events(n);
    }
    midi_output ring;
    int per_block_;
    uint32_t status_;
    int data1_;
    uint32_t next_ = 0;
};

// Drains a ring at every pass.
class Drain : public ug_base {
public:
    Drain() { set_block_routine(&ug_base::no_op_routine); }
    ug_base* create() override { return new Drain(); }
    void declare_pins(InterfaceObjectArray& list) override {
        pin_list_add(list, InterfaceObject(&in, "MIDI In", DR_IN, DT_MIDI, "0", "", 0, ""));
    }
    void process_with_events(int n) override {
        while (!in.is_empty()) moved += in.pop().word & 1u;
        ug_base::process_with_events(n);
    }
    midi_input in;
    uint64_t moved = 0;
};

void per_event_counter(benchmark::State& state, int per_block) {
    state.counters["per_event"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * per_block,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The source and the reader alone: the baseline of the figures below.
void BM_SourceBaseline(benchmark::State& state) {
    const int per_block = static_cast<int>(state.range(0));
    bench::Rig rig(kBlock);
    auto* feed = rig.root->add(new Feed(per_block, 0x93), 9);
    auto* drain = rig.root->add(new Drain(), 3);
    ug_base::connect_plugs(feed->get_plug(0), drain->get_plug(0));
    rig.open();
    for (auto _ : state) rig.master.run_sub_blocks(kBlock);
    per_event_counter(state, per_block);
    benchmark::DoNotOptimize(drain->moved);
}
BENCHMARK(BM_SourceBaseline)->Arg(1)->Arg(8)->Arg(32);

// Note ons of every velocity through a filter passing velocities 64 to 127
// of notes 0 to 127 on channels 1 to 16: about half pass.
void BM_MidiFilter(benchmark::State& state) {
    const int per_block = static_cast<int>(state.range(0));
    bench::Rig rig(kBlock);
    auto* feed = rig.root->add(new Feed(per_block, 0x93), 9);
    auto* filter = rig.root->add(new ug_midi_filter(), 5);
    auto* drain = rig.root->add(new Drain(), 3);
    ug_base::connect_plugs(feed->get_plug(0), filter->get_plug(ug_midi_filter::PN_MIDI_IN));
    ug_base::connect_plugs(filter->get_plug(ug_midi_filter::PN_MIDI_OUT), drain->get_plug(0));
    filter->get_plug(ug_midi_filter::PN_VELOCITY_LO)->set_value_from_text("64");
    rig.open();
    for (auto _ : state) rig.master.run_sub_blocks(kBlock);
    per_event_counter(state, per_block);
    benchmark::DoNotOptimize(drain->moved);
}
BENCHMARK(BM_MidiFilter)->Arg(1)->Arg(8)->Arg(32);

// Two sources merged by the hidden adder (the second wire into one input).
void BM_MidiAdder2(benchmark::State& state) {
    const int per_block = static_cast<int>(state.range(0));
    bench::Rig rig(kBlock);
    auto* a = rig.root->add(new Feed(per_block / 2, 0x90), 9);
    auto* b = rig.root->add(new Feed(per_block / 2, 0x91), 8);
    auto* adder = rig.root->add(new ug_adder_midi(), 5);
    auto* drain = rig.root->add(new Drain(), 3);
    ug_base::connect_plugs(a->get_plug(0), adder->get_plug(1));
    ug_base::connect_plugs(b->get_plug(0), adder->get_plug(1));
    ug_base::connect_plugs(adder->get_plug(0), drain->get_plug(0));
    rig.open();
    for (auto _ : state) rig.master.run_sub_blocks(kBlock);
    per_event_counter(state, per_block);
    benchmark::DoNotOptimize(drain->moved);
}
BENCHMARK(BM_MidiAdder2)->Arg(2)->Arg(8)->Arg(32);

class Knob : public ug_control {
public:
    explicit Knob(int16_t controller) { controller_id_ = controller; }
    ug_base* create() override { return new Knob(controller_id_); }
    bool set_normalised(float value) override {
        value_ = value;
        return true;
    }
    float value_ = 0.0f;
};

// Controller messages into an automator whose container holds 128
// controls: each on its own controller and the messages run through every
// controller (arg 1: an event reaches at most one control), or all on
// controller 7 and so are the messages (arg 128: an event reaches all).
void BM_AutomatorDispatch(benchmark::State& state) {
    const int per_block = static_cast<int>(state.range(0));
    const bool all_on_one = state.range(1) == 128;
    bench::TestApplication app;
    KvAudioMaster master(&app, 44100.0f, kBlock);
    ug_container root;
    root.set_master(&master);
    root.set_midi_automation(true);
    auto add = [&](ug_base* u) {
        u->set_master(&master);
        u->setup_from_declaration();
        u->count_audio_pins();
        root.add_unit_generator(u);
        u->set_program_owner(&root);
        return u;
    };
    auto* feed = static_cast<Feed*>(add(new Feed(per_block, 0xB0, all_on_one ? 7 : -1)));
    auto* automator = add(new ug_midi_automator());
    automator->get_plug(ug_midi_automator::PN_CHANNEL)->set_value_from_text("-1");
    ug_base::connect_plugs(feed->get_plug(0), automator->get_plug(ug_midi_automator::PN_MIDI_IN));
    for (int i = 0; i < 128; ++i) {
        // Controllers 98 to 101 select parameters: those controls sit on 7.
        int16_t cc = all_on_one || (i >= 98 && i <= 101) ? 7 : static_cast<int16_t>(i);
        add(new Knob(cc));
    }
    root.finish_build();
    root.order_pass();
    root.clone_voices();
    master.open(&root);
    master.set_running(true);
    for (auto _ : state) master.run_sub_blocks(kBlock);
    per_event_counter(state, per_block);
    master.set_running(false);
}
BENCHMARK(BM_AutomatorDispatch)->Args({8, 1})->Args({32, 1})->Args({8, 128})->Args({32, 128});

}  // namespace

BENCHMARK_MAIN();
