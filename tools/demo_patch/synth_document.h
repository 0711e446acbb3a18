#pragma once
// What the patch documents of the demo and of the benchmark voice share:
// the document around the patch (file version, header, a top container
// holding the patch and an IO module, to which the plug-in adds its host
// input and output modules).
#include <cstdint>
#include <string>
#include <vector>

#include "tools/writers/document_writer.h"
#include "tools/writers/patch_writer.h"

namespace demo_patch {

// The whole document at `version` with `patch` as the plug-in's patch.
std::vector<uint8_t> write_synth_document(PatchWriter& w, PatchWriter::Module& patch, int32_t version,
                                          const DocumentHeader& header);

}  // namespace demo_patch
