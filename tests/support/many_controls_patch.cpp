#include "tests/support/many_controls_patch.h"

#include <string>

#include "document/module_registry.h"
#include "tests/support/panel_patch.h"
#include "tests/support/patch_frame.h"
#include "tests/support/vst_patch.h"
#include "tools/writers/patch_writer.h"

double many_controls_value(int32_t control, int32_t program) {
    return static_cast<double>((control * 7 + program * 3) % 11);
}

std::vector<uint8_t> write_many_controls_patch(bool hosted) {
    PatchWriter w(GetModuleRegistry());
    PatchFrame f(w, "Many");
    f.patch.box->program_names.clear();
    for (int32_t p = 0; p < 128; ++p) f.patch.box->program_names.push_back("Program " + std::to_string(p + 1));
    PatchWriter::Pin& out = f.output();
    VstStateFields gain = gain_plugin_state("test_vst_gain.dll", 0.5f);
    for (size_t p = 0; p < gain.values.size(); ++p) gain.values[p][1] = p % 2 ? 0.95f : 0.2f;
    PatchWriter::Module* vst = hosted ? &vst_module(w, f, gain, "Gain") : nullptr;
    if (vst) f.connect(vst->pin("Signal Out"), out);
    PatchWriter::Pin& sum = vst ? vst->pin("Signal in") : out;
    constexpr int32_t kCellWidth = 72, kCellHeight = 80;
    for (int32_t i = 0; i < kManyControls; ++i) {
        PatchWriter::Module& knob = f.add("Slider", "Control " + std::to_string(i + 1));
        knob.pin("Appearance").value = "3";
        knob.pin("Lo Value").value = "0";
        knob.pin("Hi Value").value = "10";
        knob.control->datatype = 3;
        for (int32_t p = 0; p < 128; ++p)
            knob.control->doubles.push_back(many_controls_value(i, p % kManyControlsPrograms));
        const int32_t x = 8 + (i % kManyControlsColumns) * kCellWidth, y = 8 + (i / kManyControlsColumns) * kCellHeight;
        knob.control->panel_rect = {x, y, x + 10, y + 10};
        f.connect(knob.pin("Signal Out"), sum);
    }
    PatchWriter::Module& select = f.add("Patch Select");
    f.place_io();
    f.connect(f.midi_input(), select.pin("MIDI In"));

    DocumentHeader h;
    h.id = hosted ? "KvMv" : "KvMc";
    if (hosted) h.files.push_back({gain.name, test_vst_bytes(gain.name)});
    h.program_count = kManyControlsPrograms;
    h.plugin_flags = 1;
    h.editor_width = 16 + kManyControlsColumns * kCellWidth;
    h.editor_height = 16 + (kManyControls + kManyControlsColumns - 1) / kManyControlsColumns * kCellHeight;
    h.has_skin = 1;
    h.skins = {SkinFields("default", {panel_background_image(), panel_knob_image()})};
    return f.write(h);
}
