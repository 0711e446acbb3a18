#include "tools/demo_patch/demo_patch.h"

#include <memory>
#include <stdexcept>
#include <string>

#include "document/pin_types.h"
#include "tests/support/archive_builder.h"
#include "tests/support/document_writer.h"
#include "tests/support/patch_writer.h"

namespace demo_patch {

namespace {

using Pin = PatchWriter::Pin;
using Module = PatchWriter::Module;

// The last IO pin of a module: its spare.
Pin& spare_of(Module& m) {
    for (size_t i = m.pins.size(); i-- > 0;)
        if (m.pins[i]->cls == PatchWriter::PinClass::io) return *m.pins[i];
    throw std::out_of_range("module without an IO pin");
}

// A used copy of the spare, placed before it, named and typed.
Pin& used_io_pin(Module& m, const std::string& name, int32_t direction, int32_t datatype) {
    Pin& spare = spare_of(m);
    size_t at = 0;
    while (m.pins[at].get() != &spare) ++at;
    auto p = std::make_unique<Pin>(spare);
    p->wires.clear();
    p->partner = nullptr;
    p->name = name;
    p->direction = direction;
    p->datatype = datatype;
    m.pins.insert(m.pins.begin() + static_cast<std::ptrdiff_t>(at), std::move(p));
    return *m.pins[at];
}

// A pin pair across the container boundary, as wiring the spares makes
// it: `inside_direction` is the IO module's side, the container's pin has
// the other direction.
Pin& boundary_pin(Module& box, Module& io, const std::string& name, int32_t inside_direction, int32_t datatype,
                  const std::string& value = {}) {
    Pin& inner = used_io_pin(io, name, inside_direction, datatype);
    Pin& outer = used_io_pin(box, name, inside_direction == DR_IN ? DR_OUT : DR_IN, datatype);
    outer.value = value;
    inner.partner = &outer;
    outer.partner = &inner;
    return inner;
}

}  // namespace

std::vector<uint8_t> write_document(ModuleTypeResolver& types) {
    PatchWriter w(types);

    // The patch: one voice's modules, cloned per voice by the container.
    Module& patch = w.container();
    patch.title = "Demo Synth";
    patch.pin("Polyphony").value = std::to_string(kPolyphony);
    Module& io = w.module("IO Mod");
    Module& notes = w.module("Midi to CV");
    Module& osc = w.module("Oscillator");
    osc.pin("Waveform").value = "0";  // Sine
    // The gate restarts the oscillator at phase 0 on the note's sample, so a
    // note sounds the same however the host splits its blocks.
    osc.pin("Sync X-Fade (Anti Alias)").value = "0";
    Module& env = w.module("ADSR");
    Module& vca = w.module("VCA");
    vca.pin("Response Curve").value = "2";  // Linear: 7 V of sustain is 0.7
    Module& pan = w.module("Pan");

    Pin& midi_in = boundary_pin(patch, io, "MIDI In", DR_OUT, DT_MIDI, "0");
    Pin& left = boundary_pin(patch, io, "Left Out", DR_IN, DT_FSAMPLE);
    Pin& right = boundary_pin(patch, io, "Right Out", DR_IN, DT_FSAMPLE);

    std::vector<PatchWriter::Wire*> wires = {
        &w.connect(midi_in, notes.pin("MIDI In")),
        &w.connect(notes.pin("Pitch"), osc.pin("Pitch")),
        &w.connect(notes.pin("Gate"), env.pin("Gate")),
        &w.connect(notes.pin("Gate"), osc.pin("Sync")),
        &w.connect(osc.pin("Audio Out"), vca.pin("Signal")),
        &w.connect(env.pin("Signal Out"), vca.pin("Volume")),
        &w.connect(vca.pin("Output"), pan.pin("Input")),
        &w.connect(pan.pin("Left Out"), left),
        &w.connect(pan.pin("Right Out"), right),
    };
    patch.box->modules = {&pan, &vca, &env, &osc, &notes, &io};
    patch.box->wires = wires;

    // The document's top container: the plug-in's patch is its first
    // container; the plug-in adds its host input and output modules here.
    Module& root = w.container();
    root.title = "Top";
    Module& root_io = w.module("IO Mod");
    root.box->modules = {&patch, &root_io};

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

    ArchiveBuilder b;
    write_document_header(b, kFileVersion, h);
    w.write(b, root);
    return b.bytes();
}

}  // namespace demo_patch
