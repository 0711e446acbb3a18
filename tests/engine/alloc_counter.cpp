/*
 * Counts heap allocations for tests, in two independent ways. One tally covers the whole process
 * between start and stop, with count, total bytes and largest request; the other covers only
 * threads that hold a ThreadArm and no Pause, and counts frees too. Under an address or thread
 * sanitizer the events come from its malloc and free hooks, otherwise from replaced global
 * operators new and delete. Both routes end in note_allocation and note_free.
 */
#include "alloc_counter.h"

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KV_ALLOC_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KV_ALLOC_HOOKS 1
#endif
#endif

#ifdef KV_ALLOC_HOOKS
#include <cstddef>
// The sanitizers' allocator interface.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                                         void (*free_hook)(const volatile void*));
extern "C" void __sanitizer_print_stack_trace();
#endif

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_count{0};
std::atomic<std::size_t> g_largest{0};
std::atomic<std::size_t> g_bytes{0};
std::atomic<long> g_armed{0};
std::atomic<long> g_armed_frees{0};
// Depths rather than flags, so nested ThreadArm and Pause objects work. Being per thread, each
// object must be destroyed on the thread that created it.
thread_local int t_armed = 0;
thread_local int t_paused = 0;

void note_allocation(std::size_t n) {
    if (g_counting.load(std::memory_order_relaxed)) {
        g_count.fetch_add(1, std::memory_order_relaxed);
        g_bytes.fetch_add(n, std::memory_order_relaxed);
        std::size_t seen = g_largest.load(std::memory_order_relaxed);
        // Raises the maximum without a lock. A failed exchange reloads seen: with n = 100 and seen
        // = 64, if another thread stores 128 first, the loop ends and 128 stays.
        while (n > seen && !g_largest.compare_exchange_weak(seen, n, std::memory_order_relaxed)) {
        }
    }
    if (t_armed > 0 && t_paused == 0) {
        g_armed.fetch_add(1, std::memory_order_relaxed);
#ifdef KV_ALLOC_HOOKS
        static const bool trace = std::getenv("KV_ALLOC_TRACE") != nullptr;
        static std::atomic<int> traces{0};
        if (trace && traces.fetch_add(1) < 8) {
            // Printing may itself allocate and come back into this function; the pause keeps that
            // from being counted or recursing.
            ++t_paused;
            std::fprintf(stderr, "allocation on an armed thread:\n");
            __sanitizer_print_stack_trace();
            --t_paused;
        }
#endif
    }
}

void note_free(const volatile void* p) {
    // Freeing null releases nothing, so it is not counted.
    if (!p || t_armed == 0 || t_paused != 0) return;
    g_armed_frees.fetch_add(1, std::memory_order_relaxed);
#ifdef KV_ALLOC_HOOKS
    static const bool trace = std::getenv("KV_ALLOC_TRACE") != nullptr;
    static std::atomic<int> traces{0};
    if (trace && traces.fetch_add(1) < 8) {
        ++t_paused;
        std::fprintf(stderr, "free on an armed thread:\n");
        __sanitizer_print_stack_trace();
        --t_paused;
    }
#endif
}

#ifdef KV_ALLOC_HOOKS
// Runs inside the allocator: no allocation here.
void malloc_hook(const volatile void*, std::size_t n) { note_allocation(n); }
void free_hook(const volatile void* p) { note_free(p); }
// The hooks go in during static initialization, so earlier allocations are not seen.
[[maybe_unused]] const int g_hooks_installed = __sanitizer_install_malloc_and_free_hooks(malloc_hook, free_hook);
#else
void* counted(std::size_t n) {
    note_allocation(n);
    // malloc(0) may return null, which would look like a failure here, so at least one byte is
    // requested; the tally still records 0.
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    return p;
}
#endif
}  // namespace

namespace alloc_counter {
// The totals are cleared before counting is switched on, so no newly counted event is wiped. They
// stay readable after stop until the next start.
void start() {
    g_count.store(0);
    g_largest.store(0);
    g_bytes.store(0);
    g_counting.store(true);
}
long stop() {
    g_counting.store(false);
    return g_count.load();
}
std::size_t largest() { return g_largest.load(); }
std::size_t bytes() { return g_bytes.load(); }
// False in the build with replaced operators, where direct malloc calls go unnoticed.
bool sees_c_allocator() {
#ifdef KV_ALLOC_HOOKS
    return g_hooks_installed != 0;
#else
    return false;
#endif
}
ThreadArm::ThreadArm() { ++t_armed; }
ThreadArm::~ThreadArm() { --t_armed; }
Pause::Pause() { ++t_paused; }
Pause::~Pause() { --t_paused; }
bool counting_here() { return t_armed > 0 && t_paused == 0; }
long armed_count() { return g_armed.load(); }
// Leaves the start and stop totals alone.
void reset_armed_count() {
    g_armed.store(0);
    g_armed_frees.store(0);
}
long armed_frees() { return g_armed_frees.load(); }
}  // namespace alloc_counter

#ifndef KV_ALLOC_HOOKS
namespace {
void counted_free(void* p) noexcept {
    note_free(p);
    std::free(p);
}
}  // namespace
void* operator new(std::size_t n) { return counted(n); }
void* operator new[](std::size_t n) { return counted(n); }
void operator delete(void* p) noexcept { counted_free(p); }
void operator delete[](void* p) noexcept { counted_free(p); }
void operator delete(void* p, std::size_t) noexcept { counted_free(p); }
void operator delete[](void* p, std::size_t) noexcept { counted_free(p); }
// The nothrow forms too, so that every block these deletes free came from
// the same allocator (the library's stable sort takes its buffer so).
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    // counted reports failure by throwing, and an exception leaving a noexcept function would end
    // the program, so it becomes null here.
    try {
        return counted(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return counted(n);
    } catch (...) {
        return nullptr;
    }
}
// The language calls this form when a constructor throws inside a nothrow new expression.
void operator delete(void* p, const std::nothrow_t&) noexcept { counted_free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { counted_free(p); }
#endif
