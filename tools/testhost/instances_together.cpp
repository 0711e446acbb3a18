#include "tools/testhost/instances_together.h"

#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// The threads meet here before each step.
class StepBarrier {
public:
    explicit StepBarrier(size_t count) : count_(count) {}
    void arrive_and_wait() {
        std::unique_lock<std::mutex> hold(mutex_);
        const size_t generation = generation_;
        if (++arrived_ == count_) {
            arrived_ = 0;
            ++generation_;
            all_.notify_all();
            return;
        }
        all_.wait(hold, [&] { return generation_ != generation; });
    }

private:
    std::mutex mutex_;
    std::condition_variable all_;
    const size_t count_;
    size_t arrived_ = 0;
    size_t generation_ = 0;
};

// Set once; waiters pass from then on.
class Signal {
public:
    void set() {
        std::lock_guard<std::mutex> hold(mutex_);
        set_ = true;
        all_.notify_all();
    }
    void wait() {
        std::unique_lock<std::mutex> hold(mutex_);
        all_.wait(hold, [&] { return set_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable all_;
    bool set_ = false;
};

// How an instance's steps meet the others'. In step: each step starts when
// every instance has finished the one before (also an instance that
// failed). Staggered: the instance is made once the one before it plays
// its first block (`after`), says so itself (`playing`), and plays its last
// block only once the next one has resumed (`next_resumed`), so that each
// instance's start-up runs while another plays.
struct Schedule {
    StepBarrier* barrier = nullptr;
    Signal* after = nullptr;
    Signal* playing = nullptr;
    Signal* resumed = nullptr;
    Signal* next_resumed = nullptr;
};

InstanceRender play_instance(VstPluginEntry entry, const HostSettings& settings, RenderJob job,
                             const Schedule& schedule) {
    auto step = [&schedule] {
        if (schedule.barrier) schedule.barrier->arrive_and_wait();
    };
    if (schedule.playing || schedule.next_resumed) {
        const int64_t last = job.frames - 1 - (job.frames - 1) % settings.block_size;
        job.before_block = [&schedule, last, outer = job.before_block](int64_t frame) {
            if (outer) outer(frame);
            if (frame == 0 && schedule.playing) schedule.playing->set();
            if (frame == last && schedule.next_resumed) schedule.next_resumed->wait();
        };
    }
    InstanceRender r;
    if (schedule.after) schedule.after->wait();
    TestHost host(settings);
    std::string error;
    step();
    const bool loaded = host.load(entry, error);
    if (loaded) {
        host.open();
        host.set_sample_rate(settings.sample_rate);
        host.set_block_size(settings.block_size);
    } else {
        r.error = "no instance: " + error;
    }
    step();
    if (loaded) host.resume();
    if (schedule.resumed) schedule.resumed->set();
    step();
    if (loaded) {
        RenderResult played = host.render(job);
        host.idle();
        if (!played.error.empty()) r.error = played.error;
        r.outputs = std::move(played.outputs);
        r.peak = played.peak;
    }
    // An instance that never played still lets the next one go.
    if (schedule.playing) schedule.playing->set();
    step();
    if (loaded) {
        host.suspend();
        host.close();
    }
    step();
    return r;
}

// One round of every entry on a thread of its own.
std::vector<InstanceRender> play_round(const std::vector<VstPluginEntry>& entries, const HostSettings& settings,
                                       const RenderJob& job, bool staggered) {
    const size_t n = entries.size();
    std::vector<InstanceRender> renders(n);
    StepBarrier barrier(n);
    std::vector<Signal> playing(n), resumed(n);
    std::vector<Schedule> schedules(n);
    for (size_t i = 0; i < n; ++i) {
        Schedule& s = schedules[i];
        if (!staggered) {
            s.barrier = &barrier;
            continue;
        }
        s.after = i > 0 ? &playing[i - 1] : nullptr;
        s.playing = &playing[i];
        s.resumed = &resumed[i];
        s.next_resumed = i + 1 < n ? &resumed[i + 1] : nullptr;
    }
    std::vector<std::thread> threads;
    for (size_t i = 0; i < n; ++i)
        threads.emplace_back([&, i] { renders[i] = play_instance(entries[i], settings, job, schedules[i]); });
    for (std::thread& t : threads) t.join();
    return renders;
}

}  // namespace

std::string render_difference(const InstanceRender& alone, const InstanceRender& other) {
    if (alone.outputs.size() != other.outputs.size())
        return std::to_string(other.outputs.size()) + " outputs, alone " + std::to_string(alone.outputs.size());
    for (size_t c = 0; c < alone.outputs.size(); ++c) {
        const std::vector<float>& a = alone.outputs[c];
        const std::vector<float>& b = other.outputs[c];
        if (a.size() != b.size()) return "output " + std::to_string(c) + " has another length";
        for (size_t i = 0; i < a.size(); ++i)
            if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0)
                return "output " + std::to_string(c) + " frame " + std::to_string(i) + ": " + std::to_string(b[i]) +
                       ", alone " + std::to_string(a[i]);
    }
    return {};
}

TogetherResult run_instances_together(const std::vector<VstPluginEntry>& entries, const HostSettings& settings,
                                      const RenderJob& job, int rounds) {
    TogetherResult result;
    for (VstPluginEntry entry : entries) result.alone.push_back(play_instance(entry, settings, job, Schedule()));
    for (int round = 0; round < rounds; ++round)
        result.together.push_back(play_round(entries, settings, job, round % 2 == 1));
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string who = "instance " + std::to_string(i);
        const InstanceRender& alone = result.alone[i];
        if (!alone.error.empty()) {
            result.failures.push_back(who + " alone: " + alone.error);
            continue;
        }
        for (size_t round = 0; round < result.together.size(); ++round) {
            const InstanceRender& r = result.together[round][i];
            const std::string when = who + ", round " + std::to_string(round + 1) + ": ";
            if (!r.error.empty()) {
                result.failures.push_back(when + r.error);
            } else if (const std::string d = render_difference(alone, r); !d.empty()) {
                result.failures.push_back(when + "differs from its render alone at " + d);
            }
        }
    }
    return result;
}
