#include "tests/support/control_patch.h"

#include "common/conversions.h"
#include "document/module_registry.h"
#include "tests/support/patch_frame.h"
#include "tools/writers/patch_writer.h"

double control_patch_level(int32_t p) { return p * 0.5; }
double control_patch_tone(int32_t p) { return p * 0.5 - 5.0; }
double control_patch_depth(int32_t p) { return p * 0.5 - 4.0; }
int32_t control_patch_wave(int32_t p) { return p % 7; }
std::string control_patch_program_name(int32_t p) { return "Program " + std::to_string(p + 1); }

namespace {

PatchWriter::Module& slider(PatchFrame& f, const std::string& title, const std::string& appearance, double lo,
                            double hi, double (*value)(int32_t)) {
    PatchWriter::Module& s = f.add("Slider", title);
    s.pin("Appearance").value = appearance;
    s.pin("Lo Value").value = double_to_text(lo);
    s.pin("Hi Value").value = double_to_text(hi);
    s.control->datatype = 3;
    for (int32_t p = 0; p < 128; ++p) s.control->doubles.push_back(value(p));
    return s;
}

// Feature pins hold the range and the current program's value and
// position, as a saved patch holds them.
void patch_parameter_range(PatchWriter::Module& m, double lo, double hi, double value) {
    m.pin("Lo Value").value = double_to_text(lo);
    m.pin("Hi Value").value = double_to_text(hi);
    m.pin("Scaled Value").value = double_to_text(value);
    m.pin("Unscaled Value").value = double_to_text((value - lo) / (hi - lo));
}

}  // namespace

std::vector<uint8_t> write_control_patch(double (*level_volts)(int32_t)) {
    PatchWriter w(GetModuleRegistry());
    PatchFrame f(w, "Synth");
    f.patch.box->program_names.clear();
    for (int32_t p = 0; p < 128; ++p) f.patch.box->program_names.push_back(control_patch_program_name(p));

    PatchWriter::Module& level = slider(f, "Level", "3", 0.0, 10.0, level_volts);
    PatchWriter::Module& offset = slider(f, "Offset", "4", 0.0, 10.0, [](int32_t) { return 3.0; });
    PatchWriter::Module& tone = slider(f, "Tone", "1", -5.0, 5.0, &control_patch_tone);
    PatchWriter::Module& osc = f.add("Oscillator");
    PatchWriter::Module& wave = f.add("List Entry", "Wave");
    for (int32_t p = 0; p < 128; ++p) wave.control->ints.push_back(control_patch_wave(p));
    PatchWriter::Module& depth = f.add("Patch Parameter - Voltage", "Depth");
    patch_parameter_range(depth, -5.0, 5.0, control_patch_depth(0));
    depth.control->doubles.clear();
    for (int32_t p = 0; p < 128; ++p) depth.control->doubles.push_back(control_patch_depth(p));
    PatchWriter::Module& meter = f.add("Patch Parameter - Level Out", "Meter");
    patch_parameter_range(meter, -5.0, 5.0, 0.0);
    meter.pin("Response").value = "4";
    meter.pin("Update Rate").value = "40";
    PatchWriter::Module& select = f.add("Patch Select");
    PatchWriter::Module& names = f.add("Text Entry", "Program Name");
    for (int32_t p = 0; p < 128; ++p) names.control->texts.push_back(control_patch_program_name(p));
    f.place_io();

    f.connect(level.pin("Signal Out"), f.output());
    f.connect(offset.pin("Signal Out"), f.output());
    f.connect(tone.pin("Signal Out"), f.output());
    f.connect(wave.pin("Choice"), osc.pin("Waveform"));
    f.connect(osc.pin("Audio Out"), f.output());
    f.connect(depth.pin("Signal Out"), f.output());
    f.connect(depth.pin("Signal Out"), meter.pin("Signal in"));
    f.connect(f.midi_input(), select.pin("MIDI In"));
    f.connect(select.pin("MIDI Out"), f.midi_output());

    DocumentHeader h;
    h.id = "KvCt";
    h.program_count = kControlPatchPrograms;
    h.plugin_flags = 1;
    return f.write(h);
}

std::vector<uint8_t> write_fine_values_patch() {
    PatchWriter w(GetModuleRegistry());
    PatchFrame f(w, "Fine");
    PatchWriter::Module& level = slider(f, "Level", "3", 0.0, 10.0, [](int32_t) { return 2.0; });
    PatchWriter::Module& fine = slider(f, "Fine", "3", 0.0, kFinePatchHi, [](int32_t) { return kFinePatchFine; });
    PatchWriter::Module& trim = f.add("Patch Parameter - Voltage", "Trim");
    patch_parameter_range(trim, 0.0, kFinePatchHi, kFinePatchTrim);
    trim.control->doubles.assign(128, kFinePatchTrim);
    f.place_io();
    f.connect(level.pin("Signal Out"), f.output());
    f.connect(fine.pin("Signal Out"), f.output());
    f.connect(trim.pin("Signal Out"), f.output());

    DocumentHeader h;
    h.id = "KvFn";
    h.program_count = 1;
    h.plugin_flags = 1;
    return f.write(h);
}
