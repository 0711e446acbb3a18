#include "tools/demo_patch/voice_patch.h"

#include <string>

#include "document/pin_types.h"
#include "tools/demo_patch/demo_patch.h"
#include "tools/demo_patch/synth_document.h"

namespace demo_patch {

std::vector<uint8_t> write_voice_patch(ModuleTypeResolver& types, const VoicePatchOptions& options) {
    using Pin = PatchWriter::Pin;
    using Module = PatchWriter::Module;
    PatchWriter w(types);

    Module& patch = w.container();
    patch.title = options.filtered ? "Filtered Voice" : "Plain Voice";
    patch.pin("Polyphony").value = std::to_string(options.polyphony);
    Module& io = w.module("IO Mod");
    Module& notes = w.module("Midi to CV");
    Module& osc_a = w.module("Oscillator");
    Module& osc_b = w.module("Oscillator");
    osc_a.pin("Waveform").value = osc_b.pin("Waveform").value = "1";  // Saw
    Module& amp_env = w.module("ADSR");
    Module& vca = w.module("VCA");
    vca.pin("Response Curve").value = "2";  // Linear

    Pin& midi_in = boundary_pin(patch, io, "MIDI In", DR_OUT, DT_MIDI, "0");
    Pin& left = boundary_pin(patch, io, "Left Out", DR_IN, DT_FSAMPLE);
    Pin& right = boundary_pin(patch, io, "Right Out", DR_IN, DT_FSAMPLE);

    patch.box->wires = {
        &w.connect(midi_in, notes.pin("MIDI In")),
        &w.connect(notes.pin("Pitch"), osc_a.pin("Pitch")),
        &w.connect(notes.pin("Pitch"), osc_b.pin("Pitch")),
        &w.connect(notes.pin("Gate"), amp_env.pin("Gate")),
        &w.connect(amp_env.pin("Signal Out"), vca.pin("Volume")),
        &w.connect(vca.pin("Output"), left),
        &w.connect(vca.pin("Output"), right),
    };
    patch.box->modules = {&vca, &amp_env, &osc_b, &osc_a, &notes, &io};
    if (options.filtered) {
        // Cutoff from 14 kHz down to the sustain's 1760 Hz (7 V).
        Module& filter = w.module("SV Filter");
        Module& cutoff_env = w.module("ADSR");
        patch.box->wires.push_back(&w.connect(notes.pin("Gate"), cutoff_env.pin("Gate")));
        patch.box->wires.push_back(&w.connect(cutoff_env.pin("Signal Out"), filter.pin("Pitch")));
        // Two outputs into one input: the engine sums them.
        patch.box->wires.push_back(&w.connect(osc_a.pin("Audio Out"), filter.pin("Signal")));
        patch.box->wires.push_back(&w.connect(osc_b.pin("Audio Out"), filter.pin("Signal")));
        patch.box->wires.push_back(&w.connect(filter.pin("Low Pass"), vca.pin("Signal")));
        patch.box->modules.insert(patch.box->modules.begin() + 1, {&filter, &cutoff_env});
    } else {
        patch.box->wires.push_back(&w.connect(osc_a.pin("Audio Out"), vca.pin("Signal")));
        patch.box->wires.push_back(&w.connect(osc_b.pin("Audio Out"), vca.pin("Signal")));
    }

    DocumentHeader h;
    h.id = "KvVc";
    h.product = "Kelvortan Voice";
    h.vendor = kVendor;
    h.header_text = h.product;
    h.plugin_flags = 3;  // synth, stereo outputs
    h.program_count = 1;
    h.editor_width = kEditorWidth;
    h.editor_height = kEditorHeight;
    return write_synth_document(w, patch, kFileVersion, h);
}

}  // namespace demo_patch
