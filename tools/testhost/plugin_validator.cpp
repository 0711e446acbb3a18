/*
 * Runs a plug-in through a set of stress and consistency checks and returns one CheckResult per
 * check. A check starts one or more instances through its CheckRun, renders the job in some
 * unusual way, and reports trouble with run.fail. Some checks compare two renders sample by
 * sample, others call the plug-in from several threads while audio runs. Threads that use an
 * instance are joined before it is closed or used for the final render.
 */
#include "tools/testhost/plugin_validator.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

namespace {

std::string sample_text(size_t channel, int64_t frame, float a, float b) {
    return "channel " + std::to_string(channel) + " frame " + std::to_string(frame) + ": " + std::to_string(a) +
           " against " + std::to_string(b);
}

// The first sample from `from` on where the two renders differ by more than
// `tolerance` (after taking `offset` off the second), or nothing.
std::string first_difference(const RenderResult& a, const RenderResult& b, int64_t from, float offset = 0.0f,
                             float tolerance = 0.0f) {
    if (a.outputs.size() != b.outputs.size()) return "channel counts differ";
    for (size_t c = 0; c < a.outputs.size(); ++c) {
        if (a.outputs[c].size() != b.outputs[c].size()) return "lengths differ";
        // The start index applies to each channel; a channel no longer than `from` has nothing to
        // compare and counts as equal.
        for (size_t i = static_cast<size_t>(from); i < a.outputs[c].size(); ++i) {
            const float x = a.outputs[c][i];
            const float y = b.outputs[c][i] - offset;
            // Written as "not within tolerance", so a NaN on either side counts as a difference.
            if (!(std::fabs(x - y) <= tolerance)) return sample_text(c, static_cast<int64_t>(i), x, y);
        }
    }
    return {};
}

// One instance, opened and resumed at the rate and block size asked for.
std::unique_ptr<TestHost> start(CheckRun& run, int32_t block) {
    // Rate and block size are set before open and resume, so the plug-in knows both when it starts
    // up.
    auto h = run.load();
    if (!h) return nullptr;
    h->set_sample_rate(run.settings().sample_rate);
    h->set_block_size(block);
    h->open();
    h->resume();
    return h;
}

void parameters_from_another_thread(CheckRun& run) {
    auto h = start(run, run.settings().block_size);
    if (!h) return;
    AEffect* e = h->effect();
    std::atomic<bool> stop{false};
    std::atomic<int64_t> calls{0};
    std::thread other([&] {
        // Each sweep writes and reads every parameter. The values step through 0.0, 0.1 and so on
        // to 1.0, shifted by one per parameter, so neighbours differ.
        for (int k = 0; !stop.load(); ++k) {
            for (int32_t i = 0; i < e->numParams; ++i) {
                e->setParameter(e, i, static_cast<float>((k + i) % 11) / 10.0f);
                e->getParameter(e, i);
            }
            calls.fetch_add(1);
            std::this_thread::yield();
        }
    });
    while (calls.load() == 0) std::this_thread::yield();
    // The render starts after at least one full sweep has been counted, so the calls really
    // overlap it.
    run.render(*h, "while another thread sets parameters", 0);
    stop.store(true);
    // The other thread holds the raw effect pointer, so it must have ended before the instance
    // closes.
    other.join();
    h->close();
}

void automation_every_32_samples(CheckRun& run) {
    auto h = start(run, 32);
    if (!h) return;
    AEffect* e = h->effect();
    RenderJob job = run.job();
    job.before_block = [&](int64_t frame) {
        // Sixteenths are exact in a float, which is why the read-back below can compare with !=.
        // Frame 512 gives 16/16 = 1.0 and frame 544 wraps to 0.
        const float v = static_cast<float>((frame / 32) % 17) / 16.0f;
        for (int32_t i = 0; i < e->numParams; ++i) {
            e->setParameter(e, i, v);
            if (e->getParameter(e, i) != v) run.fail("parameter " + std::to_string(i) + " does not read back");
        }
    };
    run.render(*h, "automated every 32 samples", job);
    h->close();
}

// Two instances play the same job from a fresh start. The accumulating one finds kBase in its
// output buffers, so its samples should be the replacing ones plus 0.25.
void accumulating_and_replacing_agree(CheckRun& run) {
    constexpr float kBase = 0.25f;
    auto replacing = start(run, run.settings().block_size);
    auto accumulating = start(run, run.settings().block_size);
    if (!replacing || !accumulating) return;
    const RenderResult a = run.render(*replacing, "replacing", 0);
    RenderJob job = run.job();
    job.accumulate = true;
    job.accumulate_base = kBase;
    const RenderResult b = run.render(*accumulating, "accumulating", job);
    // The base is taken off the second render again; the small tolerance covers the rounding of
    // adding and subtracting it.
    const std::string d = first_difference(a, b, 0, kBase, 1e-6f);
    if (!d.empty()) run.fail("the accumulating call differs: " + d);
}

// The reference runs at a fixed 512 frames. Every size gets a new instance, so no state from an
// earlier render can cause or hide a difference.
void block_sizes_give_the_same_samples(CheckRun& run, const ValidationOptions& options) {
    auto reference = start(run, 512);
    if (!reference) return;
    const RenderResult want = run.render(*reference, "blocks of 512", 0);
    for (int32_t block : {1, 37, 8192}) {
        auto h = start(run, block);
        if (!h) return;
        const RenderResult got = run.render(*h, "blocks of " + std::to_string(block), 0);
        const std::string d = first_difference(want, got, options.compare_after, 0.0f, options.tolerance);
        if (!d.empty()) run.fail("blocks of " + std::to_string(block) + " differ from blocks of 512: " + d);
    }
}

void create_and_close_cycles(CheckRun& run, int32_t cycles) {
    // The loop ends at the first failure instead of repeating it for all the remaining cycles.
    for (int32_t i = 0; i < cycles && !run.failed(); ++i) {
        auto h = start(run, 64);
        if (!h) return;
        run.render(*h, "cycle " + std::to_string(i), 1);
        h->suspend();
        h->close();
    }
}

// The host thread: programs, parameters and their texts, chunks.
void host_thread_calls(TestHost& h, const std::atomic<bool>& stop, const std::vector<uint8_t>& bank,
                       const std::vector<uint8_t>& program) {
    AEffect* e = h.effect();
    // Over eight passes the bank is loaded at 0 and 4, the program at 2 and 6, and the bank is
    // read back at 5. An empty chunk leaves out its calls.
    for (int k = 0; !stop.load(); ++k) {
        if (e->numPrograms > 0) h.set_program(k % e->numPrograms);
        for (int32_t i = 0; i < e->numParams; ++i) {
            h.set_parameter(i, static_cast<float>((k + i) % 11) / 10.0f);
            h.parameter_display(i);
        }
        if (!bank.empty() && k % 4 == 0) h.set_chunk(bank, false);
        if (!program.empty() && k % 4 == 2) h.set_chunk(program, true);
        if (!bank.empty() && k % 8 == 5) h.get_chunk(false);
        std::this_thread::yield();
    }
}

void threads_together(CheckRun& run, double seconds, void* editor_parent) {
    auto h = start(run, run.settings().block_size);
    if (!h) return;
    AEffect* e = h->effect();
    const bool chunks = (e->flags & effFlagsProgramChunks) != 0;
    // No host opens an editor without a window to open it into.
    const bool editor = (e->flags & effFlagsHasEditor) != 0 && editor_parent;
    // Both chunks are taken before any thread starts, so the host thread loads unchanging data and
    // the check at the end has a fixed bank to compare with.
    const std::vector<uint8_t> bank = chunks ? h->get_chunk(false) : std::vector<uint8_t>();
    const std::vector<uint8_t> program = chunks ? h->get_chunk(true) : std::vector<uint8_t>();
    std::atomic<bool> stop{false};
    std::string audio_failure;
    std::thread audio([&] {
        RenderJob job = run.job();
        // At most 16 blocks per render, 8192 frames at a block size of 512, so the thread looks at
        // `stop` often even when the job is long.
        job.frames = std::min<int64_t>(job.frames, static_cast<int64_t>(h->settings().block_size) * 16);
        // The audio thread alone touches audio_failure until the join below; reading it earlier
        // from here would be a data race.
        while (!stop.load() && audio_failure.empty()) {
            const RenderResult r = h->render(job);
            if (!r.error.empty()) audio_failure = r.error;
            if (r.non_finite) audio_failure = std::to_string(r.non_finite) + " non-finite samples";
        }
    });
    std::thread host([&] { host_thread_calls(*h, stop, bank, program); });
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (int k = 0; std::chrono::steady_clock::now() < end; ++k) {
        if (editor) {
            h->edit_open(editor_parent);
            h->idle();
            h->edit_close();
        }
        h->idle();
        // Every fourth pass switches the plug-in off and on while the audio thread may be inside a
        // render.
        if (k % 4 == 3) {
            h->suspend();
            h->resume();
        }
    }
    stop.store(true);
    audio.join();
    host.join();
    if (!audio_failure.empty()) run.fail("while the threads worked: " + audio_failure);
    // From here on this thread is the only one using the instance, so the render shows whether the
    // mix left it able to play.
    run.render(*h, "after the threads stopped", 4);
    h->idle();
    if (!bank.empty()) {
        // The host thread may have stopped with other values set, so the bank is loaded again
        // before its bytes are compared.
        h->set_chunk(bank, false);
        if (h->get_chunk(false) != bank) run.fail("the bank it was given does not come back");
    }
    h->close();
}

}  // namespace

