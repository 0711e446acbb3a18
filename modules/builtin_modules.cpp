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
#include "modules/dsp/ug_8_stage.h"
#include "modules/dsp/ug_adsr.h"
#include "modules/dsp/ug_delay.h"
#include "modules/dsp/ug_envelope_ms.h"
#include "modules/dsp/ug_filter_1pole.h"
#include "modules/dsp/ug_filter_allpass.h"
#include "modules/dsp/ug_filter_biquad.h"
#include "modules/dsp/ug_filter_eq_parametric.h"
#include "modules/dsp/ug_filter_sv.h"
#include "engine/ug_io_mod.h"
#include "engine/ug_vst_in.h"
#include "engine/ug_vst_out.h"
#include "document/panel_box.h"
#include "document/portal.h"
#include "document/tab_box.h"
#include "modules/dsp/ug_generic_1_1.h"
#include "modules/dsp/ug_logic_bin_count.h"
#include "modules/dsp/ug_logic_counter.h"
#include "modules/dsp/ug_logic_gate.h"
#include "modules/dsp/ug_logic_not.h"
#include "modules/dsp/ug_logic_shift.h"
#include "modules/dsp/ug_math_base.h"
#include "modules/dsp/ug_monostable.h"
#include "modules/dsp/ug_oscillator_pd.h"
#include "modules/dsp/ug_cross_fade.h"
#include "modules/dsp/ug_pan.h"
#include "modules/dsp/ug_vca.h"
#include "modules/midi/ug_midi_to_cv.h"
#include "modules/midi/ug_notesource.h"
#include "panels/envelope_editor.h"
#include "modules/midi/ug_step_sequencer.h"
#include "panels/drum_seq.h"
#include "panels/step_seq2.h"

