#include "tests/support/panel_patch.h"

#include "document/module_registry.h"
#include "tests/support/patch_frame.h"
#include "tools/writers/patch_writer.h"
#include "tools/writers/skin_writer.h"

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

SkinImageFields panel_background_image(bool tiled, bool solid) {
    SkinImageFields bg;
    bg.name = "background";
    bg.width = kPanelBackgroundWidth;
    bg.height = kPanelBackgroundHeight;
    for (int32_t y = 0; y < bg.height; ++y)
        for (int32_t x = 0; x < bg.width; ++x)
            bg.pixels.push_back(solid ? kPanelSolidColour : panel_background_pixel(x, y));
    bg.frame_width = bg.width;
    bg.frame_height = bg.height;
    bg.handle = {0, 0, bg.width, bg.height};
    bg.segment_count = 1;
    bg.last_frame = 0;
    bg.response = tiled ? 0 : 1;
    return bg;
}

SkinImageFields panel_knob_image() {
    SkinImageFields knob;
    knob.name = "knob_med";
    knob.width = kPanelKnobSize;
    knob.height = 2 * kPanelKnobSize;
    for (int32_t y = 0; y < knob.height; ++y)
        for (int32_t x = 0; x < knob.width; ++x) knob.pixels.push_back(y < kPanelKnobSize ? kPanelKnobLow : kPanelKnobHigh);
    knob.frame_width = knob.frame_height = kPanelKnobSize;
    knob.handle = {0, 0, kPanelKnobSize, kPanelKnobSize};
    knob.last_frame = 1;
    knob.type = 1;      // frames of a knob
    knob.response = 0;  // vertical drags
    return knob;
}

SkinImageFields panel_plain_image(const std::string& name, int32_t size, uint32_t colour) {
    SkinImageFields image;
    image.name = name;
    image.width = image.height = image.frame_width = image.frame_height = size;
    image.pixels.assign(static_cast<size_t>(size * size), colour);
    image.handle = {0, 0, size, size};
    image.segment_count = 1;
    image.last_frame = 0;
    return image;
}

namespace {

// A frame picture 24 x 24: the 20 x 20 frame and its line pieces below and
// to the right, in one dark colour.
SkinImageFields lines_image() {
    SkinImageFields lines;
    lines.name = "lines";
    lines.width = 24;
    lines.height = 24;
    lines.pixels.assign(24 * 24, 0x00203080);
    lines.frame_width = 20;
    lines.frame_height = 20;
    lines.handle = {0, 0, 20, 20};
    lines.segment_count = 3;  // the line-end length
    lines.last_frame = 0;
    lines.type = 2;
    lines.response = 2;
    return lines;
}

void add_panel_objects(PatchWriter& w, PatchFrame& f) {
    PatchWriter& pw = w;
    PatchWriter::PanelBox& group = pw.panel_box();
    group.title = "Group";
    group.rect = kPanelGroupRect;
    PatchWriter::Module& sub = pw.container();
    sub.title = "Sub";
    PatchWriter::Module& inside = pw.module("Multistage Env");
    inside.title = "Inside";
    inside.control->panel_rect = {5, 5, 15, 15};
    sub.box->modules.push_back(&inside);
    f.add(sub);
    PatchWriter::Portal& portal = pw.portal();
    portal.target = "Sub";
    portal.rect = kSubPanelRect;
    PatchWriter::TabBox& tabs = pw.tab_box();
    tabs.tab_list = "A,BBBBBBBBBB";
    tabs.rect = kTabBoxRect;
    for (int32_t i = 0; i < 2; ++i) {
        PatchWriter::Module& m = f.add("Multistage Env", "Tab " + std::to_string(i + 1));
        m.control->panel_rect = kTabMemberRects[i];
        tabs.tag(m, i);
    }
    PatchWriter::ContainerPart& c = *f.patch.box;
    c.panel_boxes.push_back(&group);
    c.portals.push_back(&portal);
    c.tab_boxes.push_back(&tabs);
}

}  // namespace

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
    if (o.panel_objects) add_panel_objects(w, f);
    if (o.scope) {
        PatchWriter::Module& sine = f.add("Oscillator", "Sine");
        sine.pin("Waveform").value = "0";
        PatchWriter::Module& scope = f.add("Scope");
        scope.control->panel_rect = kPanelScopeRect;
        f.connect(sine.pin("Audio Out"), scope.pin("Signal A"));
    }
    if (o.soundfont) {
        PatchWriter::Module& player = f.add("Soundfont Player", "SoundFont");
        player.control->panel_rect = kPanelSoundfontRect;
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
        h.has_skin = 1;
        h.skins = {SkinFields("default", {panel_background_image(o.tiled, o.solid_background)})};
        if (o.panel_objects) h.skins[0].images.push_back(lines_image());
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
    if (o.soundfont) {
        h.has_skin = 1;
        if (h.skins.empty()) h.skins = {SkinFields("default", {})};
        h.skins[0].fonts.push_back({"tty", "Courier New", 10, static_cast<int32_t>(kPanelTtyColour)});
    }
    if (o.knob) {
        h.has_skin = 1;
        if (h.skins.empty()) h.skins = {SkinFields("default", {})};
        h.skins[0].images.push_back(panel_knob_image());
    }
    return f.write(h);
}
