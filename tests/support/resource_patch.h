#pragma once
// The bytes the test library stores as its patch resource (scrambled) and
// the tests expect back: written by the archive writer, so the same on every
// build.
#include <cstdint>
#include <vector>

// The file version, an embedded file holding every byte value, and a text.
std::vector<uint8_t> resource_test_patch();

// The strings the test library's string table holds.
constexpr int kTestStringId = 517;
inline constexpr char kTestString[] = "Delay";
constexpr int kLongTestStringId = 518;  // 120 characters: "0123456789" twelve times
