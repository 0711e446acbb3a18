#pragma once
// Patches that exercise the engine build of voices, and what their renders
// must show.
//
// The list patch: inside "Synth", a polyphonic container "Voices" on the
// host's MIDI: "Midi to CV" Pitch -> "Voltage To List" (its entries the
// waveforms, 0 to 10 V over them) -> the "Waveform" of the voice's
// "Oscillator" (its pitch the note's) -> "VCA" opened by the gate -> output
// 0. The list's "List Out" also leaves the container for the "Waveform" of
// an "Oscillator" outside it (5 V, 440 Hz) -> output 1. Voice 0 drives the
// outside oscillator: the song holds its first note (a pulse) while other
// notes (ramps and triangles) come and go, which at polyphony 1 take voice 0
// over.
//
// The note-source patches: a build the user must be told cannot run, with
// an "Oscillator" to output 0 that would sound if it ran.
#include <cstdint>
#include <string>
#include <vector>

constexpr double kVoiceListSeconds = 10.0;

std::vector<uint8_t> write_voice_list_patch(int32_t polyphony);
// The song (120 beats a minute, 480 ticks a quarter).
std::vector<uint8_t> write_voice_list_song();
// What the render of the list patch at that polyphony gets wrong (outputs
// 0 and 1 at `rate`); empty when it follows the song.
std::vector<std::string> voice_list_mismatches(const std::vector<std::vector<float>>& outputs, double rate,
                                               int32_t polyphony);

enum class NoteSourceError {
    // Two "Midi to CV" in the patch container, "Notes A" stored before
    // "Notes B": the build meets them the other way round, so "Notes A" is
    // the second note source and reports.
    two_in_one,
    nested,           // one in the patch container, one in a container inside it
    nested_deeper,    // the same with a plain container between them
};
std::vector<uint8_t> write_note_source_error_patch(NoteSourceError form);
// The one message the build shows.
std::string note_source_error_message(NoteSourceError form);
