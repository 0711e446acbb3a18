#pragma once
// Checks in the manner of a plug-in validator: parameter calls from a second
// thread while audio runs, automation every 32 samples, finite output without
// denormals, the accumulating and the replacing audio call agreeing, block
// sizes of 1 and 8192 giving the samples of 512, and a hundred
// create/resume/suspend/close cycles.
#include <cstdint>
#include <vector>

#include "platform/vst2/vst2_effect.h"
#include "tools/testhost/check_run.h"

struct ValidationOptions {
    int32_t cycles = 100;  // create/resume/suspend/close cycles
    // Samples at the start of a render that the block-size comparison skips.
    int64_t compare_after = 256;
    // Largest difference the block-size comparison allows (ramps summed per
    // piece of a block round differently in the last bits).
    float tolerance = 1e-5f;
};

// `job` is what the checks play (its MIDI and length); `settings` the host's
// answers (rate, block size of the reference render).
std::vector<CheckResult> run_validation(VstPluginEntry entry, const HostSettings& settings, const RenderJob& job,
                                        const ValidationOptions& options = ValidationOptions());
