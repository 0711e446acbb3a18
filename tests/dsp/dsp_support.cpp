/*
 * Feeds test signals into modules, collects what they put out and measures it. A FunctionSource
 * walks its segment list by callbacks: each one switches the block routine between streaming and
 * holding, then books the next. Rendering runs the rig one sub-block at a time and joins the
 * output buffers, and the result can go to the two amplitude functions, which share one window and
 * one scaling.
 */
#include "dsp_support.h"

#include <cmath>
#include <numbers>

#include "document/pin_types.h"

namespace dsp_test {

void apply_defaults(ug_base* u) {
    InterfaceObjectArray defs;
    u->declare_pins(defs);
    // Entry i of the declared list is matched to plug i, so the loop ends at the shorter of the
    // two.
    for (size_t i = 0; i < defs.size() && static_cast<int>(i) < u->plug_count(); ++i) {
        UPlug* p = u->get_plug(static_cast<int>(i));
        if (!p->is_input() || p->datatype == DT_MIDI || p->is_connected()) continue;
        p->set_value_from_text(defs[i].get_default());
    }
}

void set_input(ug_base* u, int pin, const std::string& text) { u->get_plug(pin)->set_value_from_text(text); }

FunctionSource::FunctionSource(std::vector<Segment> segments) : segments_(std::move(segments)) {
    set_block_routine(&FunctionSource::static_routine);
}

void FunctionSource::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(nullptr, "Out", DR_OUT, DT_FSAMPLE, "0", "", 0, "", &out_));
}

void FunctionSource::open() {
    ug_base::open();
    at_ = 0;
    if (!segments_.empty()) schedule_callback(segments_[0].time, &FunctionSource::next_segment);
}

void FunctionSource::next_segment() {
    // The index moves on before the segment plays, so stream_routine finds the playing segment at
    // at_ - 1.
    const Segment& s = segments_[at_++];
    if (s.state == ST_RUN) {
        set_block_routine(&FunctionSource::stream_routine);
        out()->set_pin_state(own_clock(), ST_RUN);
    } else {
        // The function is evaluated once, at the segment's start; static_routine then repeats that
        // value until the countdown runs out.
        held_ = s.f(own_clock());
        reset_static_countdown();
        set_block_routine(&FunctionSource::static_routine);
        out()->set_pin_state(own_clock(), ST_ONE_OFF);
    }
    // Just one segment callback is pending at a time, so segment times must be in ascending order.
    if (at_ < segments_.size()) schedule_callback(segments_[at_].time, &FunctionSource::next_segment);
}

void FunctionSource::stream_routine(int offset, int count) {
    const std::function<float(uint32_t)>& f = segments_[at_ - 1].f;
    // The clock is taken as the time of the sample at offset, so only i is added to it.
    for (int i = 0; i < count; ++i) out_[offset + i] = f(own_clock() + static_cast<uint32_t>(i));
}

void FunctionSource::static_routine(int offset, int count) {
    for (int i = 0; i < count; ++i) out_[offset + i] = held_;
    static_countdown_ -= count;
    if (static_countdown_ <= 0) set_sleep_routine();
}

FunctionSource* constant_source(float value, bool streaming) {
    return new FunctionSource({{0, streaming ? ST_RUN : ST_ONE_OFF, [value](uint32_t) { return value; }}});
}

std::vector<float> render(bench::Rig& rig, UPlug* out, int blocks) {
    const int g = rig.master.sub_block_size();
    std::vector<float> samples;
    samples.reserve(static_cast<size_t>(blocks) * static_cast<size_t>(g));
    for (int b = 0; b < blocks; ++b) {
        rig.master.run_sub_blocks(g);
        // Read after each sub-block, before the next run refills the buffer.
        const float* buf = out->get_buffer();
        samples.insert(samples.end(), buf, buf + g);
    }
    return samples;
}

namespace {
double blackman_harris(size_t n, size_t size) {
    const double x = 2.0 * std::numbers::pi * static_cast<double>(n) / static_cast<double>(size);
    return 0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x);
}
}  // namespace

double amplitude_at(const std::vector<float>& x, double f, double sample_rate) {
    std::complex<double> sum = 0.0;
    double wsum = 0.0;
    const double w0 = 2.0 * std::numbers::pi * f / sample_rate;
    for (size_t n = 0; n < x.size(); ++n) {
        const double w = blackman_harris(n, x.size());
        wsum += w;
        sum += w * static_cast<double>(x[n]) * std::polar(1.0, -w0 * static_cast<double>(n));
    }
    // A real sine puts half its amplitude at +f and half at -f, hence the factor 2. A constant c
    // measured at f = 0 therefore reads 2c.
    return 2.0 * std::abs(sum) / wsum;
}

std::vector<double> amplitude_bins(const std::vector<float>& x) {
    const size_t n = x.size();
    std::vector<std::complex<double>> a(n);
    double wsum = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const double w = blackman_harris(i, n);
        wsum += w;
        a[i] = w * static_cast<double>(x[i]);
    }
    // Iterative radix-2 transform.
    for (size_t i = 1, j = 0; i < n; ++i) {
        // Steps j through bit-reversed order by carrying from the top bit down: for n = 8, i = 1,
        // 2, 3 give j = 4, 2, 6. Swapping only when i < j keeps a pair from being swapped back.
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> step = std::polar(1.0, -2.0 * std::numbers::pi / static_cast<double>(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w = 1.0;
            for (size_t k = 0; k < len / 2; ++k) {
                const std::complex<double> u = a[i + k];
                const std::complex<double> v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= step;
            }
        }
    }
    std::vector<double> amp(n / 2);
    // Bin i lies at i * sample_rate / n; for real input the upper half only mirrors these bins.
    for (size_t i = 0; i < n / 2; ++i) amp[i] = 2.0 * std::abs(a[i]) / wsum;
    return amp;
}

Segments constant(float v, bool streams) {
    return {{0, streams ? ST_RUN : ST_ONE_OFF, [v](uint32_t) { return v; }}};
}

}  // namespace dsp_test
