#pragma once
// Patch documents that play module libraries. The library modules are
// written from the pins the built test library declares (tests/support/
// test_libraries.h); nothing is registered for it.
//
// The gain patch ("KvLg"): the host input into the gain library ("Gain"
// 0.3) on output 0, into a "Level Adj" x 0.3 (the built-in reference) on
// output 1; the library's fourth pin on output 2. With a hosted plug-in the
// input passes through it (a "VST Plugin" of our gain plug-in, its gain
// 0.5) before both.
// The gate patch ("KvLm"): the host's MIDI into "Test MIDI Gate" (its
// "Gate Level" text as given) on output 0.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/writers/document_writer.h"

inline constexpr float kGainPatchGain = 0.3f;

struct LibraryPatchOptions {
    // The built library whose module is written (its file name); empty:
    // the patch's own ("test_gain.kvp", "test_midi_gate.kvp").
    std::string library;
    // Stored in place of the library's module id (a library that is
    // missing); empty: the library's own.
    std::string module_id;
    std::vector<EmbeddedFileFields> embedded;
    std::string gate_level = "2.5";
    // The test VST plug-in (its file name) the gain patch's input passes
    // through; empty: none.
    std::string hosted_plugin;
};

std::vector<uint8_t> write_gain_patch(const LibraryPatchOptions& options = {});
std::vector<uint8_t> write_gate_patch(const LibraryPatchOptions& options = {});

// The gain patch's outputs: output 0 equals output 1 plus `offset`, sample
// for sample, and output 1 is not silent (or, with `library_missing`,
// output 0 is silent). One line per difference; empty when they match.
std::vector<std::string> gain_patch_mismatches(const std::vector<std::vector<float>>& outputs, bool library_missing,
                                               float offset = 0.0f);
