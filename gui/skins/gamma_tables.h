#pragma once
// Linear-light tables for the gamma-correct and tinted blitters: G[i] is
// channel value i in linear light (16384 = full), M[k] the midpoint between
// G[k-1] and G[k]. Built once at start-up, read-only afterwards.
#include <cstdint>

void InitGammaTables();
// G (256 entries); InitGammaTables must have run.
const int32_t* gamma_to_linear();
// The 8-bit value whose G entry is nearest to the linear value (ties to the
// lower one): an eight-step search over M.
uint8_t LinearToGamma8(int32_t linear);
