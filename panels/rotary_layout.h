#pragma once
// Where a rotary list switch puts its knob's sweep and its labels: one
// column of labels to the right of the knob, or, when that column would be
// too tall, two columns (right side top to bottom, then left side bottom
// to top). Lengths in pixels; angles in radians from the direction to the
// right, increasing downwards.
#include <cstdint>
#include <vector>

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
