#pragma once
// What the patch documents of the demo and of the benchmark voice share:
// pins across the patch container's boundary, and the document around the
// patch (file version, header, a top container holding the patch and an IO
// module, to which the plug-in adds its host input and output modules).
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/document_writer.h"
#include "tests/support/patch_writer.h"

namespace demo_patch {

// A pin pair across a container's boundary, as wiring the spares makes it:
// `inside_direction` is the IO module's side (its pin is returned), the
// container's pin has the other direction and the value `value`.
PatchWriter::Pin& boundary_pin(PatchWriter::Module& box, PatchWriter::Module& io, const std::string& name,
                               int32_t inside_direction, int32_t datatype, const std::string& value = {});

// The whole document at `version` with `patch` as the plug-in's patch.
std::vector<uint8_t> write_synth_document(PatchWriter& w, PatchWriter::Module& patch, int32_t version,
                                          const DocumentHeader& header);

}  // namespace demo_patch
