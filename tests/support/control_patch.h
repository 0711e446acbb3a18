#pragma once
// The control patch: panel controls that play, written from the registered
// types. Inside "Synth" (16 programs named "Program 1" to "Program 16"):
//   output 0  "Level"  Slider, Knob, 0..10 V, program p holds p x 0.5 V
//   output 1  "Offset" Slider, Button, 0..10 V, stored 3 V in every program
//   output 2  "Tone"   Slider, Vert Slider, -5..5 V, program p holds
//             p x 0.5 - 5 V
//   output 3  an "Oscillator" whose "Waveform" a List Entry "Wave" chooses
//             (program p holds entry p % 7)
//   output 4  "Depth" Patch Parameter - Voltage, -5..5 V, program p holds
//             p x 0.5 - 4 V
//   a "Meter" Patch Parameter - Level Out showing Depth's output (Fast
//             DC, 40 readings a second, -5..5 V)
//   a "Patch Select" reading the host's MIDI, its "MIDI Out" to the host
//   a "Text Entry" "Program Name" holding each program's name
#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t kControlPatchPrograms = 16;
constexpr int32_t kControlPatchOutputs = 5;

// Volts stored for program p.
double control_patch_level(int32_t p);
double control_patch_tone(int32_t p);
double control_patch_depth(int32_t p);
int32_t control_patch_wave(int32_t p);
std::string control_patch_program_name(int32_t p);

// `level` gives the volts stored for "Level" in each program (a damaged
// or hand-edited patch may store any number there).
std::vector<uint8_t> write_control_patch(double (*level)(int32_t) = &control_patch_level);

// The fine-values patch: controls whose values three decimals would lose.
// Inside "Fine" (one program, no Patch Select; host parameters 0 "Fine", 1
// "Level", 2 "Trim"):
//   output 0  "Level" Slider, Knob, 0..10 V, stored 2 V
//   output 1  "Fine"  Slider, Knob, 0..0.0005 V, stored 0.0003 V
//   output 2  "Trim"  Patch Parameter - Voltage, 0..0.0005 V, stored
//             0.0002 V
constexpr double kFinePatchHi = 0.0005;
constexpr double kFinePatchFine = 0.0003;
constexpr double kFinePatchTrim = 0.0002;
std::vector<uint8_t> write_fine_values_patch();
