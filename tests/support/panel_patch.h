#pragma once
// A whole patch document for the editor's panel: the "default" skin with a
// 100 x 60 "background" of a known pattern (tiled, or "tiled false"), an
// about text, the editor size, and module boxes ("Multistage Env" modules,
// which show on the panel) at given places, each with a title and a hint;
// an "Oscillator" feeds the patch's one audio output.
#include <cstdint>
#include <string>
#include <vector>

#include "common/geometry.h"
#include "tests/support/document_writer.h"

constexpr int32_t kPanelBackgroundWidth = 100;
constexpr int32_t kPanelBackgroundHeight = 60;

// The background's colour at a point of the picture (0x00RRGGBB, opaque).
uint32_t panel_background_pixel(int32_t x, int32_t y);

struct PanelBox {
    std::string title;
    KvRect rect;
    std::string hint;
};

struct PanelPatchOptions {
    int32_t editor_width = 800;
    int32_t editor_height = 600;
    bool background = true;
    bool tiled = true;
    std::string about_text;  // the header's text B
    std::vector<PanelBox> boxes;
    std::string id = "KvPn";
    // An "Image" module at kPanelImageRect showing the skin image "marker",
    // kPanelImageSize square in kPanelImageColour.
    bool image = false;
    // A "Slider" "Level" (Knob, 0..10 V, 0 V) at kPanelKnobRect showing the
    // skin image "knob_med": two kPanelKnobSize frames, the first in
    // kPanelKnobLow, the second in kPanelKnobHigh, moved by vertical drags.
    bool knob = false;
};

constexpr int32_t kPanelKnobSize = 40;
constexpr KvRect kPanelKnobRect{300, 200, 310, 210};
constexpr uint32_t kPanelKnobLow = 0x00203060;
constexpr uint32_t kPanelKnobHigh = 0x00E0D040;

constexpr int32_t kPanelImageSize = 24;
constexpr KvRect kPanelImageRect{200, 200, 200 + kPanelImageSize, 200 + kPanelImageSize};
constexpr uint32_t kPanelImageColour = 0x00C03010;

std::vector<uint8_t> write_panel_patch(const PanelPatchOptions& options);

// n boxes titled "Box 1" ... on a grid of 160 x 48 cells from (8, 8).
std::vector<PanelBox> panel_box_grid(int n, int32_t columns = 5);
