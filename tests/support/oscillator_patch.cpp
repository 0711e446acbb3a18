#include "tests/support/oscillator_patch.h"

#include <tuple>

#include "document/module_registry.h"
#include "document/pin_types.h"
#include "tests/support/patch_writer.h"

namespace {
// Pairs an IO module pin with a container pin: the inner pin takes the
// inner wire's direction, the outer one the opposite; each side keeps a
// fresh spare after it. Returns the two fresh spares.
std::pair<PatchWriter::Pin*, PatchWriter::Pin*> pair_io(PatchWriter::Module& inner_module, PatchWriter::Pin& inner,
                                                         PatchWriter::Module& outer_module, PatchWriter::Pin& outer,
                                                         int32_t inner_direction) {
    PatchWriter::Pin& inner_spare = inner_module.add_copy(inner);
    PatchWriter::Pin& outer_spare = outer_module.add_copy(outer);
    inner.direction = inner_direction;
    outer.direction = inner_direction == DR_IN ? DR_OUT : DR_IN;
    inner.datatype = outer.datatype = DT_FSAMPLE;
    inner.partner = &outer;
    outer.partner = &inner;
    return {&inner_spare, &outer_spare};
}
}  // namespace

OscillatorPatchOptions::OscillatorPatchOptions() {
    header.id = "KvOs";
    header.program_count = 1;
    header.plugin_flags = 1;
}

DocumentHeader oscillator_patch_header() { return OscillatorPatchOptions().header; }

std::vector<uint8_t> write_oscillator_patch(const OscillatorPatchOptions& options) {
    PatchWriter w(GetModuleRegistry());
    PatchWriter::Module& root = w.container();
    root.title = "Main";
    PatchWriter::Module& root_io = w.module("IO Mod");
    PatchWriter::Module& patch = w.container();
    patch.title = "Synth";
    if (!options.program_names.empty()) patch.box->program_names = options.program_names;
    PatchWriter::Module& io = w.module("IO Mod");
    PatchWriter::Module& osc = w.module("Oscillator");
    patch.box->modules = {&osc, &io};

    PatchWriter::Pin* inner = &io.pin("Spare");
    PatchWriter::Pin* outer = &patch.pin("Spare");
    // One more IO pair: the container pin becomes an output when the inner
    // wire goes into the IO module.
    auto next_pair = [&](int32_t inner_direction) -> PatchWriter::Pin& {
        PatchWriter::Pin& used = *inner;
        std::tie(inner, outer) = pair_io(io, *inner, patch, *outer, inner_direction);
        return used;
    };
    for (int32_t i = 0; i < options.oscillator_outputs; ++i) {
        PatchWriter::Pin& in = next_pair(DR_IN);
        patch.box->wires.push_back(&w.connect(osc.pin("Audio Out"), in));
    }
    for (int32_t i = 0; i < options.inputs; ++i) {
        PatchWriter::Pin& from_host = next_pair(DR_OUT);
        PatchWriter::Pin& to_host = next_pair(DR_IN);
        PatchWriter::Module& inv = w.module("Inverter");
        inv.title = "Input " + std::to_string(i + 1);
        patch.box->modules.push_back(&inv);
        patch.box->wires.push_back(&w.connect(from_host, inv.pin("Signal in")));
        patch.box->wires.push_back(&w.connect(inv.pin("Signal Out"), to_host));
    }
    if (options.loop != OscillatorPatchOptions::Loop::none) {
        PatchWriter::Module& a = w.module("Inverter");
        a.title = "Loop A";
        patch.box->modules.push_back(&a);
        if (options.loop == OscillatorPatchOptions::Loop::pair) {
            PatchWriter::Module& b = w.module("Inverter");
            b.title = "Loop B";
            patch.box->modules.push_back(&b);
            patch.box->wires.push_back(&w.connect(a.pin("Signal Out"), b.pin("Signal in")));
            patch.box->wires.push_back(&w.connect(b.pin("Signal Out"), a.pin("Signal in")));
        } else {
            patch.box->wires.push_back(&w.connect(osc.pin("Audio Out"), a.pin("Signal in")));
            patch.box->wires.push_back(&w.connect(a.pin("Signal Out"), osc.pin("Phase Mod")));
        }
    }
    root.box->modules = {&patch, &root_io};

    ArchiveBuilder b;
    write_document_header(b, options.version, options.header);
    w.write(b, root);
    return b.bytes();
}
