/*
 * Fills the linear-light and midpoint tables once, even when several threads ask, and converts
 * linear values back by searching the midpoints.
 */
#include "gui/skins/gamma_tables.h"

#include <cmath>
#include <mutex>

namespace {
int32_t g_linear[256];
int32_t g_mid[256];
// Every instance's start-up asks; the first fills the tables.
std::once_flag g_filled;

void fill_tables() {
    for (int i = 0; i < 256; ++i)
        g_linear[i] = static_cast<int32_t>(16384.0 * std::pow(i * 0.003921569, 2.2000000477) + 0.5);
    g_mid[0] = 0;
    for (int k = 1; k < 256; ++k) g_mid[k] = (g_linear[k - 1] + g_linear[k]) / 2;
}
}  // namespace

void InitGammaTables() { std::call_once(g_filled, fill_tables); }

const int32_t* gamma_to_linear() { return g_linear; }

uint8_t LinearToGamma8(int32_t v) {
    int d = 0;
    // Sets the bits of the result from high to low; the steps add up to 255, so the index stays
    // inside the table.
    for (int s = 128; s >= 1; s >>= 1)
        if (v > g_mid[d + s]) d += s;
    return static_cast<uint8_t>(d);
}
