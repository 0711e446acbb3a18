#pragma once
// The demo patch's skin "default", drawn from code: the panel background
// (drawn once, with a plate behind each group of controls), the knob's
// frames ("knob_med": a dark cap with a pointer and an orange arc that grows
// from 7 to 5 o'clock) and the peak meter's bar graph ("bar_graph1"), with
// the fonts of the panel's titles and readouts.
#include <cstdint>
#include <vector>

#include "common/geometry.h"
#include "tools/writers/skin_writer.h"

namespace demo_patch {

constexpr int32_t kKnobSize = 40;       // a frame is kKnobSize square
constexpr int32_t kKnobLastFrame = 50;  // 51 frames, from 0 to 10 V
constexpr int32_t kMeterWidth = 10;
constexpr int32_t kMeterHeight = 60;
constexpr int32_t kMeterSegments = 10;  // 6 pixels apart, from the bottom

// The skin; `panel` is the size of the panel, and `plates` the places of
// the plates behind the groups of controls.
SkinFields demo_skin(KvSize panel, const std::vector<KvRect>& plates);

}  // namespace demo_patch
