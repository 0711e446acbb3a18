/*
 * Builds a small engine around one filter and measures what comes out. Sources and probes are
 * wired first, then open() fills in defaults and starts the engine, and run() or skip() advance
 * it. The sine and gain helpers share one generator, so a measured gain compares the output with
 * exactly the input that was fed.
 */
#include "tests/dsp/filter_rig.h"

#include <cmath>
#include <numbers>

namespace filter_test {

FilterRig::FilterRig(ug_base* f, int g, float rate) : rig(g, rate), filter(rig.root->add(f, 50)) {}

FunctionSource* FilterRig::feed(int pin, Segments segments) {
    // Each source gets its own sort number, from 100 up, above the filter's 50; probes sit below
    // it at 1.
    auto* s = rig.root->add(new FunctionSource(std::move(segments)), next_sort_++);
    ug_base::connect_plugs(s->out(), filter->get_plug(pin));
    return s;
}

bench::RecordingProbe* FilterRig::watch(int pin) {
    auto* p = rig.root->add(new bench::RecordingProbe(), 1);
    ug_base::connect_plugs(filter->get_plug(pin), p->in());
    return p;
}

void FilterRig::open() {
    dsp_test::apply_defaults(filter);
    rig.open();
}

std::vector<float> FilterRig::run(int blocks, int pin) { return dsp_test::render(rig, filter->get_plug(pin), blocks); }

void FilterRig::skip(int samples) {
    const int g = sub_block();
    // Rounds up to whole sub-blocks: skip(1000) with 64-sample blocks runs 1024 samples.
    for (int done = 0; done < samples; done += g) rig.master.run_sub_blocks(g);
}

bool FilterRig::asleep() const { return filter->is_sleeping() && !bench::in_active_list(rig.master, filter); }

int32_t FilterRig::last_state(const bench::RecordingProbe* p) {
    int32_t s = ST_STOP;
    // For an 'S' entry the offset field holds the stream state; the last one wins.
    for (const bench::Entry& e : p->log)
        if (e.kind == 'S') s = e.offset;
    return s;
}

Segments sine(double hz, float amp, float rate) {
    const double w = 2.0 * std::numbers::pi * hz / rate;
    return {{0, ST_RUN, [w, amp](uint32_t t) { return amp * static_cast<float>(std::sin(w * t)); }}};
}

double gain_at(const std::vector<float>& out, double hz, float amp, size_t settle, size_t length, float rate) {
    const auto f = sine(hz, amp, rate)[0].f;
    std::vector<float> o, i;
    for (size_t t = settle; t < settle + length; ++t) {
        // at() throws if the output is shorter than settle + length.
        o.push_back(out.at(t));
        i.push_back(f(static_cast<uint32_t>(t)));
    }
    return dsp_test::amplitude_at(o, hz, rate) / dsp_test::amplitude_at(i, hz, rate);
}

double to_db(double gain) { return 20.0 * std::log10(gain); }

}  // namespace filter_test
