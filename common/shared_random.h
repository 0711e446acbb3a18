#pragma once
// The process's one pseudo-random generator of integers 0 to 32767, shared by
// the oscillators (which seed it), paste placement and the optimiser.
#include <cstdint>

void shared_random_seed(uint32_t seed);
// The next draw, 0 to 32767.
int shared_random_next();
