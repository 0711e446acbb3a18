#include "tests/support/recorder_patch.h"

#include "document/module_registry.h"
#include "tests/support/patch_frame.h"
#include "tests/support/smf_writer.h"

std::vector<uint8_t> write_recorder_patch(const std::string& take, const std::string& midi_take) {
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
    notes.pin("File Name").value = midi_take.empty() ? take : midi_take;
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

std::vector<uint8_t> write_dense_song(int seconds) {
    SmfWriter w(96, 250000);  // 384 ticks a second
    for (uint32_t tick = 0; tick < static_cast<uint32_t>(seconds) * 384; ++tick)
        w.note(tick, static_cast<uint8_t>(48 + tick % 24), 100, 1, 0);
    return w.bytes();
}
