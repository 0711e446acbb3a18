/*
 * Runs save, scramble, restore and compare rounds on a loader thread while the calling thread
 * plays the GUI role, then reports whether each value came back. The two threads meet through one
 * shared block: a host lock around single plug-in calls, and a separate state lock guarding the
 * finished flag and the result. The GUI side either polls that flag between idle calls or sleeps
 * on the condition variable, gives up at the time-out, and otherwise joins the loader before it
 * reads the result.
 */
#include "tools/testhost/thread_loads.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <iomanip>
#include <memory>
#include <mutex>
#include <ostream>
#include <random>
#include <thread>
#include <vector>

namespace {

using clock_type = std::chrono::steady_clock;

double ms_since(clock_type::time_point start) {
    return std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
}

// What the loader and the GUI thread share; kept alive by both, so a
// loader left hanging after a time-out never reads a dead frame.
struct shared_rounds {
    std::timed_mutex host_lock;
    std::mutex state;
    std::condition_variable changed;
    bool done = false;
    ThreadLoadResult result;
};

void load_rounds(TestHost& host, ThreadLoadForm form, int rounds, const std::shared_ptr<shared_rounds>& shared) {
    // In the lock form the host lock is held for one call only, so the GUI thread's idle can slip
    // in between any two steps of a round.
    auto call = [&](auto&& fn) {
        if (form != ThreadLoadForm::lock) return fn();
        std::lock_guard<std::timed_mutex> hold(shared->host_lock);
        return fn();
    };
    // The fixed seed makes runs repeat the same sequence of values.
    std::mt19937 random(0x5eed);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    const int32_t count = host.effect()->numParams;
    ThreadLoadResult r;
    for (int round = 0; round < rounds; ++round) {
        const std::vector<uint8_t> saved = call([&] { return host.get_chunk(false); });
        std::vector<float> expected;
        for (int32_t i = 0; i < count; ++i) expected.push_back(call([&] { return host.get_parameter(i); }));
        for (int32_t i = 0; i < count; ++i) call([&] { host.set_parameter(i, value(random)); });
        const auto start = clock_type::now();
        call([&] { return host.set_chunk(saved, false); });
        // The clock starts before the host lock is requested, so in the lock form this includes
        // the wait: 8 ms behind an idle plus a 2 ms load counts as 10 ms.
        const double ms = ms_since(start);
        if (ms > r.slowest_load_ms) r.slowest_load_ms = ms;
        for (int32_t i = 0; i < count; ++i) {
            const float got = call([&] { return host.get_parameter(i); });
            // Written as "close enough, so skip", which makes a NaN reading count as a mismatch,
            // since its comparison is false.
            if (std::fabs(got - expected[static_cast<size_t>(i)]) <= 1e-6f) continue;
            if (r.mismatches++ == 0)
                r.first_mismatch = "round " + std::to_string(round) + ", parameter " + std::to_string(i) + " reads " +
                                   std::to_string(got) + " where the state holds " +
                                   std::to_string(expected[static_cast<size_t>(i)]);
        }
        r.rounds = round + 1;
    }
    // The result and the flag change under one hold, so whoever sees done set also sees the
    // complete result.
    std::lock_guard<std::mutex> hold(shared->state);
    shared->result = r;
    shared->done = true;
    shared->changed.notify_all();
}

}  // namespace

bool parse_thread_load_form(const std::string& text, ThreadLoadForm& form) {
    if (text == "lock") {
        form = ThreadLoadForm::lock;
    } else if (text == "join") {
        form = ThreadLoadForm::join;
    } else {
        return false;
    }
    return true;
}

const char* thread_load_form_name(ThreadLoadForm form) {
    return form == ThreadLoadForm::lock ? "a host lock shared with the editor's idle timer"
                                        : "a GUI thread that joins its loader";
}

ThreadLoadResult run_thread_loads(TestHost& host, HostWindows& windows, ThreadLoadForm form, int rounds,
                                  int timeout_ms) {
    auto shared = std::make_shared<shared_rounds>();
    // The shared block is captured by value to keep it alive, but the host by reference, so it
    // must outlive a detached loader.
    std::thread loader([&host, form, rounds, shared] { load_rounds(host, form, rounds, shared); });
    const auto start = clock_type::now();
    auto finished = [&] {
        std::lock_guard<std::mutex> hold(shared->state);
        return shared->done;
    };
    double slowest_idle_ms = 0.0;
    if (form == ThreadLoadForm::lock) {
        // The editor's idle every 10 ms from the GUI thread, under the
        // host lock, while its messages are answered. Waiting for the lock
        // answers none (the watchdog only looks at the clock meanwhile).
        while (!finished() && ms_since(start) < timeout_ms) {
            std::unique_lock<std::timed_mutex> hold(shared->host_lock, std::defer_lock);
            // The bounded wait returns to the loop condition, so the time-out still applies when
            // the loader keeps the lock.
            if (!hold.try_lock_for(std::chrono::milliseconds(50))) continue;
            const auto idle_start = clock_type::now();
            host.idle();
            slowest_idle_ms = std::max(slowest_idle_ms, ms_since(idle_start));
            // Released before the wait, otherwise the loader could make no call during it.
            hold.unlock();
            windows.wait(10);
        }
    } else {
        // Waits without answering a message, as a join does.
        std::unique_lock<std::mutex> hold(shared->state);
        // The predicate covers a loader that finished before the wait began, as well as spurious
        // wake-ups.
        shared->changed.wait_for(hold, std::chrono::milliseconds(timeout_ms), [&] { return shared->done; });
    }
    if (!finished()) {
        // Joining would hang here, and destroying a joinable thread would terminate the process.
        loader.detach();
        ThreadLoadResult r;
        r.timed_out = true;
        return r;
    }
    loader.join();
    // What the loads left for the panel reaches it now.
    for (int i = 0; i < 5; ++i) {
        host.idle();
        windows.pump_messages();
    }
    std::lock_guard<std::mutex> hold(shared->state);
    ThreadLoadResult r = shared->result;
    r.slowest_idle_ms = slowest_idle_ms;
    return r;
}

bool print_thread_loads(const ThreadLoadResult& r, ThreadLoadForm form, int rounds, std::ostream& out) {
    if (r.timed_out) {
        out << "error: thread loads (" << thread_load_form_name(form)
            << ") did not finish: a load waits on the GUI thread\n";
        return false;
    }
    out << "thread loads: " << r.rounds << " of " << rounds << " rounds with the editor open ("
        << thread_load_form_name(form) << "), values restored in every round: " << (r.mismatches == 0 ? "yes" : "no")
        << "; slowest load " << std::fixed << std::setprecision(3) << r.slowest_load_ms << " ms";
    // The fixed three-decimal format set above still holds on the stream, so 12.5 prints as
    // 12.500.
    if (form == ThreadLoadForm::lock) out << ", slowest idle " << r.slowest_idle_ms << " ms";
    out << "\n";
    if (r.mismatches > 0) {
        out << "error: " << r.mismatches << " values not restored (first: " << r.first_mismatch << ")\n";
        return false;
    }
    return r.rounds == rounds;
}
