#pragma once
// Checks in the manner of a plug-in validator: parameter calls from a second
// thread while audio runs, automation every 32 samples, finite output without
// denormals, the accumulating and the replacing audio call agreeing, block
// sizes of 1 and 8192 giving the samples of 512, a hundred
// create/resume/suspend/close cycles, and the host, GUI and audio threads
// working on one instance at once.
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
    // How long the three threads work together.
    double thread_mix_seconds = 1.0;
    // The window the editor opens into then (null: without a window).
    void* editor_parent = nullptr;
};

// The thread mix alone, for `seconds`: the host thread changes programs,
// sets parameters and loads bank and program chunks; the calling thread,
// as the GUI thread, opens and closes the editor, idles, suspends and
// resumes; the audio thread plays the job over and over. Afterwards the
// instance must still play, and a bank it is given must come back.
CheckResult run_thread_mix(VstPluginEntry entry, const HostSettings& settings, const RenderJob& job, double seconds,
                           void* editor_parent);

// `job` is what the checks play (its MIDI and length); `settings` the host's
// answers (rate, block size of the reference render).
std::vector<CheckResult> run_validation(VstPluginEntry entry, const HostSettings& settings, const RenderJob& job,
                                        const ValidationOptions& options = ValidationOptions());
