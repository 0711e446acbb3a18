/*
 * Converts control values to pixel offsets in an image, mouse moves to value changes, and hue,
 * saturation and brightness to a colour. The functions keep no state: the caller of rotary_vote
 * stores the memory it returns and passes it in again on the next move. The two position functions
 * differ in that the percent one moves a bar in whole segments and the 0..1 one moves it smoothly.
 */
#include "gui/bmp_ctrl_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "gui/skins/anim_bitmap.h"

namespace {

// The last + 1 frames share one full turn, so rounding past the last frame lands on frame 0 again.
// With last = 9 and g = 0.97, 10.2 truncates to 10 and becomes 0. A value outside 0..1 is shifted
// by one turn at most, then clamped.
int32_t knob_turn_frame(int32_t last, float mapper_value, float scale, float offset) {
    float g = mapper_value * scale + offset;
    if (g < 0.0f) g += 1.0f;
    if (g > 1.0f) g -= 1.0f;
    g = std::clamp(g, 0.0f, 1.0f);
    const auto frame = static_cast<int32_t>(g * static_cast<float>(last + 1) + 0.5f);
    return frame > last ? 0 : frame;
}

}  // namespace

int32_t bmp_ctrl_position(const CAnimBitmap& image, float percent, float mapper_value, float turn_scale,
                          float turn_offset) {
    const auto p = std::clamp(static_cast<int32_t>(percent + 0.5f), 0, 100);
    const float f = std::clamp(percent * 0.01f, 0.0f, 1.0f);
    const int32_t last = image.last_frame();
    const int32_t h = image.frame_size().cy;
    const auto [start, end] = image.GetHandleRange();
    switch (image.type()) {
        case ABT_KNOB:
            if (turn_scale != 0.0f) return knob_turn_frame(last, mapper_value, turn_scale, turn_offset) * h;
            // Integer rounding to the nearest frame: last = 10 and p = 47 give 520 / 100 = 5.
            return (last * p + 50) / 100 * h;
        case ABT_SLIDER:
            // A vertical handle starts at the far end and moves up. With a range of 10 to 110 and
            // p = 25 it sits at 85, a horizontal one at 35.
            if (image.response() == ABR_VERTICAL)
                return static_cast<int32_t>(static_cast<float>(end) - static_cast<float>(end - start) * static_cast<float>(p) * 0.01f);
            return static_cast<int32_t>(static_cast<float>(start) + static_cast<float>(end - start) * static_cast<float>(p) * 0.01f);
        case ABT_BARGRAPH:
            // The cast comes before the multiplication, so the bar jumps by whole segments. With 9
            // segments, f = 0.36, end = 5 and start = 3, 3.6 becomes 3 and the result is 17;
            // bmp_ctrl2_position gives 20 for the same input.
            return static_cast<int32_t>(static_cast<float>(image.segment_count() + 1) * f) * end + start - 1;
        default: return 0;
    }
}

int32_t bmp_ctrl2_position(const CAnimBitmap& image, float value) {
    const auto [start, end] = image.GetHandleRange();
    switch (image.type()) {
        case ABT_KNOB: {
            const auto frame = static_cast<int32_t>(std::floor(static_cast<float>(image.last_frame()) * value + 0.5f));
            return static_cast<int32_t>(static_cast<float>(frame * image.frame_size().cy) + 0.5f);
        }
        case ABT_BARGRAPH:
            return static_cast<int32_t>(static_cast<float>(image.segment_count() + 1) * value * static_cast<float>(end) +
                                        static_cast<float>(start - 1) + 0.5f);
        default: return 0;
    }
}

float bmp_ctrl_next_step(int32_t last_frame, float percent) {
    // Also keeps the division below from dividing by zero.
    if (last_frame <= 0) return percent;
    const int32_t p = std::min(static_cast<int32_t>(std::max(percent, 0.0f)), 100);
    // With last_frame = 4, 50 percent is frame 2, so the next is 3 and the result 75; 100 percent
    // leads to frame 5, which wraps to 0.
    int32_t next = (last_frame * p + 50) / 100 + 1;
    if (next > last_frame) next = 0;
    return static_cast<float>(next * 100 / last_frame);
}

RotaryMove rotary_move(int32_t cx, int32_t cy, int32_t qx, int32_t qy, int32_t px, int32_t py, int32_t width,
                       int32_t height) {
    const int32_t dx = px - cx, dy = py - cy;
    const int32_t ox = qx - cx, oy = qy - cy;
    const int32_t d = std::abs(dx) + std::abs(dy);
    constexpr double pi = std::numbers::pi;
    double a = std::atan2(dy, dx) - std::atan2(oy, ox);
    // atan2 jumps between pi and -pi on the left of the centre. A move from 3.1 to -3.1 would read
    // as -6.2, but is really a turn of about 0.08.
    if (a < -pi) a += 2.0 * pi;
    if (a > pi) a -= 2.0 * pi;
    const int32_t size = std::max(width + height, 1);
    // Near the centre a tiny move sweeps a large angle, so the turn is scaled down there. In a 40
    // x 40 control, d = 10 gives 0.25 and d = 40 or more gives 1.
    const double reach = std::min(2.0 * d / size, 1.0);
    return {static_cast<float>(a * reach * 20.0), static_cast<float>(dy - oy)};
}

float rotary_vote(float memory, const RotaryMove& move, int32_t dx_from_centre, float keep) {
    const float side = static_cast<float>(std::min(std::abs(dx_from_centre), 10));
    // Drag counts in full on the vertical centre line, at 0.6 four pixels away and not at all from
    // ten pixels on.
    const float weight = std::max(1.0f - side * 0.1f, 0.0f);
    const float vote = 1.0f - keep;
    // Each move pulls the memory towards 1 or -1, so one stray move rarely flips a settled choice.
    // A tie counts as dragging.
    return std::fabs(move.turn) > std::fabs(weight * move.drag) ? memory * keep + vote : memory * keep - vote;
}

uint32_t tint_from_hsv(float hue, float saturation, float brightness) {
    const float h = std::clamp(hue, 0.0f, 1.0f);
    const float s = std::clamp(saturation, 0.0f, 1.0f);
    const float v = std::clamp(brightness, 0.0f, 1.0f);
    float rgb[3] = {v, v, v};
    if (s != 0.0f) {
        // Hue 1 would give sector 6, outside the table. Capped to 5 it has fr = 1, which yields
        // the same red as hue 0.
        const int i = std::min(static_cast<int>(std::floor(6.0f * h)), 5);
        const float fr = 6.0f * h - static_cast<float>(i);
        const float p = v * (1.0f - s), q = v * (1.0f - s * fr), t = v * (1.0f - s * (1.0f - fr));
        const float table[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
        std::copy(table[i], table[i] + 3, rgb);
    }
    uint32_t c[3];
    // The inputs lie in 0..1, so each result fits in one byte; 0.5 becomes 186.
    for (int k = 0; k < 3; ++k) c[k] = static_cast<uint32_t>(255.0 * std::pow(rgb[k], 0.4545454) + 0.5);
    return c[2] << 16 | c[1] << 8 | c[0];
}
