#include "tools/demo_patch/synth_document.h"

#include <memory>
#include <stdexcept>

#include "document/pin_types.h"
#include "tests/support/archive_builder.h"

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

}  // namespace

Pin& boundary_pin(Module& box, Module& io, const std::string& name, int32_t inside_direction, int32_t datatype,
                  const std::string& value) {
    Pin& inner = used_io_pin(io, name, inside_direction, datatype);
    Pin& outer = used_io_pin(box, name, inside_direction == DR_IN ? DR_OUT : DR_IN, datatype);
    outer.value = value;
    inner.partner = &outer;
    outer.partner = &inner;
    return inner;
}

std::vector<uint8_t> write_synth_document(PatchWriter& w, Module& patch, int32_t version,
                                          const DocumentHeader& header) {
    Module& root = w.container();
    root.title = "Top";
    Module& root_io = w.module("IO Mod");
    root.box->modules = {&patch, &root_io};
    ArchiveBuilder b;
    write_document_header(b, version, header);
    w.write(b, root);
    return b.bytes();
}

}  // namespace demo_patch
