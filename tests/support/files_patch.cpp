#include "tests/support/files_patch.h"


#include "common/conversions.h"
#include "document/module_registry.h"
#include "document/pin_types.h"
#include "tools/demo_patch/synth_document.h"

std::vector<uint8_t> write_files_patch(const FilesPatchFiles& f) {
    PatchWriter w(GetModuleRegistry());
    PatchWriter::Module& patch = w.container();
    patch.title = "Files In and Out";
    PatchWriter::Module& io = w.module("IO Mod");
    PatchWriter::Module& midi_player = w.module("MIDI Player");
    midi_player.pin("File Name").value = "song.mid";
    PatchWriter::Module& midi_recorder = w.module("MIDI Recorder");
    midi_recorder.pin("File Name").value = f.midi_take;
    PatchWriter::Module& wave_player = w.module("Wave Player");
    wave_player.pin("File Name").value = "sound.wav";
    PatchWriter::Module& wave_recorder = w.module("Wave Recorder");
    wave_recorder.pin("File Name").value = f.wave_take;
    wave_recorder.pin("Time Limit").value = double_to_exact_text(f.record_seconds);
    PatchWriter::Pin& left = boundary_pin(patch, io, "Left Out", DR_IN, DT_FSAMPLE);
    PatchWriter::Pin& right = boundary_pin(patch, io, "Right Out", DR_IN, DT_FSAMPLE);
    patch.box->wires = {&w.connect(midi_player.pin("MIDI Out"), midi_recorder.pin("MIDI In")),
                        &w.connect(wave_player.pin("Left Out"), left),
                        &w.connect(wave_player.pin("Right Out"), right),
                        &w.connect(wave_player.pin("Left Out"), wave_recorder.pin("Left (Mono)")),
                        &w.connect(wave_player.pin("Right Out"), wave_recorder.pin("Right"))};
    patch.box->modules = {&midi_player, &midi_recorder, &wave_player, &wave_recorder, &io};
    DocumentHeader h;
    h.id = "KvFi";
    h.product = "Files In and Out";
    h.plugin_flags = 3;
    h.program_count = 1;
    h.files.push_back({"song.mid", f.song});
    h.files.push_back({"sound.wav", f.sound});
    return demo_patch::write_synth_document(w, patch, 94994, h);
}
