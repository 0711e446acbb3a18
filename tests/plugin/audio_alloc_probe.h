#pragma once
// Loads the plug-in into a test host with its audio calls (the two process
// calls and effProcessEvents) counting the heap allocations they make on
// their thread; the host's callback, which belongs to the host, is left
// out.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "plugin/vst_main.h"
#include "platform/vst2/vst2_effect.h"
#include "platform/vst2/vst2_opcodes.h"
#include "tests/engine/alloc_counter.h"
#include "tools/testhost/test_host.h"

namespace alloc_probe {

struct calls {
    audioMasterCallback host = nullptr;
    AEffectDispatcherProc dispatcher = nullptr;
    AEffectProcessProc process = nullptr;
    AEffectProcessProc replacing = nullptr;
};
inline calls g_calls;

inline intptr_t KV_VST_CALL host_call(AEffect* e, int32_t op, int32_t index, intptr_t value, void* ptr, float opt) {
    alloc_counter::Pause pause;
    return g_calls.host(e, op, index, value, ptr, opt);
}
inline AEffect* KV_VST_CALL entry(audioMasterCallback host) {
    g_calls.host = host;
    return kv_vst_main(&host_call);
}
inline intptr_t KV_VST_CALL dispatcher(AEffect* e, int32_t op, int32_t index, intptr_t value, void* ptr, float opt) {
    if (op != effProcessEvents) return g_calls.dispatcher(e, op, index, value, ptr, opt);
    alloc_counter::ThreadArm arm;
    return g_calls.dispatcher(e, op, index, value, ptr, opt);
}
inline void KV_VST_CALL process(AEffect* e, float** in, float** out, int32_t n) {
    alloc_counter::ThreadArm arm;
    g_calls.process(e, in, out, n);
}
inline void KV_VST_CALL replacing(AEffect* e, float** in, float** out, int32_t n) {
    alloc_counter::ThreadArm arm;
    g_calls.replacing(e, in, out, n);
}

// The plug-in in `h`, its audio calls counting; false with the host's error.
inline bool load_counting(TestHost& h, std::string& error) {
    if (!h.load(&entry, error)) return false;
    AEffect* e = h.effect();
    g_calls.dispatcher = e->dispatcher;
    g_calls.process = e->process;
    g_calls.replacing = e->processReplacing;
    e->dispatcher = &dispatcher;
    if (e->process) e->process = &process;
    if (e->processReplacing) e->processReplacing = &replacing;
    return true;
}

// A steady run: host blocks of `block` frames at 44.1 kHz, the host's idle
// pass every 441 frames (a host's GUI thread), and host calls before each
// block.
struct SteadyRun {
    int32_t block = 256;
    int64_t frames = 2 * 44100;
    int64_t settle = 44100;  // frames before the counting starts
    bool idle = true;        // false: no idle pass during the run
    std::vector<TimedMidi> midi;
    double sine_hz = 0.0;
    float sine_amplitude = 0.5f;
    std::function<void(TestHost&, int64_t frame)> before_block;
};

// Plays the run on the loaded, resumed plug-in; the allocations its audio
// calls made after `settle` frames go to `allocations`.
inline RenderResult play_steadily(TestHost& h, const SteadyRun& run, long& allocations) {
    RenderJob job;
    job.frames = run.frames;
    job.midi = run.midi;
    job.sine_hz = run.sine_hz;
    job.sine_amplitude = run.sine_amplitude;
    int64_t next_idle = 0;
    bool counting = false;
    job.before_block = [&](int64_t frame) {
        if (run.idle && frame >= next_idle) {
            h.idle();
            next_idle = frame + 441;
        }
        if (run.before_block) run.before_block(h, frame);
        if (!counting && frame >= run.settle) {
            alloc_counter::reset_armed_count();
            counting = true;
        }
    };
    alloc_counter::reset_armed_count();
    RenderResult r = h.render(job);
    allocations = counting ? alloc_counter::armed_count() : -1;
    return r;
}

inline TimedMidi midi_at(int64_t frame, int status, int d1, int d2) {
    TimedMidi m;
    m.frame = frame;
    m.bytes[0] = static_cast<uint8_t>(status);
    m.bytes[1] = static_cast<uint8_t>(d1);
    m.bytes[2] = static_cast<uint8_t>(d2);
    return m;
}

}  // namespace alloc_probe
