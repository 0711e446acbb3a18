#pragma once
// A whole patch document for the plug-in: the header at file version 94994,
// the root container "Main" holding the patch container "Synth", in which
// an "Oscillator" (pitch 5 V: 440 Hz) feeds the container's IO module, so
// the patch has one audio output. Written from the registered module types.
//
// The options give variants of it: a filter after the oscillator, more
// outputs fed by the oscillator,
// audio inputs that each come back inverted on an output of their own
// (after the oscillator's), a feedback loop, other header fields and
// program names.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/writers/document_writer.h"

constexpr double kOscillatorPatchHz = 440.0;

struct OscillatorPatchOptions {
    enum class Loop {
        none,
        // "Loop A" and "Loop B" ("Inverter"s) wired into each other, beside
        // the oscillator.
        pair,
        // The oscillator's output through "Loop A" back into its "Phase Mod".
        through_oscillator,
        // "Loop A" (a "Multiply") feeds "Loop B" and "Loop C" ("Inverter"s),
        // which come back into its "Input 1" and "Input 2". Added after
        // them, so that the sort order starts from it and orders both
        // returns before it.
        two_returns,
    };

    OscillatorPatchOptions();

    int32_t version = 94994;  // file version the whole document is written at
    DocumentHeader header;  // id "KvOs", one program, synth, outputs not in pairs
    int32_t oscillator_outputs = 1;
    // A module of this type (a filter: its first input and first output are
    // its signal pins) between the oscillator and every output it feeds.
    std::string filter;
    int32_t inputs = 0;
    Loop loop = Loop::none;
    std::vector<std::string> program_names;  // empty: "Patch 1" to "Patch 128"
};

std::vector<uint8_t> write_oscillator_patch(const OscillatorPatchOptions& options = OscillatorPatchOptions());

// The header the default patch is written with.
DocumentHeader oscillator_patch_header();
