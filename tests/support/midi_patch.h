#pragma once
// Patch documents and songs for the plug-in that play the MIDI modules.
//
// The drum patch: the host's MIDI through a "MIDI Filter" (channel 10
// only) into a "Drum Trigger"; its kick, snare and hi-hat triggers each
// feed a "Level Adj" (x 0.25) in a voice of their own, to outputs 0 to 2.
// The crash and ride triggers both feed one "Level Adj" (their sum x 0.25,
// output 4), so no module is theirs alone.
// A "Trigger to MIDI" turns a 4 Hz sine into notes 39 on channel 10 (a
// second wire into the trigger), which play the clap, output 3. A
// "KeyBoard" and the host's MIDI feed the filter; a "MIDI In" and the
// host's MIDI feed a "MIDI Out".
//
// The controllers patch: the host's MIDI into "Controllers" (its first
// "Controller", the mod wheel, to output 0, "Bender" to output 1,
// "Aftertouch" to output 2) and into a "MIDI Automator" (automation on)
// whose "MIDI Out" feeds a "MIDI Out".
#include <cstdint>
#include <vector>

constexpr int kDrumPatchOutputs = 5;
constexpr int kControllersPatchOutputs = 3;
constexpr double kMidiPatchSeconds = 4.5;

std::vector<uint8_t> write_drum_patch();
std::vector<uint8_t> write_controllers_patch();

// One drum note of the drum song.
struct DrumHit {
    uint32_t tick;
    uint8_t note;
    uint32_t length;  // ticks to its note off
    uint8_t channel;  // 0 to 15
    int output;       // the output it plays, -1 for none
};
extern const std::vector<DrumHit> kDrumHits;

// One step of the controllers song: at `tick` the mod wheel, the bend and
// the pressure take these data bytes.
struct ControllerStep {
    uint32_t tick;
    uint8_t wheel;
    uint8_t wheel_lsb;  // sent on controller 33 after the wheel when not 0
    uint8_t bend_lsb, bend_msb;
    uint8_t pressure;
};
extern const std::vector<ControllerStep> kControllerSteps;

// The songs as Standard MIDI Files (480 ticks a quarter, 120 beats a minute).
std::vector<uint8_t> write_drum_song();
std::vector<uint8_t> write_controllers_song();
