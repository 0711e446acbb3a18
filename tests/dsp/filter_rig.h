#pragma once
// A filter under test: sources wired into the inputs a test names, the
// other inputs at their declared defaults, probes on the outputs it wants
// wired, rendered sub-block by sub-block.
#include <cstdint>
#include <string>
#include <vector>

#include "tests/dsp/dsp_support.h"

namespace filter_test {

using dsp_test::FunctionSource;
using dsp_test::Segments;

class FilterRig {
public:
    // Takes the filter; sub-blocks of g samples at `rate`.
    explicit FilterRig(ug_base* filter, int g = 16, float rate = 44100.0f);
    // A source into input `pin` (call before open).
    FunctionSource* feed(int pin, Segments segments);
    // A probe on output `pin`: the output counts as wired.
    bench::RecordingProbe* watch(int pin);
    void set(int pin, const std::string& text) { dsp_test::set_input(filter, pin, text); }
    // Unwired inputs get their defaults, then the engine starts.
    void open();
    // n sub-blocks of output `pin`.
    std::vector<float> run(int blocks, int pin);
    // Runs n samples (whole sub-blocks) without collecting.
    void skip(int samples);
    bool asleep() const;
    // The last stream state an output's probe was told (ST_STOP before any).
    static int32_t last_state(const bench::RecordingProbe* p);
    int sub_block() const { return rig.master.sub_block_size(); }

    bench::Rig rig;
    ug_base* filter;

private:
    int32_t next_sort_ = 100;
};

// A sine of `hz` and amplitude `amp` streaming from sample 0.
Segments sine(double hz, float amp, float rate = 44100.0f);
// A constant: static (ST_ONE_OFF at 0) or streaming.
inline Segments constant(float v, bool streams) { return dsp_test::constant(v, streams); }
// The gain at `hz` of an output fed sine(hz, amp): the ratio of the
// windowed amplitudes of output and input over `length` samples from
// `settle` on.
double gain_at(const std::vector<float>& out, double hz, float amp, size_t settle, size_t length,
               float rate = 44100.0f);
double to_db(double gain);

}  // namespace filter_test
