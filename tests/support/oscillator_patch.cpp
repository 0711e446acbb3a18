#include "tests/support/oscillator_patch.h"

#include "document/module_registry.h"
#include "document/pin_types.h"
#include "tests/support/document_writer.h"
#include "tests/support/patch_writer.h"

namespace {
// Pairs an IO module pin with a container pin: the inner pin takes the
// inner wire's direction, the outer one the opposite; each side keeps a
// fresh spare after it.
void pair_io(PatchWriter::Module& inner_module, PatchWriter::Pin& inner, PatchWriter::Module& outer_module,
             PatchWriter::Pin& outer, int32_t inner_direction) {
    inner_module.add_copy(inner);
    outer_module.add_copy(outer);
    inner.direction = inner_direction;
    outer.direction = inner_direction == DR_IN ? DR_OUT : DR_IN;
    inner.datatype = outer.datatype = DT_FSAMPLE;
    inner.partner = &outer;
    outer.partner = &inner;
}
}  // namespace

DocumentHeader oscillator_patch_header() {
    DocumentHeader h;
    h.id = "KvOs";
    h.program_count = 1;
    h.plugin_flags = 1;  // synth, outputs not in pairs
    return h;
}

std::vector<uint8_t> write_oscillator_patch() {
    PatchWriter w(GetModuleRegistry());
    PatchWriter::Module& root = w.container();
    root.title = "Main";
    PatchWriter::Module& root_io = w.module("IO Mod");
    PatchWriter::Module& patch = w.container();
    patch.title = "Synth";
    PatchWriter::Module& io = w.module("IO Mod");
    PatchWriter::Module& osc = w.module("Oscillator");

    PatchWriter::Pin& inner = io.pin("Spare");
    PatchWriter::Pin& outer = patch.pin("Spare");
    pair_io(io, inner, patch, outer, DR_IN);
    PatchWriter::Wire& wire = w.connect(osc.pin("Audio Out"), inner);

    patch.box->modules = {&osc, &io};
    patch.box->wires = {&wire};
    root.box->modules = {&patch, &root_io};

    ArchiveBuilder b;
    write_document_header(b, 94994, oscillator_patch_header());
    w.write(b, root);
    return b.bytes();
}