CheckResult run_thread_mix(VstPluginEntry entry, const HostSettings& settings, const RenderJob& job, double seconds,
                           void* editor_parent) {
    CheckRun run("host, GUI and audio threads together", entry, settings, job);
    threads_together(run, seconds, editor_parent);
    return run.take();
}

std::vector<CheckResult> run_validation(VstPluginEntry entry, const HostSettings& settings, const RenderJob& job,
                                        const ValidationOptions& options) {
    // The results come back in the order of this table. The lambdas hold `options` by reference,
    // which is fine as they run before this function returns.
    const std::pair<const char*, std::function<void(CheckRun&)>> checks[] = {
        {"parameter calls from another thread while processing", parameters_from_another_thread},
        {"automation every 32 samples", automation_every_32_samples},
        {"the accumulating and the replacing call agree", accumulating_and_replacing_agree},
        {"block sizes 1, 37 and 8192 give the samples of 512",
         [&](CheckRun& r) { block_sizes_give_the_same_samples(r, options); }},
        {"create, resume, suspend and close cycles", [&](CheckRun& r) { create_and_close_cycles(r, options.cycles); }},
        {"host, GUI and audio threads together",
         [&](CheckRun& r) { threads_together(r, options.thread_mix_seconds, options.editor_parent); }},
    };
    std::vector<CheckResult> results;
    for (const auto& [name, check] : checks) {
        // Each check has a CheckRun of its own, and a failed one does not keep the later checks
        // from running.
        CheckRun run(name, entry, settings, job);
        check(run);
        results.push_back(run.take());
    }
    return results;
}
