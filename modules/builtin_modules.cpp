// The built-in module types: one row a type, in legacy-number order. The
// legacy number is the one old documents name the type by ("BI<n>"); the
// type name is the one documents store. A type whose classes exist adds its
// row here and its pin snapshot to tests/document/module_pins.txt:
//   {12, "SV Filter", 0x100, document_of<CUG>, engine_of<ug_filter_sv>},
// Rows with text ids give the string-table ids of the display name and the
// category: {2, "ADSR", 0x100, document_of<CUG>, engine_of<ug_adsr>, 32821, 32820}.
#include "document/container.h"
#include "document/cug.h"
#include "document/module_registry.h"
#include "engine/ug_adder.h"
#include "engine/ug_adder_midi.h"
#include "engine/ug_container.h"
#include "engine/ug_voice_monitor.h"
#include "modules/dsp/ug_generic_1_1.h"
#include "modules/dsp/ug_math_base.h"
#include "modules/dsp/ug_cross_fade.h"
#include "modules/dsp/ug_pan.h"
#include "modules/dsp/ug_vca.h"
#include "modules/midi/ug_midi_to_cv.h"
#include "modules/midi/ug_notesource.h"

namespace {

constexpr BuiltInModuleRow kRows[] = {
    {3, "Container", 0x103, &CContainer::Create, engine_of<ug_container>},
    {9, "Midi to CV", 0x120, document_of<CUG>, engine_of<ug_midi_to_cv>},
    {10, "", 0, document_of<CUG>, nullptr},
    {11, "Level Adj", 0x100, document_of<CUG>, engine_of<ug_multiplier>},
    {13, "VCA", 0x100, document_of<CUG>, engine_of<ug_vca>},
    {18, "MIDI Adder(obsolete)", 0x8, document_of<CUG>, engine_of<ug_adder_midi>},
    {26, "Inverter", 0x100, document_of<CUG>, engine_of<ug_inverter>},
    {28, "Notesource", 0x8, document_of<CUG>, engine_of<ug_notesource>},
    {32, "VoiceMonitor", 0x108, document_of<CUG>, engine_of<ug_voice_monitor>},
    {36, "X-Mix", 0x100, document_of<CUG>, engine_of<ug_cross_fade>},
    {37, "Pan", 0x100, document_of<CUG>, engine_of<ug_pan>},
    {42, "Line", 0x108, document_of<CUG>, nullptr},
    {43, "Group", 0x88, document_of<CUG>, nullptr},
    {51, "Rectifier", 0x100, document_of<CUG>, engine_of<ug_rectifier>},
    {61, "Ring Modulator", 0x100, document_of<CUG>, engine_of<ug_multiplier>},
    {66, "Phaser", 0x100, document_of<CUG>, engine_of<ug_inverter>},
    {69, "UConverter_SB", 0x8, document_of<CUG>, engine_of<ug_inverter>},
    {70, "UConverter_BS", 0x8, document_of<CUG>, engine_of<ug_inverter>},
    {71, "Float Adder", 0x8, document_of<CUG>, engine_of<ug_adder>},
    {72, "UConverter_SB_Midi", 0x8, document_of<CUG>, engine_of<ug_inverter>},
    {73, "UConverter_BS_Midi", 0x8, document_of<CUG>, engine_of<ug_inverter>},
    {74, "MIDI Adder2", 0x8, document_of<CUG>, engine_of<ug_adder_midi>},
    {75, "Tester", 0x100, document_of<CUG>, engine_of<ug_inverter>},
    {88, "", 0, document_of<CUG>, nullptr},  // a second empty name: dropped without a message
    {104, "Denormal Cleaner", 0x100, document_of<CUG>, engine_of<ug_denormal_stop>},
    {105, "Denormal Detector", 0x100, document_of<CUG>, engine_of<ug_denormal_detect>},
    {106, "Multiply", 0x100, document_of<CUG>, engine_of<ug_math_mult>},
    {107, "Divide", 0x100, document_of<CUG>, engine_of<ug_math_div>},
    {108, "Subtract", 0x100, document_of<CUG>, engine_of<ug_math_sub>},
    {111, "Floor", 0x100, document_of<CUG>, engine_of<ug_math_floor>},
    {112, "Ceil", 0x100, document_of<CUG>, engine_of<ug_math_ceil>},
};

}  // namespace

std::span<const BuiltInModuleRow> builtin_module_table() { return kRows; }
