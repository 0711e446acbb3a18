#include "tools/testhost/check_run.h"

#include <algorithm>
#include <ostream>

CheckRun::CheckRun(std::string name, VstPluginEntry entry, const HostSettings& settings, const RenderJob& job)
    : entry_(entry), settings_(settings), job_(job) {
    result_.name = std::move(name);
}

std::unique_ptr<TestHost> CheckRun::load() {
    auto host = std::make_unique<TestHost>(settings_);
    std::string error;
    if (!host->load(entry_, error)) {
        fail("load: " + error);
        return nullptr;
    }
    return host;
}

RenderResult CheckRun::render(TestHost& h, const std::string& when, int32_t blocks) {
    RenderJob job = job_;
    if (blocks > 0) job.frames = std::min<int64_t>(job.frames, static_cast<int64_t>(h.settings().block_size) * blocks);
    return render(h, when, job);
}

RenderResult CheckRun::render(TestHost& h, const std::string& when, const RenderJob& job) {
    RenderResult r = h.render(job);
    if (!r.error.empty()) fail(when + ": " + r.error);
    if (r.non_finite) fail(when + ": " + std::to_string(r.non_finite) + " non-finite samples");
    if (r.denormal) fail(when + ": " + std::to_string(r.denormal) + " denormal samples");
    if (h.effect() && static_cast<int32_t>(r.outputs.size()) != h.effect()->numOutputs) fail(when + ": outputs");
    return r;
}

void CheckRun::describe(TestHost& h) {
    for (const HostText& t : {h.effect_name(), h.vendor_string(), h.product_string()})
        if (t.overran) fail("a name overran its buffer");
    for (int32_t i = 0; i < h.effect()->numOutputs; ++i)
        if (!h.output_properties(i).given) fail("output " + std::to_string(i) + " has no properties");
    for (int32_t i = 0; i < h.effect()->numInputs; ++i) h.input_properties(i);
    for (int32_t p = 0; p < h.effect()->numPrograms; ++p)
        if (h.program_name_indexed(p).overran) fail("program name " + std::to_string(p) + " overran");
    for (int32_t i = 0; i < h.effect()->numParams; ++i) {
        if (h.parameter_name(i).overran || h.parameter_label(i).overran || h.parameter_display(i).overran)
            fail("parameter text " + std::to_string(i) + " overran");
        h.can_be_automated(i);
    }
    for (const char* text : {"receiveVstMidiEvent", "sendVstMidiEvent", "receiveVstEvents", "sendVstEvents",
                             "receiveVstTimeInfo", "bypass", "MPE", "supportsViewDpiScaling"})
        h.can_do(text);
    h.plug_category();
    h.vst_version();
    h.vendor_version();
}

int print_check_results(const char* kind, const std::vector<CheckResult>& results, std::ostream& out) {
    int failed = 0;
    for (const CheckResult& r : results) {
        out << kind << " " << r.name << ": ";
        if (r.failures.empty()) {
            out << "ok\n";
            continue;
        }
        ++failed;
        out << "FAILED:";
        for (const std::string& f : r.failures) out << " " << f << ";";
        out << "\n";
    }
    return failed;
}
