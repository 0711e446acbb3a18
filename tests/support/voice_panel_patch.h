#pragma once
// The voice panel patch: a polyphonic voice container that shows its knob on
// the patch's panel through "Show Controls", written from the registered
// types. Inside "Synth" (kVoicePanelPrograms programs named "Voice 1" ...):
//   "Voice" (4 voices, at kVoicePanelFrame): "Midi to CV" -> saw
//     "Oscillator" -> linear "VCA" opened by an "ADSR" on the gate -> linear
//     "VCA" whose volume is the knob "Level" (0..10 V, program p holds
//     voice_panel_level(p), at kVoicePanelKnob in the voice) -> output 0.
//     Nested: the knob sits in a container "Tone" inside the voice (at the
//     voice's 0,0) that shows its controls too.
//   "Master": a knob of the patch itself, its one host parameter.
//   a "Patch Select" on the host's MIDI, so that the host sees the programs.
//   With the strip: a "Sub Panel" (kVoicePanelSubPanel) onto a container
//     "Bank" with programs of its own ("Bank 1" ...), a "Patch Select" and a
//     knob "Cut" (program p holds voice_panel_cut(p)); the sub panel shows
//     its panel under its program strip.
// The skin: a background in kPanelSolidColour, the knob pictures of the
// panel patch and the strip's buttons.
#include <cstdint>
#include <string>
#include <vector>

#include "common/geometry.h"

constexpr int32_t kVoicePanelPrograms = 4;
constexpr KvRect kVoicePanelFrame{40, 40, 50, 50};
constexpr KvRect kVoicePanelKnob{10, 10, 20, 20};
constexpr KvRect kVoicePanelMaster{300, 40, 310, 50};
constexpr KvRect kVoicePanelSubPanel{10, 130, 390, 290};

struct VoicePanelOptions {
    int32_t show_controls = 1;  // the voice's "Show Controls": 0, 1 or 2
    bool nested = false;
    bool strip = false;
};

// Volts of the knobs in program p.
double voice_panel_level(int32_t p);
double voice_panel_cut(int32_t p);
std::string voice_panel_program_name(int32_t p);

std::vector<uint8_t> write_voice_panel_patch(const VoicePanelOptions& options);
