#pragma once
// Counts the heap allocations of the test program.
//
// Scope counts every thread's allocations while it is open. ThreadArm
// counts only the allocations of the thread that holds it (an audio call,
// say), and a Pause inside it leaves a stretch out (the host's callback).
// Under the sanitizers every allocation (new and malloc alike) is seen
// through the allocator's hooks; without them, operator new is counted.
#include <cstddef>

namespace alloc_counter {
void start();
long stop();
// The largest block asked for since start(), and all blocks together.
std::size_t largest();
std::size_t bytes();
// Whether largest() sees malloc and realloc as well as operator new.
bool sees_c_allocator();
class Scope {
public:
    Scope() { start(); }
    ~Scope() { stop(); }
    long allocations() { return stop(); }
};

class ThreadArm {
public:
    ThreadArm();
    ~ThreadArm();
    ThreadArm(const ThreadArm&) = delete;
    ThreadArm& operator=(const ThreadArm&) = delete;
};
class Pause {
public:
    Pause();
    ~Pause();
    Pause(const Pause&) = delete;
    Pause& operator=(const Pause&) = delete;
};
// Whether this thread is armed now, outside a pause (its allocations count).
bool counting_here();
// Allocations counted under ThreadArm on any thread since the last reset.
long armed_count();
void reset_armed_count();
// Blocks freed under ThreadArm since the last reset (of armed_count too).
long armed_frees();
// With the variable KV_ALLOC_TRACE set, the first few armed allocations
// and frees print their stack (under the sanitizers).
}  // namespace alloc_counter
