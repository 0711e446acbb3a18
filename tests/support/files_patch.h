#pragma once
// A patch for the plug-in that plays and records files: a "MIDI Player"
// plays a Standard MIDI File embedded in the patch into a "MIDI Recorder";
// a "Wave Player" plays an embedded WAVE file to the plug-in's outputs and
// into a "Wave Recorder" (time limit `record_seconds`). The recorders
// write to the paths given.
#include <cstdint>
#include <string>
#include <vector>

struct FilesPatchFiles {
    std::vector<uint8_t> song;   // embedded as "song.mid"
    std::vector<uint8_t> sound;  // embedded as "sound.wav"
    std::string midi_take;       // written by the MIDI Recorder
    std::string wave_take;       // written by the Wave Recorder
    double record_seconds = 1.0;
};

std::vector<uint8_t> write_files_patch(const FilesPatchFiles& files);
