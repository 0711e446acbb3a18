#include "tests/support/oscillator_patch.h"

#include <string>

#include "document/module_registry.h"
#include "document/pin_types.h"
#include "tests/support/patch_frame.h"
#include "tools/writers/patch_writer.h"
#include "tools/writers/skin_writer.h"

OscillatorPatchOptions::OscillatorPatchOptions() {
    header.id = "KvOs";
    header.program_count = 1;
    header.plugin_flags = 1;
    // The panel's background comes with the patch.
    header.has_skin = 1;
    header.skins = {plain_panel_skin()};
}

DocumentHeader oscillator_patch_header() { return OscillatorPatchOptions().header; }

std::vector<uint8_t> write_oscillator_patch(const OscillatorPatchOptions& options) {
    PatchWriter w(GetModuleRegistry());
    PatchFrame f(w, "Synth");
    if (!options.program_names.empty()) f.patch.box->program_names = options.program_names;
    PatchWriter::Module& osc = f.add("Oscillator");
    f.place_io();
    PatchWriter::Pin* sound = &osc.pin("Audio Out");
    if (!options.filter.empty()) {
        PatchWriter::Module& filter = f.add(options.filter, "Filter");
        PatchWriter::Pin* in = nullptr;
        PatchWriter::Pin* out = nullptr;
        for (auto& p : filter.pins) {
            if (!in && p->direction == DR_IN && p->datatype == DT_FSAMPLE) in = p.get();
            if (!out && p->direction == DR_OUT && p->datatype == DT_FSAMPLE) out = p.get();
        }
        f.connect(*sound, *in);
        sound = out;
    }
    for (int32_t i = 0; i < options.oscillator_outputs; ++i) f.connect(*sound, f.output());
    for (int32_t i = 0; i < options.inputs; ++i) {
        PatchWriter::Pin& from_host = f.input();
        PatchWriter::Pin& to_host = f.output();
        PatchWriter::Module& inv = f.add("Inverter", "Input " + std::to_string(i + 1));
        f.connect(from_host, inv.pin("Signal in"));
        f.connect(inv.pin("Signal Out"), to_host);
    }
    if (options.loop == OscillatorPatchOptions::Loop::two_returns) {
        PatchWriter::Module& b = f.add("Inverter", "Loop B");
        PatchWriter::Module& c = f.add("Inverter", "Loop C");
        PatchWriter::Module& a = f.add("Multiply", "Loop A");
        f.connect(a.pin("Output"), b.pin("Signal in"));
        f.connect(a.pin("Output"), c.pin("Signal in"));
        f.connect(b.pin("Signal Out"), a.pin("Input 1"));
        f.connect(c.pin("Signal Out"), a.pin("Input 2"));
    } else if (options.loop != OscillatorPatchOptions::Loop::none) {
        PatchWriter::Module& a = f.add("Inverter", "Loop A");
        if (options.loop == OscillatorPatchOptions::Loop::pair) {
            PatchWriter::Module& b = f.add("Inverter", "Loop B");
            f.connect(a.pin("Signal Out"), b.pin("Signal in"));
            f.connect(b.pin("Signal Out"), a.pin("Signal in"));
        } else {
            f.connect(osc.pin("Audio Out"), a.pin("Signal in"));
            f.connect(a.pin("Signal Out"), osc.pin("Phase Mod"));
        }
    }
    return f.write(options.header, options.version);
}
