#include "tools/testhost/host_sequences.h"

#include <functional>

namespace {

// Opcode numbers a host on other declarations sends for calls it knows by
// name only: they must be ignored.
constexpr int32_t kUnknownOpcodes[] = {31, 32, 52, 53, 57, 100031, 100032, 100057, 100104, -1, 1000};

void juce_scan_then_use(CheckRun& s) {
    // The scan: a throw-away instance described and closed.
    for (int pass = 0; pass < 2; ++pass) {
        auto h = s.load();
        if (!h) return;
        h->dispatch(effIdentify);
        h->set_sample_rate(h->settings().sample_rate);
        h->set_block_size(h->settings().block_size);
        h->open();
        for (int32_t i = 0; i < h->effect()->numOutputs; ++i) h->output_properties(i);
        h->open();
        h->set_program(0);
        for (int32_t i = 0; i < 16; ++i) {
            for (int32_t opcode : kUnknownOpcodes) h->dispatch(opcode, i, 1);
        }
        s.describe(*h);
        h->open();
        if (pass == 0) {
            h->close();
            continue;
        }
        // The instance the host uses.
        h->resume();
        s.render(*h, "the used instance");
        h->suspend();
        h->close();
    }
}

void open_many_times(CheckRun& s) {
    auto h = s.load();
    if (!h) return;
    for (int i = 0; i < 5; ++i) h->open();
    h->resume();
    s.render(*h, "after five effOpen calls");
    h->close();
}

void rate_and_block_before_open(CheckRun& s) {
    auto h = s.load();
    if (!h) return;
    h->set_sample_rate(48000.0);
    h->set_block_size(333);
    h->open();
    h->resume();
    s.render(*h, "rate and block size given before effOpen");
    h->close();
}

void describe_and_close_unresumed(CheckRun& s) {
    for (bool opened : {false, true}) {
        auto h = s.load();
        if (!h) return;
        if (opened) h->open();
        s.describe(*h);
        h->get_chunk(false);
        h->get_chunk(true);
        if (h->edit_rect()) h->idle();
        h->close();
    }
}

void resume_suspend_many_times(CheckRun& s) {
    auto h = s.load();
    if (!h) return;
    h->open();
    for (int i = 0; i < 100; ++i) {
        h->resume();
        if (i % 10 == 0) s.render(*h, "between resumes", 1);
        h->suspend();
    }
    h->resume();
    s.render(*h, "after 100 resumes");
    h->close();
}

void changes_while_suspended(CheckRun& s) {
    auto h = s.load();
    if (!h) return;
    h->open();
    h->resume();
    s.render(*h, "first rate");
    const struct {
        double rate;
        int32_t block;
    } changes[] = {{48000.0, 256}, {96000.0, 37}, {22050.0, 4096}, {44100.0, 1}};
    for (const auto& c : changes) {
        h->suspend();
        h->set_sample_rate(c.rate);
        h->set_block_size(c.block);
        h->resume();
        s.render(*h, ("at " + std::to_string(static_cast<int>(c.rate)) + " Hz").c_str());
    }
    h->close();
}

void close_right_after_entry(CheckRun& s) {
    if (auto h = s.load()) h->close();
}

void two_instances_either_order(CheckRun& s) {
    for (bool first_closes_first : {true, false}) {
        auto a = s.load();
        auto b = s.load();
        if (!a || !b) return;
        for (TestHost* h : {a.get(), b.get()}) {
            h->open();
            h->resume();
        }
        s.render(*a, "first instance");
        s.render(*b, "second instance");
        if (first_closes_first) {
            a->close();
            s.render(*b, "second instance after the first closed");
            b->close();
        } else {
            b->close();
            s.render(*a, "first instance after the second closed");
            a->close();
        }
    }
}

}  // namespace

std::vector<CheckResult> run_host_sequences(VstPluginEntry entry, const HostSettings& settings, const RenderJob& job) {
    const std::pair<const char*, std::function<void(CheckRun&)>> sequences[] = {
        {"scan then use, as JUCE does", juce_scan_then_use},
        {"effOpen five times", open_many_times},
        {"rate and block size before effOpen", rate_and_block_before_open},
        {"described and closed without a resume", describe_and_close_unresumed},
        {"resume and suspend 100 times", resume_suspend_many_times},
        {"rate and block size changed while suspended", changes_while_suspended},
        {"effClose right after the entry point", close_right_after_entry},
        {"two instances closed in either order", two_instances_either_order},
    };
    std::vector<CheckResult> results;
    for (const auto& [name, run] : sequences) {
        CheckRun s(name, entry, settings, job);
        run(s);
        results.push_back(s.take());
    }
    return results;
}
