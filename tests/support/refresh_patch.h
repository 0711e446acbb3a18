#pragma once
// The refresh patch: a module of every type whose document takes what its
// engine unit measured or chose at the GUI thread's refresh, all busy at
// once, for the tests that drive the plug-in from several threads. Inside
// "Refresh":
//   a "Step Sequencer" in song mode at 300 BPM (bars of one step, patterns
//     1 and 2 in turn, so the panel follows a new bar 20 times a second)
//     and one in pattern mode, and a "Drum Sequencer", all three into the
//     "Soundfont Player" of the container "Voices" (the embedded bank plays
//     keys below 60 from RAM and the others from a ROM sample, so the
//     player's ROM flag rises and falls with the notes), together with the
//     host's MIDI (program and bank changes reach the player's panel);
//   a "Soundfont Oscillator" gated at 8 Hz, its pitch moving across key 60;
//   "LED Indicator", "Peak Meter", "Volt Meter" (AC RMS), "Patch Parameter -
//     Level Out", "Scope", "Freq Analyser", "Freq Response Test", "Monitor",
//     "MIDI Monitor" (the sequencers' MIDI) and "Control Plugs" on the
//     player's output;
//   "GenProg" with its "GenProg Trigger" and the two synths it compares;
//   a "VST Plugin" hosting our callback plug-in (kRefreshPatchPlugin, which
//     the patch carries), which automates its parameter from its audio call
//     while the 8 Hz gate is high.
// Output 0 is the player's left output, 1 the oscillator's. The host's MIDI
// goes to the player only; the pattern-mode sequencer's MIDI goes to the
// host too.
#include <cstdint>
#include <vector>

constexpr int kRefreshPatchOutputs = 2;
constexpr const char* kRefreshPatchPlugin = "test_vst_callback.dll";

std::vector<uint8_t> write_refresh_patch();
