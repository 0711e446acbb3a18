#pragma once
// A patch document for the plug-in that plays the analyser, GenProg,
// "Control Plugs", "Scaler" and the retired module types, written from the
// registered module types.
//
// "GenProg Trigger" plays its test note (D2, 10000 samples) into two
// synth containers of 4 voices ("Midi to CV" -> saw "Oscillator", "ADSR"
// -> "VCA"), the reference and the clone, whose outputs feed "GenProg"
// (Program mode: each clone run is scored by its document at the idle pass
// and the clone plays again) and the plug-in's outputs:
//   0 the reference: its note at once                            73.42 Hz
//   1 the clone: its note after the reference run, and again after each
//     evaluation                                                 73.42 Hz
//   2 a "Control Plugs" output pin valued 2 V                     constant
//   3 "Freq Response Test"'s "Osc Freq" (it never runs)           zeros
//   4 the retired "Thrasher"'s "Freq"                            zeros
// A "Freq Analyser" watches the reference; a "Scaler", the retired
// "Switch", "Switch2" and "Button" (each shows the obsolete-module message
// once per engine start) and a "Control Plugs" input averaging the
// reference are there too.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/writers/patch_writer.h"

constexpr int kAnalysisPatchOutputs = 5;
constexpr double kAnalysisNoteHz = 73.41619;
// The clone's first run starts when the reference run (51200 samples after
// its note) has ended.
constexpr int kGenProgRunSamples = 51200;

std::vector<uint8_t> write_analysis_patch();

// One of the two synths: a container of 4 voices, "Midi to CV" -> saw
// "Oscillator", "ADSR" -> linear "VCA"; its MIDI input and audio output are
// the container's pins.
struct AnalysisSynth {
    PatchWriter::Module* box;
    PatchWriter::Pin* midi_in;
    PatchWriter::Pin* audio_out;
};
AnalysisSynth analysis_synth(PatchWriter& w, const char* title);

// Every difference found, one line each; empty when the outputs (at least
// 3 s at 44100 Hz, the host's idle pass at least every 4 blocks of 512)
// match.
std::vector<std::string> analysis_patch_mismatches(const std::vector<std::vector<float>>& outputs, double rate);
