#pragma once
// A patch for the plug-in that plays a SoundFont bank embedded in it: a
// polyphonic container ("Polyphony" 32) whose "Soundfont Player" takes the
// plug-in's MIDI on all 16 channels and feeds the two outputs.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/testhost/timed_midi.h"

std::vector<uint8_t> write_soundfont_player_patch(const std::vector<uint8_t>& bank, const std::string& file_name);

// A short General MIDI song: a program on each of the 16 channels (drums
// on channel 10), chords and a bass line, a bend, a sustain pedal and a
// program change while notes sound, over `seconds` at 44.1 kHz.
std::vector<TimedMidi> general_midi_song(double seconds);
