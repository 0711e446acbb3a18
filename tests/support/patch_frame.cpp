#include "tests/support/patch_frame.h"

#include "document/pin_types.h"

DocumentHeader one_program_header(const char* id) {
    DocumentHeader h;
    h.id = id;
    h.program_count = 1;
    h.plugin_flags = 1;
    return h;
}

PatchFrame::PatchFrame(PatchWriter& w, const std::string& title)
    : writer(w), root(w.container()), root_io(w.module("IO Mod")), patch(w.container()), io(w.module("IO Mod")) {
    root.title = "Main";
    patch.title = title;
    root.box->modules = {&patch, &root_io};
    inner_ = &io.pin("Spare");
    outer_ = &patch.pin("Spare");
}

PatchWriter::Module& PatchFrame::add(const std::string& type_name, const std::string& title) {
    PatchWriter::Module& m = writer.module(type_name);
    if (!title.empty()) m.title = title;
    patch.box->modules.push_back(&m);
    return m;
}

PatchWriter::Module& PatchFrame::add(PatchWriter::Module& module) {
    patch.box->modules.push_back(&module);
    return module;
}

void PatchFrame::place_io() {
    if (io_placed_) return;
    patch.box->modules.push_back(&io);
    io_placed_ = true;
}

PatchWriter::Wire& PatchFrame::connect(PatchWriter::Pin& a, PatchWriter::Pin& b) {
    PatchWriter::Wire& wire = writer.connect(a, b);
    patch.box->wires.push_back(&wire);
    return wire;
}

// Pairs the IO module's spare with the container's: the inner pin takes the
// inner wire's direction, the outer one the opposite; each side keeps a
// fresh spare after it.
PatchWriter::Pin& PatchFrame::next_pair(int32_t inner_direction, int32_t datatype) {
    PatchWriter::Pin& inner = *inner_;
    PatchWriter::Pin& outer = *outer_;
    inner_ = &io.add_copy(inner);
    outer_ = &patch.add_copy(outer);
    inner.direction = inner_direction;
    outer.direction = inner_direction == DR_IN ? DR_OUT : DR_IN;
    inner.datatype = outer.datatype = datatype;
    inner.partner = &outer;
    outer.partner = &inner;
    return inner;
}

PatchWriter::Pin& PatchFrame::output() { return next_pair(DR_IN, DT_FSAMPLE); }
PatchWriter::Pin& PatchFrame::input() { return next_pair(DR_OUT, DT_FSAMPLE); }

PatchWriter::Pin& PatchFrame::midi_input() {
    PatchWriter::Pin& inner = next_pair(DR_OUT, DT_MIDI);
    inner.name = inner.partner->name = "MIDI In";
    return inner;
}

PatchWriter::Pin& PatchFrame::midi_output() {
    PatchWriter::Pin& inner = next_pair(DR_IN, DT_MIDI);
    inner.name = inner.partner->name = "MIDI Out";
    return inner;
}

std::vector<uint8_t> PatchFrame::write(const DocumentHeader& header, int32_t version) {
    place_io();
    ArchiveBuilder b;
    write_document_header(b, version, header);
    writer.write(b, root);
    return b.bytes();
}
