#pragma once
// The recorder patch for the plug-in: its two audio inputs pass to its two
// outputs and into a "Wave Recorder" (16-bit stereo, a time limit of an
// hour, so that a take ends when the engine stops); the host's MIDI goes
// into a "MIDI Recorder". Both record into `take` (a name without
// extension, found in the plug-in's folder when relative): take.wav and
// take.mid; the MIDI one into `midi_take` when given.
#include <cstdint>
#include <string>
#include <vector>

std::vector<uint8_t> write_recorder_patch(const std::string& take, const std::string& midi_take = {});

// A song of `seconds` whose recording grows by about 3 KB a second: a note
// every 2.6 ms (ticks of 1/384 s), each ending as the next starts.
std::vector<uint8_t> write_dense_song(int seconds);
