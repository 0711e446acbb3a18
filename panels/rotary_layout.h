#pragma once
// Where a rotary list switch puts its knob's sweep and its labels: one
// column of labels to the right of the knob, or, when that column would be
// too tall, two columns (right side top to bottom, then left side bottom
// to top). Lengths in pixels; angles in radians from the direction to the
// right, increasing downwards.
#include <cstdint>
#include <vector>

#include "common/geometry.h"

struct rotary_label_place {
    float x = 0.0f;  // the label's anchor, relative to the knob's centre
    float y = 0.0f;
    float angle = 0.0f;  // the entry's direction
};

struct rotary_layout {
    int32_t per_column = 0;  // labels in the right column
    bool two_columns = false;
    float row_height = 0.0f;
    float radius = 35.0f;
    float start = 0.0f;
    float step = 0.0f;
    // The knob's rotation, as fractions of a turn.
    float knob_start = 0.0f;
    float knob_sweep = 0.0f;
    std::vector<rotary_label_place> labels;  // one per entry
};

// `values`: max - min + 1 of the list; `entries`: its entries; `font_height`:
// the label font's size.
rotary_layout compute_rotary_layout(int32_t values, int32_t entries, float font_height);

// The leader line of one label, in pixels from the knob's centre: from 0.4
// of the knob's width out along the entry's direction to the label radius.
// When that end misses the label's row by more than 0.8 while the row lies
// between the two ends, the line stops where it meets the row and, unless
// the label is on an axis, runs along the row to the label.
std::vector<KvPoint> rotary_leader_line(const rotary_label_place& label, float radius, float knob_width);
