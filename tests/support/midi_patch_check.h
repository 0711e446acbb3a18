#pragma once
// What the drum and controllers patches (tests/support/midi_patch.h) must
// give for their songs, as the host played them (`song`: the songs' own
// messages at their frames). Shared by the native check and the test-host
// run. Every difference found, one line each; empty when all match.
//
// Drums: each drum's output is 0.25 from 3 samples after its note on to 3
// samples after its note off, for at least 20 ms from the note on; a new
// note on while it is high drops it for 3 samples; the crash and the ride
// share an output, where their pulses add. Notes of channel 1 and
// of unwired drums sound nowhere. The clap (from the 4 Hz gate) pulses
// every quarter second for half of it.
//
// Controllers: one ramp (1/60 s) after each step every output holds the
// step's value until the next: the wheel (its 14 bits, the last LSB kept),
// the bend, the pressure.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/testhost/timed_midi.h"

// One drum's trigger for its hits ({note on, note off} frames, in order of
// their note ons): `level` from 3 samples after each note on to the later
// of 3 samples after its note off and 20 ms after its note on; a note on
// while it is high drops it first. The frames where it changes, with the
// new value.
std::vector<std::pair<int64_t, float>> drum_trigger_edges(const std::vector<std::pair<int64_t, int64_t>>& hits,
                                                          double rate, float level);

std::vector<std::string> drum_patch_mismatches(const std::vector<std::vector<float>>& outputs, double rate,
                                               const std::vector<TimedMidi>& song);
std::vector<std::string> controllers_patch_mismatches(const std::vector<std::vector<float>>& outputs, double rate,
                                                      const std::vector<TimedMidi>& song);
