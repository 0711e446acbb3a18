/*
 * Turns a count of values and a font height into label places and a knob sweep, and joins knob and
 * label with a line. Columns are settled first, then radius and row height, then angles, as each
 * step uses the results before it. Rows and angles are both evenly spaced, so an entry's direction
 * can miss its row; the leader line bridges that gap.
 */
#include "panels/rotary_layout.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kPi = 3.14159265358979f;
constexpr float kLabelRadius = 35.0f;
}  // namespace

rotary_layout compute_rotary_layout(int32_t values, int32_t entries, float font_height) {
    rotary_layout r;
    const int32_t n = std::max(values, 1);
    float h = font_height;
    float radius = kLabelRadius;
    int32_t c = n;
    // Half the distance between the first and last row: with 14 pixel rows, 6 values give 35 and
    // keep one column, 7 give 42 and take two.
    float e = h * static_cast<float>(n - 1) / 2.0f;
    r.two_columns = e > kLabelRadius;
    if (r.two_columns) {
        c = std::max(n / 2, 1);
        e = static_cast<float>(c - 1) * h / 2.0f;
        if (kLabelRadius - h < e) radius = e + h / 2.0f;
    }
    // Few rows spread out to fill the circle's height: 3 rows at radius 35 grow from 14 to 23.3
    // pixels.
    if (2.0f * radius / static_cast<float>(c) > h) {
        h = 2.0f * radius / static_cast<float>(c);
        e = h * static_cast<float>(c - 1) / 2.0f;
    }
    if (r.two_columns) {
        // An odd count leaves one entry pointing straight down between the columns: 7 values give
        // c = 3, a start of -45 degrees and a step of 45, so entry 3 is at 90.
        r.step = n == 2 * c ? kPi / static_cast<float>(c) : kPi / static_cast<float>(c + 1);
        r.start = -r.step * static_cast<float>(c - 1) / 2.0f;
    } else if (n > 1) {
        const float a = std::asin(std::clamp(e / radius, -1.0f, 1.0f));
        r.start = -a;
        r.step = 2.0f * a / static_cast<float>(n - 1);
    }
    r.per_column = c;
    r.row_height = h;
    r.radius = radius;
    r.knob_start = r.start / (2.0f * kPi);
    r.knob_sweep = r.step * static_cast<float>(n - 1) / (2.0f * kPi);

    const float middle = static_cast<float>(c - 1) / 2.0f;
    for (int32_t i = 0; i < entries; ++i) {
        const float fi = static_cast<float>(i);
        rotary_label_place p;
        if (i < c)
            p.y = h * (fi - middle);
        else if (fi > static_cast<float>(n - c) - 1.5f)
            p.y = (static_cast<float>(n - i - 1) - middle) * h;
        else
            p.y = radius;
        // The bottom entry of an odd count lies below the circle, where the root would be of a
        // negative number, so it is centred.
        p.x = p.y >= radius ? 0.0f : std::sqrt(radius * radius - p.y * p.y);
        if (r.two_columns && fi > static_cast<float>(n - 1) / 2.0f) p.x = -p.x;
        p.angle = r.start + fi * r.step;
        r.labels.push_back(p);
    }
    return r;
}

std::vector<KvPoint> rotary_leader_line(const rotary_label_place& label, float radius, float knob_width) {
    const float c = std::cos(label.angle), s = std::sin(label.angle);
    const float inner = 0.4f * knob_width;
    auto pixel = [](float x, float y) {
        return KvPoint{static_cast<int32_t>(std::lround(x)), static_cast<int32_t>(std::lround(y))};
    };
    std::vector<KvPoint> line{pixel(inner * c, inner * s)};
    const float end_y = radius * s;
    const bool misses = std::fabs(end_y - label.y) > 0.8f;
    // Opposite signs: the row lies between the ends (so s is not 0).
    const bool crossed = (inner * s - label.y) * (end_y - label.y) < 0.0f;
    if (!misses || !crossed) {
        line.push_back(pixel(radius * c, end_y));
        return line;
    }
    // At angle 30 degrees and radius 35, a row at 14 is met at x = 24, and the line then runs
    // level to the label at x = 32.
    line.push_back(pixel(label.y * c / s, label.y));
    if (label.x != 0.0f && label.y != 0.0f) line.push_back(pixel(label.x, label.y));
    return line;
}
