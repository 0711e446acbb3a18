#include "tests/support/recorder_patch.h"

#include "document/module_registry.h"
#include "tests/support/patch_frame.h"

std::vector<uint8_t> write_recorder_patch(const std::string& take) {
    PatchWriter w(GetModuleRegistry());
    PatchFrame f(w, "Recorders");
    PatchWriter::Pin& left_out = f.output();
    PatchWriter::Pin& right_out = f.output();
    PatchWriter::Pin& left_in = f.input();
    PatchWriter::Pin& right_in = f.input();
    PatchWriter::Pin& midi = f.midi_input();
    PatchWriter::Module& wave = f.add("Wave Recorder");
    wave.pin("File Name").value = take;
    wave.pin("Time Limit").value = "3600";
    PatchWriter::Module& notes = f.add("MIDI Recorder");
    notes.pin("File Name").value = take;
    f.connect(left_in, left_out);
    f.connect(right_in, right_out);
    f.connect(left_in, wave.pin("Left (Mono)"));
    f.connect(right_in, wave.pin("Right"));
    f.connect(midi, notes.pin("MIDI In"));
    DocumentHeader h;
    h.id = "KvRc";
    h.program_count = 1;
    h.plugin_flags = 1;
    return f.write(h);
}
