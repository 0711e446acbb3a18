#pragma once
// System colours as Windows colour values 0x00BBGGRR. Natively the usual
// Windows defaults.
#include <cstdint>

enum SystemColour : int {
    KV_COLOR_ACTIVECAPTION = 2,
    KV_COLOR_INACTIVECAPTION = 3,
    KV_COLOR_WINDOW = 5,
    KV_COLOR_CAPTIONTEXT = 9,
    KV_COLOR_INACTIVECAPTIONTEXT = 19,
    KV_COLOR_BTNFACE = 15,
    KV_COLOR_BTNSHADOW = 16,
    KV_COLOR_BTNTEXT = 18,
    KV_COLOR_BTNHIGHLIGHT = 20,
};

uint32_t system_colour(int index);

// The side of a small icon (16 unless the system says otherwise).
int32_t small_icon_size();

// 0x00BBGGRR to the tile's 0x00RRGGBB and back (the same swap).
inline uint32_t swap_red_blue(uint32_t c) {
    return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}
