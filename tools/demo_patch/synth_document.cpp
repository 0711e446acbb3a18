#include "tools/demo_patch/synth_document.h"

#include "tools/writers/archive_builder.h"

namespace demo_patch {

using Module = PatchWriter::Module;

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
