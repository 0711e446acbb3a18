#pragma once
// Helpers of the signal-module tests: unwired inputs at their declared
// defaults, sources that follow a function of time, rendering, and a small
// Fourier toolkit.
#include <complex>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/ug_base.h"
#include "tests/engine/test_bench.h"

namespace dsp_test {

// Gives every unwired input and parameter of `u` its declared default text
// (the document does this in a running patch). Call after wiring, before
// opening.
void apply_defaults(ug_base* u);
// Gives one input a value text (its hidden parameter is made now).
void set_input(ug_base* u, int pin, const std::string& text);

// An audio source made of segments: from each segment's time on, the output
// streams f(t) (ST_RUN), or holds f(start) (ST_ONE_OFF) for one static
// countdown and then sleeps.
class FunctionSource : public ug_base {
public:
    struct Segment {
        uint32_t time;
        int32_t state;
        std::function<float(uint32_t)> f;
    };
    explicit FunctionSource(std::vector<Segment> segments);
    ug_base* create() override { return new FunctionSource(segments_); }
    void declare_pins(InterfaceObjectArray& list) override;
    void open() override;
    void next_segment();
    void stream_routine(int offset, int count);
    void static_routine(int offset, int count);
    UPlug* out() const { return get_plug(0); }

private:
    std::vector<Segment> segments_;
    size_t at_ = 0;
    float held_ = 0.0f;
    float* out_ = nullptr;
};

// A constant source: static (ONE_OFF at 0) or streaming (ST_RUN from 0).
FunctionSource* constant_source(float value, bool streaming);

using Segments = std::vector<FunctionSource::Segment>;
// The segments of a constant source: static (ONE_OFF at 0) or streaming.
Segments constant(float v, bool streams);

// Runs the rig block by block (host block = sub-block) and collects the
// samples of an output pin, n blocks of the rig's sub-block size.
std::vector<float> render(bench::Rig& rig, UPlug* out, int blocks);

// Windowed amplitude of the component at frequency f (Hz): a sine of
// amplitude A gives A. Blackman-Harris window over the whole signal.
double amplitude_at(const std::vector<float>& x, double f, double sample_rate);
// Windowed amplitudes, one value per bin of a power-of-two length.
std::vector<double> amplitude_bins(const std::vector<float>& x);

}  // namespace dsp_test
