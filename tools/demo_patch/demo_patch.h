#pragma once
// The demo patch, written as a patch document from readable code: an
// 8-voice synth "Midi to CV" -> "Oscillator" (restarted by the gate) /
// "ADSR" -> "VCA" -> "Pan",
// whose container pins are "MIDI In", "Left Out" and "Right Out" (the
// plug-in joins its host input and output modules to them).
#include <cstdint>
#include <vector>

class ModuleTypeResolver;

namespace demo_patch {

constexpr int32_t kFileVersion = 94994;
constexpr int kPolyphony = 8;
constexpr const char* kIdText = "KvDm";
constexpr const char* kProduct = "Kelvortan Demo";
constexpr const char* kVendor = "Kelvortan";
constexpr int32_t kPrograms = 8;
constexpr int32_t kEditorWidth = 400;
constexpr int32_t kEditorHeight = 300;

// The whole document: version, header and the root container that holds
// the patch container. Module types come from `types` (the registry).
std::vector<uint8_t> write_document(ModuleTypeResolver& types);

}  // namespace demo_patch
