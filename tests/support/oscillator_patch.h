#pragma once
// A whole patch document for the plug-in: the header at file version 94994,
// the root container "Main" holding the patch container "Synth", in which
// an "Oscillator" (pitch 5 V: 440 Hz) feeds the container's IO module, so
// the patch has one audio output. Written from the registered module types.
#include <cstdint>
#include <vector>

#include "tests/support/document_writer.h"

constexpr double kOscillatorPatchHz = 440.0;

// The header the patch is written with.
DocumentHeader oscillator_patch_header();

std::vector<uint8_t> write_oscillator_patch();
