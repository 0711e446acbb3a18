#pragma once
// Patch documents for the plug-in that play the display, monitor, switch and
// utility modules, written from the registered module types.
//
// The display patch: a "1 KHz Tone", a 440 Hz saw and a 55 Hz sine feed
// every type; each output carries a signal of known pitch, or silence:
//   0 tone through "Monitor"                                       1000 Hz
//   1 saw through "Clipper" (2 V, -2 V) and "Quantiser" (1 V steps)  440 Hz
//   2 saw against 0 V in "Comparator"                                440 Hz
//   3 55 Hz sine in "Sample and Hold", held at each rise of output 2  55 Hz
//   4 "Peak Follower" (1 ms, 3 ms) of the 55 Hz sine (its ripple)    110 Hz
//   5 "Switch (1->Many)" choice 1: the saw                           440 Hz
//   6 the same switch's output 0, deselected                         silence
//   7 "Switch (Many->1)" choice 0 of the tone and the saw           1000 Hz
//   8 "Z-Filter obsolete" choice 0: the saw                          440 Hz
// The tone also feeds a "Peak Meter", an "LED Indicator", a "Volt Meter"
// (AC RMS) and a "Scope"; a "MIDI Monitor" and an "OS Command" that is
// never triggered are there too. The host parameters are the control
// documents in name order, the outputs (the meters) last: "MIDI Monitor"
// 0, "Monitor" 1, "Scope" 2, "LED Indicator" 3, "Peak Meter" 4, "Volt
// Meter" 5.
//
// The OS command patch: a 2 Hz saw on output 0 triggers an "OS Command"
// whose "Command" text is given.
#include <cstdint>
#include <string>
#include <vector>

struct DisplayPatchChannel {
    const char* what;
    double hz;  // 0: silence
};
constexpr int kDisplayPatchOutputs = 9;
extern const DisplayPatchChannel kDisplayPatchChannels[kDisplayPatchOutputs];
// The host parameter indexes of the meters.
constexpr int kDisplayPatchParameters = 6;
constexpr int kDisplayPatchLed = 3;
constexpr int kDisplayPatchPeakMeter = 4;
constexpr int kDisplayPatchVoltMeter = 5;

std::vector<uint8_t> write_display_patch();
std::vector<uint8_t> write_os_command_patch(const std::string& command);

// Every difference found, one line each; empty when the outputs match.
std::vector<std::string> display_patch_mismatches(const std::vector<std::vector<float>>& outputs, double rate);
// Rising crossings of the OS command's trigger (3.33 V after 1.67 V).
int os_command_trigger_count(const std::vector<float>& trigger);
