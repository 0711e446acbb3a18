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
#include "hosting/ctl_vst_plugin.h"
#include "hosting/ug_vst_plugin.h"
#include "modules/dsp/ug_8_stage.h"
#include "modules/dsp/ug_adsr.h"
#include "modules/dsp/ug_delay.h"
#include "modules/dsp/ug_envelope_ms.h"
#include "modules/dsp/ug_filter_1pole.h"
#include "modules/dsp/ug_filter_allpass.h"
#include "modules/dsp/ug_filter_biquad.h"
#include "modules/dsp/ug_filter_eq_parametric.h"
#include "modules/dsp/ug_filter_sv.h"
#include "modules/dsp/ug_freq_anal.h"
#include "modules/dsp/ug_genprog.h"
#include "engine/ug_io_mod.h"
#include "engine/ug_obsolete.h"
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
#include "modules/midi/ug_cv_midi.h"
#include "modules/midi/ug_drum_trigger.h"
#include "modules/midi/ug_midi_automator.h"
#include "modules/midi/ug_midi_automator_out.h"
#include "modules/midi/ug_midi_controllers.h"
#include "modules/midi/ug_midi_filter.h"
#include "modules/midi/ug_midi_in.h"
#include "modules/midi/ug_midi_keyboard.h"
#include "modules/midi/ug_midi_out.h"
#include "modules/midi/ug_midi_to_cv.h"
#include "modules/midi/ug_notesource.h"
#include "engine/ug_patch_sel.h"
#include "modules/dsp/ug_clipper.h"
#include "modules/dsp/ug_combobox.h"
#include "modules/dsp/ug_comparator.h"
#include "modules/dsp/ug_fixed_values.h"
#include "modules/dsp/ug_led.h"
#include "modules/dsp/ug_monitor.h"
#include "modules/dsp/ug_peak_det.h"
#include "modules/dsp/ug_quantiser.h"
#include "modules/dsp/ug_sample_hold.h"
#include "modules/dsp/ug_scope.h"
#include "modules/dsp/ug_slider.h"
#include "modules/dsp/ug_switch.h"
#include "modules/dsp/ug_system_command.h"
#include "modules/dsp/ug_test_tone.h"
#include "modules/dsp/ug_text_entry.h"
#include "modules/dsp/ug_volt_meter.h"
#include "modules/dsp/ug_voltage_to_enum.h"
#include "modules/dsp/ug_wave_shaper.h"
#include "modules/files/ug_midi_player.h"
#include "modules/files/ug_midi_recorder.h"
#include "modules/files/ug_sample_player2.h"
#include "modules/files/ug_wave_in.h"
#include "modules/files/ug_wave_out.h"
#include "modules/midi/ug_midi_monitor.h"
#include "panels/analyser_documents.h"
#include "panels/combo.h"
#include "panels/envelope_editor.h"
#include "modules/midi/ug_step_sequencer.h"
#include "panels/drum_seq.h"
#include "panels/genprog_document.h"
#include "panels/keyboard2.h"
#include "panels/meter_documents.h"
#include "panels/midi_automator.h"
#include "panels/patch_select.h"
#include "panels/push_button.h"
#include "panels/scope_document.h"
#include "panels/slider.h"
#include "panels/soundfont_document.h"
#include "panels/step_seq2.h"
#include "panels/switch.h"
#include "panels/text_console.h"
#include "panels/text_entry.h"
#include "panels/wave_shaper.h"

