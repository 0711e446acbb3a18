#pragma once
// Several plug-in instances at once, as a host loading a project does: each
// entry point's instance is created, resumed, played, suspended and closed
// on a thread of its own, and each must render exactly what it renders
// alone. The rounds take turns: every step starting on all threads
// together, then staggered (each instance made and resumed while the one
// before it plays).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/vst2/vst2_effect.h"
#include "tools/testhost/test_host.h"

struct InstanceRender {
    std::string error;  // empty when the instance was made and played
    std::vector<std::vector<float>> outputs;
    float peak = 0.0f;
};

struct TogetherResult {
    std::vector<InstanceRender> alone;  // one per entry
    std::vector<std::vector<InstanceRender>> together;  // per round, one per entry
    // One line per instance and round whose render differs from its render
    // alone, or that failed; empty when every render matched.
    std::vector<std::string> failures;
};

// Each entry alone, one after the other, then `rounds` times all at once
// (one thread each; the first round in step, the second staggered, and so
// on). Every instance gets the same settings and job.
TogetherResult run_instances_together(const std::vector<VstPluginEntry>& entries, const HostSettings& settings,
                                      const RenderJob& job, int rounds = 1);

// "" when both renders hold the same samples, bit for bit; else where they
// first differ.
std::string render_difference(const InstanceRender& alone, const InstanceRender& other);
