#include "tests/support/voice_panel_patch.h"

#include "document/module_registry.h"
#include "document/pin_types.h"
#include "tests/support/panel_patch.h"
#include "tests/support/patch_frame.h"
#include "tools/writers/patch_writer.h"

double voice_panel_level(int32_t p) { return p % 2 == 0 ? 2.0 : 8.0; }
double voice_panel_cut(int32_t p) { return p % 2 == 0 ? 8.0 : 2.0; }
std::string voice_panel_program_name(int32_t p) { return "Voice " + std::to_string(p + 1); }

namespace {

using Module = PatchWriter::Module;
using Pin = PatchWriter::Pin;

// A knob of 0..10 V without title or readout; program p holds value(p).
Module& knob(PatchWriter& w, const std::string& title, KvRect rect, double (*value)(int32_t)) {
    Module& k = w.module("Slider");
    k.title = title;
    k.pin("Appearance").value = "3";
    k.pin("Lo Value").value = "0";
    k.pin("Hi Value").value = "10";
    k.pin("Show Title On Panel").value = "0";
    k.pin("Show Readout").value = "0";
    k.control->datatype = 3;
    for (int32_t p = 0; p < 128; ++p) k.control->doubles.push_back(value(p));
    k.control->panel_rect = rect;
    return k;
}

std::vector<std::string> names(const std::string& prefix) {
    std::vector<std::string> out;
    for (int32_t p = 0; p < 128; ++p) out.push_back(prefix + std::to_string(p + 1));
    return out;
}

// A container that shows its controls and brings the knob's output out:
// returns the container's output pin.
Pin& tone_container(PatchWriter& w, Module& voice, Module& level) {
    Module& tone = w.container();
    tone.title = "Tone";
    tone.pin("Show Controls").value = "1";
    Module& io = w.module("IO Mod");
    Pin& inner = boundary_pin(tone, io, "Level", DR_IN, DT_FSAMPLE);
    tone.box->wires = {&w.connect(level.pin("Signal Out"), inner)};
    tone.box->modules = {&level, &io};
    voice.box->modules.push_back(&tone);
    return *inner.partner;
}

struct Voice {
    Module* box;
    Pin* midi_in;    // the container's pins
    Pin* audio_out;
};

Voice voice_container(PatchWriter& w, const VoicePanelOptions& o) {
    Module& box = w.container();
    box.title = "Voice";
    box.pin("Polyphony").value = "4";
    box.pin("Show Controls").value = std::to_string(o.show_controls);
    box.box->panel_rect = kVoicePanelFrame;
    Module& io = w.module("IO Mod");
    Module& notes = w.module("Midi to CV");
    Module& osc = w.module("Oscillator");
    Module& env = w.module("ADSR");
    env.pin("Attack").value = "0";
    env.pin("Decay").value = "0";
    env.pin("Sustain").value = "10";
    env.pin("Release").value = "0";
    Module& gate = w.module("VCA");
    gate.pin("Response Curve").value = "2";
    Module& level_vca = w.module("VCA");
    level_vca.pin("Response Curve").value = "2";
    Module& level = knob(w, "Level", o.nested ? KvRect{0, 0, 10, 10} : kVoicePanelKnob, &voice_panel_level);
    Pin& midi_inner = boundary_pin(box, io, "MIDI In", DR_OUT, DT_MIDI);
    Pin& audio_inner = boundary_pin(box, io, "Audio Out", DR_IN, DT_FSAMPLE);
    box.box->modules = {&level_vca, &gate, &env, &osc, &notes};
    Pin* level_out = &level.pin("Signal Out");
    if (o.nested) {
        level_out = &tone_container(w, box, level);
    } else {
        box.box->modules.push_back(&level);
    }
    box.box->modules.push_back(&io);
    box.box->wires = {
        &w.connect(midi_inner, notes.pin("MIDI In")),      &w.connect(notes.pin("Pitch"), osc.pin("Pitch")),
        &w.connect(notes.pin("Gate"), env.pin("Gate")),      &w.connect(osc.pin("Audio Out"), gate.pin("Signal")),
        &w.connect(env.pin("Signal Out"), gate.pin("Volume")), &w.connect(gate.pin("Output"), level_vca.pin("Signal")),
        &w.connect(*level_out, level_vca.pin("Volume")),     &w.connect(level_vca.pin("Output"), audio_inner),
    };
    return {&box, midi_inner.partner, audio_inner.partner};
}

// The sub panel's target: programs of its own, a "Patch Select" and a knob.
Module& bank_container(PatchWriter& w) {
    Module& bank = w.container();
    bank.title = "Bank";
    bank.box->program_names = names("Bank ");
    Module& io = w.module("IO Mod");
    bank.box->modules = {&knob(w, "Cut", kVoicePanelKnob, &voice_panel_cut), &w.module("Patch Select"), &io};
    return bank;
}

}  // namespace

std::vector<uint8_t> write_voice_panel_patch(const VoicePanelOptions& o) {
    PatchWriter w(GetModuleRegistry());
    PatchFrame f(w, "Synth");
    f.patch.box->program_names.clear();
    for (int32_t p = 0; p < 128; ++p) f.patch.box->program_names.push_back(voice_panel_program_name(p));
    Voice voice = voice_container(w, o);
    f.add(*voice.box);
    f.add(knob(w, "Master", kVoicePanelMaster, [](int32_t) { return 5.0; }));
    Module& select = f.add("Patch Select");
    if (o.strip) {
        f.add(bank_container(w));
        PatchWriter::Portal& portal = w.portal();
        portal.target = "Bank";
        portal.rect = kVoicePanelSubPanel;
        f.patch.box->portals.push_back(&portal);
    }
    Pin& midi = f.midi_input();
    f.connect(midi, *voice.midi_in);
    f.connect(midi, select.pin("MIDI In"));
    f.connect(*voice.audio_out, f.output());

    DocumentHeader h;
    h.id = "KvVp";
    h.program_count = kVoicePanelPrograms;
    h.plugin_flags = 1;
    h.editor_width = 400;
    h.editor_height = 300;
    h.has_skin = 1;
    h.skins = {SkinFields("default", {panel_plain_image("background", 60, kPanelSolidColour), panel_knob_image()})};
    // The strip's buttons answer a click.
    for (const char* name : {"arrow_left", "arrow_right", "drop_down"}) {
        h.skins[0].images.push_back(panel_plain_image(name, 12, 0x404040));
        h.skins[0].images.back().response = 2;
    }
    return f.write(h);
}
