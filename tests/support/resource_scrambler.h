#pragma once
// Test-side storing of patch resources: the inverse of the loader's
// unscrambling, with the same key.
#include <cstdint>
#include <vector>

// Scrambles in place: each visited byte p becomes s = p ^ key, and the walk
// moves on by 3 when bit 0 of s is set, else by 1.
void scramble_resource(std::vector<uint8_t>& bytes);
std::vector<uint8_t> scrambled(std::vector<uint8_t> bytes);
