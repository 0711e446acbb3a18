#include "tests/support/panel_patch.h"

#include "document/module_registry.h"
#include "tests/support/patch_frame.h"
#include "tests/support/patch_writer.h"
#include "tests/support/skin_writer.h"

uint32_t panel_background_pixel(int32_t x, int32_t y) {
    const auto r = static_cast<uint32_t>(x * 2 + 40) & 0xFF;
    const auto g = static_cast<uint32_t>(y * 4 + 10) & 0xFF;
    const auto b = static_cast<uint32_t>((x + y) * 3) & 0xFF;
    return (r << 16) | (g << 8) | b;
}

std::vector<PanelBox> panel_box_grid(int n, int32_t columns) {
    std::vector<PanelBox> boxes;
    for (int i = 0; i < n; ++i) {
        const int32_t x = 8 + (i % columns) * 160, y = 8 + (i / columns) * 48;
        boxes.push_back({"Box " + std::to_string(i + 1), {x, y, x + 10, y + 10}, "Hint " + std::to_string(i + 1)});
    }
    return boxes;
}

std::vector<uint8_t> write_panel_patch(const PanelPatchOptions& o) {
    PatchWriter w(GetModuleRegistry());
    PatchFrame f(w, "Synth");
    // One audio output, so hosts have something to play.
    PatchWriter::Module& osc = f.add("Oscillator");
    f.connect(osc.pin("Audio Out"), f.output());
    for (const PanelBox& box : o.boxes) {
        PatchWriter::Module& m = f.add("Multistage Env", box.title);
        m.control->panel_rect = box.rect;
        m.control->hint = box.hint;
    }
    if (o.image) {
        PatchWriter::Module& image = f.add("Image");
        image.rect = kPanelImageRect;
        image.pin("Filename").value = "marker";
        image.pin("Animation Position").value = "0";
    }
    if (o.knob) {
        PatchWriter::Module& knob = f.add("Slider", "Level");
        knob.pin("Appearance").value = "3";
        knob.pin("Lo Value").value = "0";
        knob.pin("Hi Value").value = "10";
        knob.control->datatype = 3;
        knob.control->doubles = {0.0};
        knob.control->panel_rect = kPanelKnobRect;
    }
    DocumentHeader h;
    h.id = o.id;
    h.text_b = o.about_text;
    h.editor_width = o.editor_width;
    h.editor_height = o.editor_height;
    h.program_count = 1;
    h.plugin_flags = 1;
    if (o.background) {
        SkinImageFields bg;
        bg.name = "background";
        bg.width = kPanelBackgroundWidth;
        bg.height = kPanelBackgroundHeight;
        for (int32_t y = 0; y < bg.height; ++y)
            for (int32_t x = 0; x < bg.width; ++x) bg.pixels.push_back(panel_background_pixel(x, y));
        bg.frame_width = bg.width;
        bg.frame_height = bg.height;
        bg.handle = {0, 0, bg.width, bg.height};
        bg.segment_count = 1;
        bg.last_frame = 0;
        bg.response = o.tiled ? 0 : 1;
        h.has_skin = 1;
        h.skins = {SkinFields("default", {bg})};
    }
    if (o.image) {
        SkinImageFields marker;
        marker.name = "marker";
        marker.width = marker.height = kPanelImageSize;
        marker.pixels.assign(static_cast<size_t>(kPanelImageSize * kPanelImageSize), kPanelImageColour);
        marker.frame_width = marker.frame_height = kPanelImageSize;
        marker.handle = {0, 0, kPanelImageSize, kPanelImageSize};
        marker.segment_count = 1;
        marker.last_frame = 0;
        h.has_skin = 1;
        if (h.skins.empty()) h.skins = {SkinFields("default", {})};
        h.skins[0].images.push_back(marker);
    }
    if (o.knob) {
        SkinImageFields knob;
        knob.name = "knob_med";
        knob.width = kPanelKnobSize;
        knob.height = 2 * kPanelKnobSize;
        for (int32_t y = 0; y < knob.height; ++y)
            for (int32_t x = 0; x < knob.width; ++x)
                knob.pixels.push_back(y < kPanelKnobSize ? kPanelKnobLow : kPanelKnobHigh);
        knob.frame_width = knob.frame_height = kPanelKnobSize;
        knob.handle = {0, 0, kPanelKnobSize, kPanelKnobSize};
        knob.last_frame = 1;
        knob.type = 1;      // frames of a knob
        knob.response = 0;  // vertical drags
        h.has_skin = 1;
        if (h.skins.empty()) h.skins = {SkinFields("default", {})};
        h.skins[0].images.push_back(knob);
    }
    return f.write(h);
}
