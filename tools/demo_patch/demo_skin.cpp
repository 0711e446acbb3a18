#include "tools/demo_patch/demo_skin.h"

#include <string>

#include "tools/demo_patch/canvas.h"

namespace demo_patch {

namespace {

constexpr uint32_t kAccent = 0xF08A24;  // orange
constexpr uint32_t kPanelTop = 0x30353B, kPanelBottom = 0x1C1F23;
constexpr uint32_t kPlate = 0x3A4047, kPlateEdge = 0x4A515A;
constexpr double kSweepStart = -135.0, kSweep = 270.0;  // degrees, clockwise from up

// The fields every picture of the skin shares: its pixels, one frame of
// `frame` or the whole picture, and what the picture is.
SkinImageFields image(const std::string& name, const Canvas& c, KvSize frame, int32_t type, int32_t response) {
    SkinImageFields f;
    f.name = name;
    f.width = c.width();
    f.height = c.height();
    f.pixels = c.pixels();
    f.frame_width = frame.cx;
    f.frame_height = frame.cy;
    f.last_frame = c.height() / frame.cy - 1;
    f.handle = {0, 0, frame.cx, frame.cy};
    f.type = type;
    f.response = response;
    return f;
}

SkinImageFields background(KvSize panel, const std::vector<KvRect>& plates) {
    Canvas c(panel.cx, panel.cy, 0);
    c.fill(everywhere(), vertical_gradient(kPanelTop, kPanelBottom, 0, panel.cy));
    // A thin accent along the top edge.
    c.fill(rounded_rect(0, 0, panel.cx, 2, 0), kAccent, 0.8);
    for (const KvRect& r : plates) {
        c.fill(rounded_rect(r.left, r.top, r.right, r.bottom, 6), kPlateEdge);
        c.fill(rounded_rect(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1, 5),
               vertical_gradient(kPlate, mix(kPlate, kPanelBottom, 0.5), r.top, r.bottom));
    }
    SkinImageFields f = image("background", c, panel, 1, 1);  // drawn once
    f.segment_count = 1;
    return f;
}

// One frame of the knob: the arc lit up to the frame's angle.
Canvas knob_frame(int32_t frame) {
    const double s = kKnobSize, m = s / 2;
    const double angle = kSweepStart + kSweep * frame / kKnobLastFrame;
    Canvas c(kKnobSize, kKnobSize);
    c.fill(ring_sector(m, m, 15.5, 19.0, kSweepStart, kSweepStart + kSweep), 0x15171A);
    c.fill(ring_sector(m, m, 16.0, 18.5, kSweepStart, angle), kAccent);
    c.fill(disc(m, m + 1, 13.5), 0x0E1012, 0.6);  // shadow
    c.fill(disc(m, m, 13.0), 0x1A1D21);
    c.fill(disc(m, m, 12.0), vertical_gradient(0x5C636C, 0x2C3036, m - 12, m + 12));
    c.fill(capsule(along_x(m, 4.0, angle), along_y(m, 4.0, angle), along_x(m, 10.5, angle), along_y(m, 10.5, angle), 1.4),
           0xF2F2F2);
    return c;
}

SkinImageFields knob() {
    Canvas strip(kKnobSize, kKnobSize * (kKnobLastFrame + 1));
    for (int32_t f = 0; f <= kKnobLastFrame; ++f) strip.draw(knob_frame(f), 0, f * kKnobSize);
    return image("knob_med", strip, {kKnobSize, kKnobSize}, 1, 0);  // vertical drags
}

// Frame 0 lit, frame 1 unlit: segments of 4 pixels, 2 apart, green, then
// yellow and red at the top.
SkinImageFields meter() {
    constexpr int32_t pitch = kMeterHeight / kMeterSegments;
    Canvas c(kMeterWidth, 2 * kMeterHeight);
    for (int32_t frame = 0; frame < 2; ++frame)
        for (int32_t i = 0; i < kMeterSegments; ++i) {
            const uint32_t lit = i >= kMeterSegments - 2 ? 0xE8402C : i >= kMeterSegments - 5 ? 0xE8C830 : 0x44D060;
            const double bottom = frame * kMeterHeight + kMeterHeight - i * pitch;
            c.fill(rounded_rect(0, bottom - pitch + 2, kMeterWidth, bottom, 1), frame == 0 ? lit : mix(lit, 0x101214, 0.8));
        }
    SkinImageFields f = image("bar_graph1", c, {kMeterWidth, kMeterHeight}, 3, 0);
    f.last_frame = 1;
    f.segment_count = kMeterSegments;
    f.range_start = 1;  // the first segment's lit rows end at the bottom
    f.range_end = pitch;
    return f;
}

}  // namespace

SkinFields demo_skin(KvSize panel, const std::vector<KvRect>& plates) {
    SkinFields skin("default", {background(panel, plates), knob(), meter()});
    skin.fonts = {
        {"control_label", "Arial", 12, 0xD8D8D8},
        {"control_edit", "Arial", 12, 0x202020},
    };
    return skin;
}

}  // namespace demo_patch
