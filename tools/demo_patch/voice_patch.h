#pragma once
// The voice the benchmarks and the comparison with other modular systems
// play, written as a patch document: "Midi to CV" -> 2 x "Oscillator"
// (saw, summed) -> "SV Filter" (low-pass, its cutoff from an "ADSR") ->
// "VCA" (a second "ADSR"), on both outputs; or the same voice without the
// filter. The container pins are those of the demo patch ("MIDI In", "Left
// Out", "Right Out").
#include <cstdint>
#include <vector>

class ModuleTypeResolver;

namespace demo_patch {

struct VoicePatchOptions {
    int polyphony = 8;
    bool filtered = true;
};

std::vector<uint8_t> write_voice_patch(ModuleTypeResolver& types, const VoicePatchOptions& options);

}  // namespace demo_patch
