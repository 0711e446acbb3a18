#include "common/shared_random.h"

#include <atomic>

namespace {
std::atomic<uint32_t> g_state{1};
}

void shared_random_seed(uint32_t seed) { g_state.store(seed, std::memory_order_relaxed); }

int shared_random_next() {
    // Linear congruential step; the draw is bits 16 to 30 of the new state.
    uint32_t s = g_state.load(std::memory_order_relaxed);
    uint32_t next;
    do {
        next = s * 214013u + 2531011u;
    } while (!g_state.compare_exchange_weak(s, next, std::memory_order_relaxed));
    return static_cast<int>((next >> 16) & 0x7FFF);
}
