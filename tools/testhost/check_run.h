#pragma once
// One named check of a plug-in run by the host: it loads instances through
// the entry point, renders and describes them, and collects what went
// wrong instead of stopping at the first failure.
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "platform/vst2/vst2_effect.h"
#include "tools/testhost/test_host.h"

struct CheckResult {
    std::string name;
    std::vector<std::string> failures;
};

class CheckRun {
public:
    CheckRun(std::string name, VstPluginEntry entry, const HostSettings& settings, const RenderJob& job);

    void fail(const std::string& what) { result_.failures.push_back(what); }
    bool failed() const { return !result_.failures.empty(); }

    // A new host with the plug-in loaded; null (and a failure) when it gives
    // no effect.
    std::unique_ptr<TestHost> load();
    // The job cut to `blocks` host blocks (0: whole), rendered; the output
    // must be finite, free of denormals and of the plug-in's channel count.
    RenderResult render(TestHost& h, const std::string& when, int32_t blocks = 4);
    RenderResult render(TestHost& h, const std::string& when, const RenderJob& job);
    // What a host reads to describe a plug-in: names, pins, programs,
    // parameter texts, can-do texts, category; every text must end inside
    // its buffer and every output must have properties.
    void describe(TestHost& h);

    const RenderJob& job() const { return job_; }
    const HostSettings& settings() const { return settings_; }
    CheckResult take() { return std::move(result_); }

private:
    VstPluginEntry entry_;
    HostSettings settings_;
    RenderJob job_;
    CheckResult result_;
};

// One line per check: "<kind> NAME: ok" or "<kind> NAME: FAILED: ...".
// Answers the number of failed checks.
int print_check_results(const char* kind, const std::vector<CheckResult>& results, std::ostream& out);
