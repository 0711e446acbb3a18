#pragma once
// The orders in which real hosts drive a plug-in: scanning and then using it
// as JUCE does, opening it several times, setting rate and block size before
// effOpen, describing it and closing it without a resume, resuming and
// suspending it many times, changing rate and block size while suspended,
// closing it right after the entry point, and two instances closed in either
// order. Each sequence reports what went wrong; an empty list is a pass.
#include <vector>

#include "platform/vst2/vst2_effect.h"
#include "tools/testhost/check_run.h"
#include "tools/testhost/test_host.h"

// `job` is what the sequences play where they render (its length is cut to
// a few blocks); `settings` are the host's answers.
std::vector<CheckResult> run_host_sequences(VstPluginEntry entry, const HostSettings& settings, const RenderJob& job);
