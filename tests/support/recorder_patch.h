#pragma once
// The recorder patch for the plug-in: its two audio inputs pass to its two
// outputs and into a "Wave Recorder" (16-bit stereo, a time limit of an
// hour, so that a take ends when the engine stops); the host's MIDI goes
// into a "MIDI Recorder". Both record into `take` (a name without
// extension, found in the plug-in's folder when relative): take.wav and
// take.mid.
#include <cstdint>
#include <string>
#include <vector>

std::vector<uint8_t> write_recorder_patch(const std::string& take);
