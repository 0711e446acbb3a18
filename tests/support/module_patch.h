#pragma once
// Patch documents for the plug-in that play the logic, delay, envelope and
// phase-distortion modules, written from the registered module types.
//
// The module patch: an "Oscillator" (saw, 440 Hz) clocks every logic type;
// each output carries a square or pulse train of known pitch:
//   0 "AND Gate" -> "Step Counter" -> "Delay" with a "Feedback Delay" echo
//     loop ("Level Adj" 0.25 back into the delay's input)   220 Hz
//   1 the step counter's second output                        220 Hz
//   2 "Phase Dist Osc" x "Multistage Env" (default envelope,
//     gate high) through a linear "VCA"                       440 Hz
//   3 "NOT Gate" -> "Binary Counter" B1 -> "Delay2"           110 Hz
//   4 "XOR Gate" (B0, B1) -> "Monostable" (2.5 ms)            110 Hz
//   5 "OR Gate" (B0, B1) -> "Step Counter2"                     55 Hz
//   6 "NOR Gate" (B0, B1) clocks "Shift Register", whose input
//     is the second output of "Step Counter2"                   55 Hz
//   7 "NAND Gate" (B0, B1) -> "Decade Counter" B0               11 Hz
//
// The feedback-delay patch: the host input through a "Feedback Delay" to
// output 0 (its "Delay Time Out" on output 1), or through an echo loop:
// "Echo" ("Level Adj" x 0.5) takes the input and, through a "Feedback
// Delay", its own output; the same loop without the feedback delay is a
// feedback path the engine refuses.
#include <cstdint>
#include <vector>

struct ModulePatchChannel {
    const char* what;
    double hz;
};
constexpr int kModulePatchOutputs = 8;
extern const ModulePatchChannel kModulePatchChannels[kModulePatchOutputs];

std::vector<uint8_t> write_module_patch();

enum class FeedbackRoute { through, echo_loop, loop_without_delay };
std::vector<uint8_t> write_feedback_delay_patch(FeedbackRoute route);

// The sequencer patch: a "Step Sequencer" (its new patterns: pattern 1 is
// 16 steps of note 48) whose "MIDI Out" goes to the host. With
// `external_clock` its "Sync" is "MIDI In", fed by the host's MIDI, so the
// host's clock and start messages drive it; else it runs at `bpm`.
// With `audio_output` an oscillator feeds one audio output, for hosts that
// need one.
std::vector<uint8_t> write_step_sequencer_patch(bool external_clock, float bpm = 120.0f, bool audio_output = false);
