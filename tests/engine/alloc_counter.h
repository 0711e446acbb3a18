#pragma once
// Counts the allocations of the test program while a scope is open.
namespace alloc_counter {
void start();
long stop();
class Scope {
public:
    Scope() { start(); }
    ~Scope() { stop(); }
    long allocations() { return stop(); }
};
}  // namespace alloc_counter
