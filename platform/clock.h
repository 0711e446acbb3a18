#pragma once
// The multimedia clock: milliseconds since the system (natively: the
// process) started, wrapping at 2^32.
#include <cstdint>

uint32_t multimedia_time_ms();