namespace {

constexpr BuiltInModuleRow kRows[] = {
    {2, "ADSR", 0x100, document_of<CUG>, engine_of<ug_adsr>, 32821, 32820},
    {3, "Container", 0x103, &CContainer::Create, engine_of<ug_container>},
    {4, "IO Mod", 0x106, document_of<CUG>, engine_of<ug_io_mod>},
    {9, "Midi to CV", 0x120, document_of<CUG>, engine_of<ug_midi_to_cv>},
    {10, "", 0, document_of<CUG>, nullptr},
    {11, "Level Adj", 0x100, document_of<CUG>, engine_of<ug_multiplier>},
    {12, "SV Filter", 0x100, document_of<CUG>, engine_of<ug_filter_sv>},
    {13, "VCA", 0x100, document_of<CUG>, engine_of<ug_vca>},
    {17, "Delay", 0x100, document_of<CUG>, engine_of<ug_delay>},
    {18, "MIDI Adder(obsolete)", 0x8, document_of<CUG>, engine_of<ug_adder_midi>},
    {21, "Filter2 obsolete", 0x100, document_of<CUG>, engine_of<ug_filter_biquad>},
    {25, "Filter obs", 0x108, document_of<CUG>, engine_of<ug_filter_biquad>},
    {26, "Inverter", 0x100, document_of<CUG>, engine_of<ug_inverter>},
    {28, "Notesource", 0x8, document_of<CUG>, engine_of<ug_notesource>},
    {32, "VoiceMonitor", 0x108, document_of<CUG>, engine_of<ug_voice_monitor>},
    {35, "Panel Group", 0x80, &CPanelBox2::Create, nullptr},
    {36, "X-Mix", 0x100, document_of<CUG>, engine_of<ug_cross_fade>},
    {37, "Pan", 0x100, document_of<CUG>, engine_of<ug_pan>},
    {42, "Line", 0x108, document_of<CUG>, nullptr},
    {43, "Group", 0x88, document_of<CUG>, nullptr},
    {44, "Step Sequencer", 0x180, &CStepSeq2::Create, engine_of<ug_step_sequencer>},
    {46, "Drum Sequencer", 0x180, &CDrumSeq::Create, engine_of<ug_step_sequencer>},
    {48, "Moog Filter", 0x100, document_of<CUG>, engine_of<ug_filter_biquad>},
    {50, "8 Stage Env", 0x100, document_of<CUG>, engine_of<ug_8_stage>, 32823, 32820},
    {51, "Rectifier", 0x100, document_of<CUG>, engine_of<ug_rectifier>},
    {52, "AND Gate", 0x100, document_of<CUG>, engine_of<ug_logic_AND>},
    {53, "OR Gate", 0x100, document_of<CUG>, engine_of<ug_logic_OR>},
    {54, "XOR Gate", 0x100, document_of<CUG>, engine_of<ug_logic_XOR>},
    {55, "NAND Gate", 0x100, document_of<CUG>, engine_of<ug_logic_NAND>},
    {56, "NOT Gate", 0x100, document_of<CUG>, engine_of<ug_logic_not>},
    {57, "NOR Gate", 0x100, document_of<CUG>, engine_of<ug_logic_NOR>},
    {58, "1 Pole LP", 0x100, document_of<CUG>, engine_of<ug_filter_1pole>},
    {61, "Ring Modulator", 0x100, document_of<CUG>, engine_of<ug_multiplier>},
    {66, "Phaser", 0x100, document_of<CUG>, engine_of<ug_inverter>},
    {67, "All Pass", 0x100, document_of<CUG>, engine_of<ug_filter_allpass>},
    {69, "UConverter_SB", 0x8, document_of<CUG>, engine_of<ug_inverter>},
    {70, "UConverter_BS", 0x8, document_of<CUG>, engine_of<ug_inverter>},
    {71, "Float Adder", 0x8, document_of<CUG>, engine_of<ug_adder>},
    {72, "UConverter_SB_Midi", 0x8, document_of<CUG>, engine_of<ug_inverter>},
    {73, "UConverter_BS_Midi", 0x8, document_of<CUG>, engine_of<ug_inverter>},
    {74, "MIDI Adder2", 0x8, document_of<CUG>, engine_of<ug_adder_midi>},
    {75, "Tester", 0x100, document_of<CUG>, engine_of<ug_inverter>},
    {82, "Binary Counter", 0x100, document_of<CUG>, engine_of<ug_logic_Bin_Count>},
    {83, "Decade Counter", 0x100, document_of<CUG>, engine_of<ug_logic_decade>},
    {85, "Shift Register", 0x100, document_of<CUG>, engine_of<ug_logic_shift>},
    {87, "Phase Dist Osc", 0x100, document_of<CUG>, engine_of<ug_oscillator_pd>, 32822, 32820},
    {88, "", 0, document_of<CUG>, nullptr},  // a second empty name: dropped without a message
    {89, "Monostable", 0x100, document_of<CUG>, engine_of<ug_monostable>},
    {93, "Step Counter", 0x100, document_of<CUG>, engine_of<ug_logic_counter>},
    {94, "VST Input", 0x8, document_of<CUG>, engine_of<ug_vst_in>},
    {95, "VST Output", 0x8, document_of<CUG>, engine_of<ug_vst_out>},
    {96, "Multistage Env", 0x180, document_of<Ctl_Env_Edit>, engine_of<ug_envelope_ms>},
    {97, "Tabbed Box", 0x80, &CTabBox::Create, nullptr},
    {101, "1 Pole HP", 0x100, document_of<CUG>, engine_of<ug_filter_1pole_hp>},
    {102, "Sub Panel", 0x80, &CPortal::Create, nullptr},
    {104, "Denormal Cleaner", 0x100, document_of<CUG>, engine_of<ug_denormal_stop>},
    {105, "Denormal Detector", 0x100, document_of<CUG>, engine_of<ug_denormal_detect>},
    {106, "Multiply", 0x100, document_of<CUG>, engine_of<ug_math_mult>},
    {107, "Divide", 0x100, document_of<CUG>, engine_of<ug_math_div>},
    {108, "Subtract", 0x100, document_of<CUG>, engine_of<ug_math_sub>},
    {109, "Parametric EQ", 0x100, document_of<CUG>, engine_of<ug_filter_eq_parametric>},
    {111, "Floor", 0x100, document_of<CUG>, engine_of<ug_math_floor>},
    {112, "Ceil", 0x100, document_of<CUG>, engine_of<ug_math_ceil>},
};

}  // namespace

std::span<const BuiltInModuleRow> builtin_module_table() { return kRows; }