namespace {

// The position of a row carries no meaning to the compiler, but the first column runs from 1 to
// 112 without a gap, and that number and the name are what documents refer to, so neither may be
// reused or changed for an existing row. The engine class does not identify a type: ug_inverter
// alone serves rows 26, 66, 69, 70, 72, 73 and 75. A nullptr in the engine column means the type
// has no engine unit, as with Panel Group. Rows 10 and 88 have empty names and only hold their
// numbers' places. Rows that leave out the two text ids take the row type's defaults.
constexpr BuiltInModuleRow kRows[] = {
    {1, "Audio Out", 0x108, document_of<CUG>, engine_of<ug_wave_out>},
    {2, "ADSR", 0x100, document_of<CUG>, engine_of<ug_adsr>, 32821, 32820},
    {3, "Container", 0x103, &CContainer::Create, engine_of<ug_container>},
    {4, "IO Mod", 0x106, document_of<CUG>, engine_of<ug_io_mod>},
    {5, "Slider", 0x180, &Ctl_Slider::Create, engine_of<ug_slider>},
    {6, "Text Entry", 0x180, &Ctl_Text::Create, engine_of<ug_text_entry>},
    {7, "List Entry", 0x180, &Ctl_Combo::Create, engine_of<ug_combobox>},
    {8, "MIDI Player", 0x100, document_of<CUG>, engine_of<ug_midi_player>},
    {9, "Midi to CV", 0x120, document_of<CUG>, engine_of<ug_midi_to_cv>},
    {10, "", 0, document_of<CUG>, nullptr},
    {11, "Level Adj", 0x100, document_of<CUG>, engine_of<ug_multiplier>},
    {12, "SV Filter", 0x100, document_of<CUG>, engine_of<ug_filter_sv>},
    {13, "VCA", 0x100, document_of<CUG>, engine_of<ug_vca>},
    {14, "Drum Trigger", 0x120, document_of<CUG>, engine_of<ug_drum_trigger>},
    {15, "Patch Select", 0x100, &Ctl_PatchSel::Create, engine_of<ug_patch_sel>},
    {16, "MIDI In", 0x100, document_of<CUG>, engine_of<ug_midi_in>},
    {17, "Delay", 0x100, document_of<CUG>, engine_of<ug_delay>},
    {18, "MIDI Adder(obsolete)", 0x8, document_of<CUG>, engine_of<ug_adder_midi>},
    {19, "Clipper", 0x100, document_of<CUG>, engine_of<ug_clipper>},
    {20, "Monitor", 0x180, &Ctl_tty::Create, engine_of<ug_monitor>},
    {21, "Filter2 obsolete", 0x100, document_of<CUG>, engine_of<ug_filter_biquad>},
    {22, "Thrasher", 0x100, document_of<CUG>, engine_of<UThrasher>},
    {23, "Switch", 0x108, document_of<CUG>, engine_of<ug_obs_USwitch_v1>},
    {24, "Switch2", 0x108, document_of<CUG>, engine_of<ug_obs_USwitch2_v1>},
    {25, "Filter obs", 0x108, document_of<CUG>, engine_of<ug_filter_biquad>},
    {26, "Inverter", 0x100, document_of<CUG>, engine_of<ug_inverter>},
    {27, "Sample Player obsolete", 0x128, document_of<CUG>, engine_of<ug_sample_player>},
    {28, "Notesource", 0x8, document_of<CUG>, engine_of<ug_notesource>},
    {29, "Audio In", 0x108, document_of<CUG>, engine_of<ug_wave_in>},
    {30, "MIDI Out", 0x100, document_of<CUG>, engine_of<ug_midi_out>},
    {31, "Controllers", 0x100, document_of<CUG>, engine_of<ug_midi_controllers>},
    {32, "VoiceMonitor", 0x108, document_of<CUG>, engine_of<ug_voice_monitor>},
    {33, "Button", 0x188, &Ctl_PushButton::Create, engine_of<ug_obs_UPushButton>},
    {34, "Z-Filter obsolete", 0x100, document_of<CUG>, engine_of<ug_switch>},
    {35, "Panel Group", 0x80, &CPanelBox2::Create, nullptr},
    {36, "X-Mix", 0x100, document_of<CUG>, engine_of<ug_cross_fade>},
    {37, "Pan", 0x100, document_of<CUG>, engine_of<ug_pan>},
    {38, "Switch (1->Many)", 0x100, &CSwitch::Create, engine_of<ug_switch>},
    {39, "Switch (Many->1)", 0x100, &CSwitch::Create, engine_of<ug_switch2>},
    {40, "VST Plugin", 0x108, &Ctl_VST_Plugin::Create, &ug_vst_plugin::registry_create},
    {41, "Peak Follower", 0x100, document_of<CUG>, engine_of<ug_peak_det>},
    {42, "Line", 0x108, document_of<CUG>, nullptr},
    {43, "Group", 0x88, document_of<CUG>, nullptr},
    {44, "Step Sequencer", 0x180, &CStepSeq2::Create, engine_of<ug_step_sequencer>},
    {45, "obs1", 0x8, &CLED::Create, engine_of<ug_led>},
    {46, "Drum Sequencer", 0x180, &CDrumSeq::Create, engine_of<ug_step_sequencer>},
    {47, "WaveShaper", 0x180, &Ctl_WaveShape::Create, engine_of<ug_wave_shaper>},
    {48, "Moog Filter", 0x100, document_of<CUG>, engine_of<ug_filter_biquad>},
    {49, "LED Indicator", 0x180, &Ctl_LED::Create, engine_of<ug_led>},
    {50, "8 Stage Env", 0x100, document_of<CUG>, engine_of<ug_8_stage>, 32823, 32820},
    {51, "Rectifier", 0x100, document_of<CUG>, engine_of<ug_rectifier>},
    {52, "AND Gate", 0x100, document_of<CUG>, engine_of<ug_logic_AND>},
    {53, "OR Gate", 0x100, document_of<CUG>, engine_of<ug_logic_OR>},
    {54, "XOR Gate", 0x100, document_of<CUG>, engine_of<ug_logic_XOR>},
    {55, "NAND Gate", 0x100, document_of<CUG>, engine_of<ug_logic_NAND>},
    {56, "NOT Gate", 0x100, document_of<CUG>, engine_of<ug_logic_not>},
    {57, "NOR Gate", 0x100, document_of<CUG>, engine_of<ug_logic_NOR>},
    {58, "1 Pole LP", 0x100, document_of<CUG>, engine_of<ug_filter_1pole>},
    {59, "Freq Response Test", 0x100, &Ctl_FreqResp::Create, engine_of<UFreqResp>},
    {60, "Peak Meter", 0x180, &Ctl_PeakMeter::Create, engine_of<ug_peak_meter>},
    {61, "Ring Modulator", 0x100, document_of<CUG>, engine_of<ug_multiplier>},
    {62, "Fixed Values", 0x100, document_of<CUG>, engine_of<ug_fixed_values>},
    {63, "Scope", 0x180, &Ctl_Scope::Create, engine_of<ug_scope>},
    {64, "KeyBoard", 0x180, &Ctl_Keyboard2::Create, engine_of<ug_midi_keyboard>},
    {65, "Sample and Hold", 0x100, document_of<CUG>, engine_of<ug_sample_hold>},
    {66, "Phaser", 0x100, document_of<CUG>, engine_of<ug_inverter>},
    {67, "All Pass", 0x100, document_of<CUG>, engine_of<ug_filter_allpass>},
    {68, "Freq Analyser", 0x180, &Ctl_FreqAn::Create, engine_of<ug_freq_anal>},
    {69, "UConverter_SB", 0x8, document_of<CUG>, engine_of<ug_inverter>},
    {70, "UConverter_BS", 0x8, document_of<CUG>, engine_of<ug_inverter>},
    {71, "Float Adder", 0x8, document_of<CUG>, engine_of<ug_adder>},
    {72, "UConverter_SB_Midi", 0x8, document_of<CUG>, engine_of<ug_inverter>},
    {73, "UConverter_BS_Midi", 0x8, document_of<CUG>, engine_of<ug_inverter>},
    {74, "MIDI Adder2", 0x8, document_of<CUG>, engine_of<ug_adder_midi>},
    {75, "Tester", 0x100, document_of<CUG>, engine_of<ug_inverter>},
    {76, "WaveShaper2", 0x180, &Ctl_WaveShape2::Create, engine_of<ug_wave_shaper>},
    {77, "MIDI Monitor", 0x180, &Ctl_tty::Create, engine_of<ug_midi_monitor>},
    {78, "GenProg", 0x100, &Ctl_GenProg::Create, engine_of<ug_genprog>},
    {79, "GenProg Trigger", 0x100, document_of<CUG>, engine_of<ug_genprog_trigger>},
    {80, "1 KHz Tone", 0x100, document_of<CUG>, engine_of<ug_test_tone>},
    {81, "MIDI Recorder", 0x100, document_of<CUG>, engine_of<ug_midi_recorder>},
    {82, "Binary Counter", 0x100, document_of<CUG>, engine_of<ug_logic_Bin_Count>},
    {83, "Decade Counter", 0x100, document_of<CUG>, engine_of<ug_logic_decade>},
    {84, "Trigger to MIDI", 0x100, document_of<CUG>, engine_of<ug_cv_midi>},
    {85, "Shift Register", 0x100, document_of<CUG>, engine_of<ug_logic_shift>},
    {86, "Soundfont Player", 0x1a0, document_of<Ctl_SamplePlay2>, engine_of<ug_sample_player2>},
    {87, "Phase Dist Osc", 0x100, document_of<CUG>, engine_of<ug_oscillator_pd>, 32822, 32820},
    {88, "", 0, document_of<CUG>, nullptr},  // a second empty name: dropped without a message
    {89, "Monostable", 0x100, document_of<CUG>, engine_of<ug_monostable>},
    {90, "MIDI Automator", 0x500, &CMidiAutomator::Create, engine_of<ug_midi_automator>},
    {91, "MIDI Automator Output", 0x8, document_of<CUG>, engine_of<ug_midi_automator_out>},
    {92, "MIDI Filter", 0x100, document_of<CUG>, engine_of<ug_midi_filter>},
    {93, "Step Counter", 0x100, document_of<CUG>, engine_of<ug_logic_counter>},
    {94, "VST Input", 0x8, document_of<CUG>, engine_of<ug_vst_in>},
    {95, "VST Output", 0x8, document_of<CUG>, engine_of<ug_vst_out>},
    {96, "Multistage Env", 0x180, document_of<Ctl_Env_Edit>, engine_of<ug_envelope_ms>},
    {97, "Tabbed Box", 0x80, &CTabBox::Create, nullptr},
    {98, "Comparator", 0x100, document_of<CUG>, engine_of<ug_comparator>},
    {99, "Voltage To List", 0x100, document_of<CUG>, engine_of<ug_voltage_to_enum>},
    {100, "Volt Meter", 0x180, &Ctl_VoltMeter::Create, engine_of<ug_volt_meter>},
    {101, "1 Pole HP", 0x100, document_of<CUG>, engine_of<ug_filter_1pole_hp>},
    {102, "Sub Panel", 0x80, &CPortal::Create, nullptr},
    {103, "Quantiser", 0x100, document_of<CUG>, engine_of<ug_quantiser>},
    {104, "Denormal Cleaner", 0x100, document_of<CUG>, engine_of<ug_denormal_stop>},
    {105, "Denormal Detector", 0x100, document_of<CUG>, engine_of<ug_denormal_detect>},
    {106, "Multiply", 0x100, document_of<CUG>, engine_of<ug_math_mult>},
    {107, "Divide", 0x100, document_of<CUG>, engine_of<ug_math_div>},
    {108, "Subtract", 0x100, document_of<CUG>, engine_of<ug_math_sub>},
    {109, "Parametric EQ", 0x100, document_of<CUG>, engine_of<ug_filter_eq_parametric>},
    {110, "OS Command", 0x100, document_of<CUG>, engine_of<ug_system_command>},
    {111, "Floor", 0x100, document_of<CUG>, engine_of<ug_math_floor>},
    {112, "Ceil", 0x100, document_of<CUG>, engine_of<ug_math_ceil>},
};

}  // namespace

// This is the only way to reach the table from outside, as kRows is local to this file. The span
// points at the array itself, which has static storage, so it stays valid for the whole run and
// need not be copied. Because the array is constexpr it is filled in before any start-up code
// runs, so a caller in another file's static initialiser also sees complete rows. A registry can
// be built over a different span, such as an empty one, and then starts without these rows.
std::span<const BuiltInModuleRow> builtin_module_table() { return kRows; }
