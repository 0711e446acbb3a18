#pragma once
// Counts the allocations of the test program while a scope is open, and
// keeps the largest single block asked for: every operator new, and under
// the address sanitizer every block of the C allocator too.
#include <cstddef>

namespace alloc_counter {
void start();
long stop();
// The largest block asked for since start().
size_t largest();
// Whether largest() sees malloc and realloc as well as operator new.
bool sees_c_allocator();
class Scope {
public:
    Scope() { start(); }
    ~Scope() { stop(); }
    long allocations() { return stop(); }
};
}  // namespace alloc_counter
