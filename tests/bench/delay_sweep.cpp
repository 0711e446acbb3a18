// A "Delay Time (secs)" knob swept while the engine plays: 32 voices, each
// with its own "Delay", at 192 kHz, opened at 8.9 s; the knob then moves
// 100 times between 8.9 s and 9 s in steps of 0.01 s (up and down), or
// with "alternate" between the two ends; a second argument opens the
// engine at another time (9 for a line the sweep never outgrows). Each
// change is set on the document as the panel does, played until every
// voice plays the new time, and followed by the idle pass that frees what
// the audio thread gave back. Prints the heap's peak over the sweep
// (beyond what the playing engine held before it), the time spent on the
// GUI thread (the value change and the idle pass) and on the audio thread
// (the blocks that took the change).
//
//   delay_sweep [sweep|alternate] [seconds at the start]
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "document/container.h"
#include "document/cug.h"
#include "document/module_registry.h"
#include "document/plug.h"
#include "engine/engine_build.h"
#include "engine/ug_container.h"
#include "modules/dsp/ug_delay.h"
#include "tests/engine/test_bench.h"

namespace {
std::atomic<size_t> g_live{0};
std::atomic<size_t> g_peak{0};

void* counted(size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p) return nullptr;
    const size_t now = g_live.fetch_add(malloc_usable_size(p)) + malloc_usable_size(p);
    size_t peak = g_peak.load();
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
    return p;
}
void uncounted(void* p) {
    if (!p) return;
    g_live.fetch_sub(malloc_usable_size(p));
    std::free(p);
}
}  // namespace

void* operator new(size_t n) {
    if (void* p = counted(n)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t n) {
    if (void* p = counted(n)) return p;
    throw std::bad_alloc();
}
void* operator new(size_t n, const std::nothrow_t&) noexcept { return counted(n); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return counted(n); }
void operator delete(void* p) noexcept { uncounted(p); }
void operator delete[](void* p) noexcept { uncounted(p); }
void operator delete(void* p, size_t) noexcept { uncounted(p); }
void operator delete[](void* p, size_t) noexcept { uncounted(p); }

namespace {
constexpr int kVoices = 32;
constexpr float kRate = 192000.0f;
constexpr int kBlock = 64;
constexpr int kChanges = 100;

using clock_type = std::chrono::steady_clock;
double ms_since(clock_type::time_point t) {
    return std::chrono::duration<double, std::milli>(clock_type::now() - t).count();
}

// The knob's positions: 8.9 s + 0.01 s x a triangle of 10 steps each way,
// or the two ends in turn.
std::vector<std::string> knob_texts(bool alternate) {
    std::vector<std::string> texts;
    for (int k = 1; k <= kChanges; ++k) {
        int step = k % 20;
        if (step > 10) step = 20 - step;
        if (alternate) step = k % 2 ? 10 : 0;
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", 8.9 + 0.01 * step);
        texts.push_back(text);
    }
    return texts;
}
}  // namespace

int main(int argc, char** argv) {
    const bool alternate = argc > 1 && std::strcmp(argv[1], "alternate") == 0;
    const std::string opened = argc > 2 ? argv[2] : "8.90";
    bench::Rig rig(kBlock, kRate);
    ModuleRegistry& registry = GetModuleRegistry();
    std::unique_ptr<CContainer> top(static_cast<CContainer*>(registry.CreateModule("Container")));
    auto* poly = static_cast<CContainer*>(top->AddChild(registry.CreateModule("Container")));
    poly->FindPlug("Polyphony")->SetValueText(std::to_string(kVoices));
    auto* notes = static_cast<CUG*>(poly->AddChild(registry.CreateModule("Midi to CV")));
    auto* delay = static_cast<CUG*>(poly->AddChild(registry.CreateModule("Delay")));
    // The pitch moves the read position: the delay is per voice.
    if (!poly->CreateWire(notes->FindPlug("Pitch"), delay->FindPlug("Modulation"))) return 1;
    CPlug2* time = delay->FindPlug("Delay Time (secs)");
    time->SetValueText(opened);
    ug_container* root = nullptr;
    {
        EngineBuildScope scope(&rig.master);
        root = dynamic_cast<ug_container*>(top->CreateEngineObject());
        top->PrepareEngine();
    }
    rig.master.open(root);
    rig.master.set_running(true);
    rig.app.gui_tasks.reserve(64);
    for (int i = 0; i < 4; ++i) rig.master.run_sub_blocks(kBlock);
    std::vector<ug_delay*> units;
    for (ug_base* u = delay->engine_object(); u; u = u->next_clone()) units.push_back(static_cast<ug_delay*>(u));

    const size_t before = g_live.load();
    g_peak.store(before);
    double gui_ms = 0.0;
    double audio_ms = 0.0;
    int blocks = 0;
    int late = 0;
    for (const std::string& text : knob_texts(alternate)) {
        auto t = clock_type::now();
        time->SetValueText(text);
        gui_ms += ms_since(t);
        const int32_t want = units.front()->line_length(std::stof(text));
        t = clock_type::now();
        int n = 0;
        auto arrived = [&] {
            return std::all_of(units.begin(), units.end(), [want](const ug_delay* u) { return u->length() == want; });
        };
        while (!arrived() && n < 16) {
            rig.master.run_sub_blocks(kBlock);
            ++n;
        }
        audio_ms += ms_since(t);
        blocks += n;
        if (!arrived()) ++late;
        t = clock_type::now();
        std::vector<Refreshable*> tasks;
        tasks.swap(rig.app.gui_tasks);
        for (Refreshable* task : tasks) task->Refresh();
        gui_ms += ms_since(t);
    }
    size_t capacity = 0;
    for (const ug_delay* u : units) capacity += static_cast<size_t>(u->capacity());
    std::printf("%d voices, one Delay each, %.0f Hz, opened at %s s, %d changes %s 8.9 s and 9 s\n",
                static_cast<int>(units.size()), static_cast<double>(kRate), opened.c_str(), kChanges,
                alternate ? "alternating between" : "swept (0.01 s steps) between");
    std::printf("heap while playing before the sweep: %.1f MB\n", static_cast<double>(before) / 1e6);
    std::printf("peak heap during the sweep: %.1f MB (%.1f MB above it)\n", static_cast<double>(g_peak.load()) / 1e6,
                static_cast<double>(g_peak.load() - before) / 1e6);
    std::printf("heap after the sweep: %.1f MB; lines hold %.1f MB\n", static_cast<double>(g_live.load()) / 1e6,
                static_cast<double>(capacity * sizeof(float)) / 1e6);
    std::printf("GUI thread: %.1f ms in all (%.2f ms a change)\n", gui_ms, gui_ms / kChanges);
    std::printf("audio thread: %.1f ms for %d blocks that took the changes\n", audio_ms, blocks);
    if (late) std::printf("%d changes did not arrive within 16 blocks\n", late);
    rig.master.set_running(false);
    top->ForgetEngineObject();
    delete root;
    return late ? 1 : 0;
}
