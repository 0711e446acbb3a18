#pragma once
// The demo patch, written as a patch document from readable code. The patch
// container "Demo Synth" holds the panel: knobs ("Slider" modules) for the
// filter's pitch and resonance, the envelope's attack and release and the
// volume, a "List Entry" for the oscillator's waveform, a "Peak Meter" on the
// output, and a "Patch Select" with eight named programs, each a sound of
// its own. They feed the 8-voice container "Voice" through its pins, where
// "Midi to CV" drives an "Oscillator" (restarted by the gate) -> "VCA" (an
// "ADSR") -> "SV Filter" (low-pass, its cutoff following the note's pitch
// plus the filter pitch knob) -> "Pan". The patch container's pins are
// "MIDI In", "Left Out" and "Right Out" (the plug-in joins its host input
// and output modules to them).
#include <cstdint>
#include <string>
#include <vector>

#include "common/geometry.h"

class ModuleTypeResolver;

namespace demo_patch {

constexpr int32_t kFileVersion = 94994;
constexpr int kPolyphony = 8;
constexpr const char* kIdText = "KvDm";
constexpr const char* kProduct = "Kelvortan Demo";
constexpr const char* kVendor = "Kelvortan";
constexpr int32_t kPrograms = 8;
constexpr int32_t kEditorWidth = 580;
constexpr int32_t kEditorHeight = 104;

// The settings of one program, in the units of the knobs (volts) and the
// waveform's entry (0 Sine, 1 Saw, 2 Ramp, 3 Triangle, 4 Pulse, 5 White
// Noise, 6 Pink Noise).
struct Program {
    std::string name;
    double filter_pitch;  // octaves above the note's pitch, -2..5
    double resonance;     // 0..10
    double attack;        // 0..10
    double release;       // 0..10
    double volume;        // 0..10
    int32_t waveform;
};

// The eight programs; program 0 is the patch's first sound (a saw whose
// low-pass follows the note).
const std::vector<Program>& programs();

// A knob: its title (the host parameter's name), its range in volts, the
// voice container's pin it feeds, and its value in a program.
struct Knob {
    const char* title;
    double lo, hi;
    double Program::*value;
};
const std::vector<Knob>& knobs();

// The whole document: version, header and the root container that holds
// the patch container. Module types come from `types` (the registry).
std::vector<uint8_t> write_document(ModuleTypeResolver& types);

}  // namespace demo_patch
