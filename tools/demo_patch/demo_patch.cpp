#include "tools/demo_patch/demo_patch.h"

#include <string>

#include "document/pin_types.h"
#include "tests/support/skin_writer.h"
#include "tools/demo_patch/synth_document.h"

namespace demo_patch {

std::vector<uint8_t> write_document(ModuleTypeResolver& types) {
    using Pin = PatchWriter::Pin;
    using Module = PatchWriter::Module;
    PatchWriter w(types);

    // The patch: one voice's modules, cloned per voice by the container.
    Module& patch = w.container();
    patch.title = "Demo Synth";
    patch.pin("Polyphony").value = std::to_string(kPolyphony);
    Module& io = w.module("IO Mod");
    Module& notes = w.module("Midi to CV");
    Module& osc = w.module("Oscillator");
    osc.pin("Waveform").value = "1";  // Saw
    // The gate restarts the oscillator at phase 0 on the note's sample, so a
    // note sounds the same however the host splits its blocks.
    osc.pin("Sync X-Fade (Anti Alias)").value = "0";
    // A low-pass whose cutoff follows the note, its resonance lifting the
    // fundamental: the saw's harmonics are rolled off by 12 dB an octave.
    // It follows the VCA, so a silent voice's filter settles to rest before
    // the voice is put to sleep, and the next note finds it there.
    Module& filter = w.module("SV Filter");
    filter.pin("Resonance").value = "7";
    Module& env = w.module("ADSR");
    Module& vca = w.module("VCA");
    vca.pin("Response Curve").value = "2";  // Linear: 7 V of sustain is 0.7
    Module& pan = w.module("Pan");

    Pin& midi_in = boundary_pin(patch, io, "MIDI In", DR_OUT, DT_MIDI, "0");
    Pin& left = boundary_pin(patch, io, "Left Out", DR_IN, DT_FSAMPLE);
    Pin& right = boundary_pin(patch, io, "Right Out", DR_IN, DT_FSAMPLE);

    patch.box->wires = {
        &w.connect(midi_in, notes.pin("MIDI In")),
        &w.connect(notes.pin("Pitch"), osc.pin("Pitch")),
        &w.connect(notes.pin("Pitch"), filter.pin("Pitch")),
        &w.connect(notes.pin("Gate"), env.pin("Gate")),
        &w.connect(notes.pin("Gate"), osc.pin("Sync")),
        &w.connect(osc.pin("Audio Out"), vca.pin("Signal")),
        &w.connect(env.pin("Signal Out"), vca.pin("Volume")),
        &w.connect(vca.pin("Output"), filter.pin("Signal")),
        &w.connect(filter.pin("Low Pass"), pan.pin("Input")),
        &w.connect(pan.pin("Left Out"), left),
        &w.connect(pan.pin("Right Out"), right),
    };
    patch.box->modules = {&pan, &filter, &vca, &env, &osc, &notes, &io};

    DocumentHeader h;
    h.id = kIdText;
    h.product = kProduct;
    h.vendor = kVendor;
    h.header_text = kProduct;
    h.plugin_flags = 3;  // synth, stereo outputs
    h.program_count = kPrograms;
    h.editor_width = kEditorWidth;
    h.editor_height = kEditorHeight;
    h.can_mono = 0;
    h.has_skin = 1;
    h.skins = {plain_panel_skin()};
    return write_synth_document(w, patch, kFileVersion, h);
}

}  // namespace demo_patch
