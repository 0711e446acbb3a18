#include "alloc_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define KV_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KV_ASAN 1
#endif
#endif

#ifdef KV_ASAN
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                          void (*free_hook)(const volatile void*));
#endif

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_count{0};
std::atomic<size_t> g_largest{0};

void note_size(std::size_t n) {
    if (!g_counting.load(std::memory_order_relaxed)) return;
    size_t seen = g_largest.load(std::memory_order_relaxed);
    while (n > seen && !g_largest.compare_exchange_weak(seen, n, std::memory_order_relaxed)) {
    }
}

#ifdef KV_ASAN
// Runs inside the allocator: no allocation here.
void on_malloc(const volatile void*, size_t n) { note_size(n); }
void on_free(const volatile void*) {}
#endif

bool hook_c_allocator() {
#ifdef KV_ASAN
    static const bool hooked = __sanitizer_install_malloc_and_free_hooks(on_malloc, on_free) != 0;
    return hooked;
#else
    return false;
#endif
}

void* counted(std::size_t n) {
    if (g_counting.load(std::memory_order_relaxed)) g_count.fetch_add(1, std::memory_order_relaxed);
    note_size(n);
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    return p;
}
}  // namespace

namespace alloc_counter {
void start() {
    hook_c_allocator();
    g_count.store(0);
    g_largest.store(0);
    g_counting.store(true);
}
long stop() {
    g_counting.store(false);
    return g_count.load();
}
size_t largest() { return g_largest.load(); }
bool sees_c_allocator() { return hook_c_allocator(); }
}  // namespace alloc_counter

void* operator new(std::size_t n) { return counted(n); }
void* operator new[](std::size_t n) { return counted(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
// The nothrow forms too, so that every block these deletes free came from
// the same allocator (the library's stable sort takes its buffer so).
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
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
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
