#pragma once
// The small icons of module titles, drawn from pictures of our own: 133 a
// container, 139 the mark of a disabled module. Icon 141 has no picture.
#include <cstdint>

class CDC;

constexpr int32_t kContainerIcon = 133;
constexpr int32_t kMarkIcon = 139;
constexpr int32_t kSecondMarkIcon = 141;

// True when the icon has a picture.
bool title_icon_exists(int32_t id);
// Draws the icon with its top-left corner at logical (x, y), size x size
// pixels (the picture scaled), into a context on the paint tile; nothing
// for an icon without a picture.
void draw_title_icon(CDC& dc, int32_t id, int32_t x, int32_t y, int32_t size);
// The colour (0x00RRGGBB) of a picture's pixel at (px, py) of 16 x 16, or -1
// for a transparent one.
int64_t title_icon_pixel(int32_t id, int32_t px, int32_t py);
