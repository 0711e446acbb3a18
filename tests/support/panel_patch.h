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
#include "tools/writers/document_writer.h"
#include "tools/writers/skin_writer.h"

constexpr int32_t kPanelBackgroundWidth = 100;
constexpr int32_t kPanelBackgroundHeight = 60;

// The background's colour at a point of the picture (0x00RRGGBB, opaque).
uint32_t panel_background_pixel(int32_t x, int32_t y);
// The skin's "background": kPanelBackgroundWidth x kPanelBackgroundHeight
// of that pattern (or of kPanelSolidColour), tiled or stretched.
SkinImageFields panel_background_image(bool tiled = true, bool solid = false);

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
    // A "Panel Group" (kPanelGroupRect, frame from a "lines" picture), a
    // "Sub Panel" (kSubPanelRect) onto a container "Sub" holding one box,
    // and a "Tabbed Box" (kTabBoxRect, tabs "A" and "BBBBBBBBBB") with one
    // box on each tab (kTabMemberRects, in the box's coordinates; the
    // envelope editor makes each box about 140 pixels wide).
    bool panel_objects = false;
    // The background in one colour (kPanelSolidColour) instead of the pattern.
    bool solid_background = false;
    // A "Scope" at kPanelScopeRect showing a 440 Hz sine on Signal A.
    bool scope = false;
    // A "Soundfont Player" with no file at kPanelSoundfontRect, its texts
    // in the "tty" colour kPanelTtyColour.
    bool soundfont = false;
    // A "Slider" "Level" (Knob, 0..10 V, 0 V) at kPanelKnobRect showing the
    // skin image "knob_med": two kPanelKnobSize frames, the first in
    // kPanelKnobLow, the second in kPanelKnobHigh, moved by vertical drags.
    bool knob = false;
};

constexpr KvRect kPanelScopeRect{300, 40, 400, 140};

constexpr KvRect kPanelSoundfontRect{300, 100, 420, 180};
constexpr uint32_t kPanelTtyColour = 0x0040C020;  // 0x00BBGGRR

constexpr int32_t kPanelKnobSize = 40;
constexpr KvRect kPanelKnobRect{300, 200, 310, 210};
constexpr uint32_t kPanelKnobLow = 0x00203060;
constexpr uint32_t kPanelKnobHigh = 0x00E0D040;

constexpr int32_t kPanelImageSize = 24;
constexpr KvRect kPanelImageRect{200, 200, 200 + kPanelImageSize, 200 + kPanelImageSize};
constexpr uint32_t kPanelImageColour = 0x00C03010;

constexpr uint32_t kPanelSolidColour = 0xC0C0C0;

constexpr KvRect kPanelGroupRect{10, 10, 150, 100};
constexpr KvRect kSubPanelRect{170, 10, 330, 110};
constexpr KvRect kTabBoxRect{10, 130, 300, 300};
constexpr KvRect kTabMemberRects[2] = {{10, 30, 60, 60}, {170, 30, 220, 60}};

std::vector<uint8_t> write_panel_patch(const PanelPatchOptions& options);

// The skin's "knob_med": two kPanelKnobSize frames, kPanelKnobLow then
// kPanelKnobHigh, moved by vertical drags.
SkinImageFields panel_knob_image();
// A one-frame square picture of one colour (buttons such as "arrow_left").
SkinImageFields panel_plain_image(const std::string& name, int32_t size, uint32_t colour);

// n boxes titled "Box 1" ... on a grid of 160 x 48 cells from (8, 8).
std::vector<PanelBox> panel_box_grid(int n, int32_t columns = 5);
