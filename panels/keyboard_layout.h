#pragma once
// The layout of the panel's piano keyboard and the computer keys that play
// it. White keys are k = width / 50 + 4 pixels wide, the lowest one note
// 36 (C); a black key sits on every boundary j between white keys except
// where j mod 7 is 0 or 3 (B-C and E-F), over the upper half, 2k/3 wide.
#include <cstdint>

namespace keyboard_layout {

constexpr int32_t kLowestNote = 36;

int32_t white_key_width(int32_t width);
// True when boundary j (1, 2, ...) carries a black key in a keyboard that
// wide.
bool has_black_key(int32_t j, int32_t width);
// The note under a point of a keyboard of that size, 0 to 127.
int32_t mouse_to_note(int32_t x, int32_t y, int32_t width, int32_t height);
// The note a virtual key code plays (Z row from 48, Q row from 60; lower
// case letters as upper case), -1 for none.
int32_t key_to_note(uint32_t virtual_key);
// The next white note after one (C D E F G A B C ...).
int32_t next_white_note(int32_t note);
// The next black note after one (C# D# F# G# A# C# ...).
int32_t next_black_note(int32_t note);

}  // namespace keyboard_layout
