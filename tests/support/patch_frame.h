#pragma once
// The frame every plug-in patch fixture shares: the root container "Main"
// holding its IO module and the patch container, which holds an IO module
// of its own; each audio pin pair of the patch's IO module becomes one
// audio pin of the plug-in (outputs and inputs in the order they are made),
// a MIDI input pair the host's MIDI.
//
//   PatchWriter w(GetModuleRegistry());
//   PatchFrame f(w, "Synth");
//   PatchWriter::Module& osc = f.add("Oscillator");
//   f.connect(osc.pin("Audio Out"), f.output());
//   std::vector<uint8_t> bytes = f.write(header);
#include <cstdint>
#include <string>
#include <vector>

#include "tools/writers/document_writer.h"
#include "tools/writers/patch_writer.h"

// The header of a patch fixture with one program, whose plug-in flags are 1.
DocumentHeader one_program_header(const char* id);

class PatchFrame {
public:
    PatchFrame(PatchWriter& w, const std::string& title);

    // A module of the patch container.
    PatchWriter::Module& add(const std::string& type_name, const std::string& title = {});
    // A module the writer made, into the patch container.
    PatchWriter::Module& add(PatchWriter::Module& module);
    // Places the patch's IO module among its children at this point (by
    // default it goes last); the children's order is the build order.
    void place_io();
    // A wire inside the patch container.
    PatchWriter::Wire& connect(PatchWriter::Pin& a, PatchWriter::Pin& b);
    // A new audio output (the IO module pin to wire into) or input (the pin
    // to wire from) of the plug-in.
    PatchWriter::Pin& output();
    PatchWriter::Pin& input();
    // The host's MIDI into the patch (the IO module pin to wire from).
    PatchWriter::Pin& midi_input();
    // The patch's MIDI to the host (the IO module pin to wire into).
    PatchWriter::Pin& midi_output();
    // The whole document, at file version 94994 unless another is given.
    std::vector<uint8_t> write(const DocumentHeader& header, int32_t version = 94994);

    PatchWriter& writer;
    PatchWriter::Module& root;
    PatchWriter::Module& root_io;
    PatchWriter::Module& patch;
    PatchWriter::Module& io;

private:
    PatchWriter::Pin& next_pair(int32_t inner_direction, int32_t datatype);

    bool io_placed_ = false;
    PatchWriter::Pin* inner_;  // the IO module's fresh spare
    PatchWriter::Pin* outer_;  // the container's fresh spare
};
