#include <chrono>

#include "platform/clock.h"

uint32_t multimedia_time_ms() {
    static const auto start = std::chrono::steady_clock::now();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    return static_cast<uint32_t>(ms.count());
}
