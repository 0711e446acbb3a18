#pragma once
// The arithmetic of the skinned bitmap controls: where a value puts a
// knob's frame, a slider's handle or a bar graph's lit height, the step
// response's next value, the rotary response's turn-or-drag vote, and the
// tint colour from hue, saturation and brightness.
#include <cstdint>

class CAnimBitmap;

// The drawn offset of a percent value (0..100). With a turn scale (not 0)
// a knob's frame follows the mapper's value (0..1) as a turn.
int32_t bmp_ctrl_position(const CAnimBitmap& image, float percent, float mapper_value = 0.0f,
                          float turn_scale = 0.0f, float turn_offset = 0.0f);
// The drawn offset of a normalised value (0..1): frames rounded, bar graphs
// growing continuously.
int32_t bmp_ctrl2_position(const CAnimBitmap& image, float value);

// The percent value of the frame after the one a percent value shows,
// wrapping to 0 after the last. A single-frame image has no next frame: the
// value comes back unchanged.
float bmp_ctrl_next_step(int32_t last_frame, float percent);

// One mouse move of the rotary response about the centre (cx, cy): from the
// previous point q to the point p.
struct RotaryMove {
    float turn;   // the angle swept, scaled
    float drag;   // the vertical movement (down positive)
};
RotaryMove rotary_move(int32_t cx, int32_t cy, int32_t qx, int32_t qy, int32_t px, int32_t py, int32_t width,
                       int32_t height);
// The vote between turning (memory > 0) and dragging after one move; `keep`
// is the memory's decay (0.75 or 0.9).
float rotary_vote(float memory, const RotaryMove& move, int32_t dx_from_centre, float keep);

// A Windows colour value 0x00BBGGRR from hue, saturation and brightness
// (each clamped to 0..1), gamma 1/2.2 per channel.
uint32_t tint_from_hsv(float hue, float saturation, float brightness);
