#pragma once
// What the module patch must sound like on each output (tests/support/
// module_patch.h): after half a second, a signal that is not flat, whose
// rising crossings of the middle of its range come at the channel's pitch
// within 1 %. Shared by the native check and the test-host run.
#include <string>
#include <vector>

// Every difference found, one line each; empty when the outputs match.
std::vector<std::string> module_patch_mismatches(const std::vector<std::vector<float>>& outputs, double rate);

// The tone one output must carry after its first half second: `hz` as above,
// or exact silence for 0; `what` names it in the report.
struct OutputTone {
    const char* what;
    double hz;
};
// One output per tone, each checked; one line per difference.
std::vector<std::string> output_tone_mismatches(const std::vector<std::vector<float>>& outputs, double rate,
                                                const std::vector<OutputTone>& tones);

// Rising crossings per second of the middle between the smallest and the
// largest sample, with a hysteresis of a tenth of that range; 0 for a flat
// signal or fewer than two crossings.
double crossing_pitch(const std::vector<float>& x, double rate);
