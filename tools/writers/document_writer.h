#pragma once
// Test-side writer of whole patch documents: the file version, then the
// header fields each under its version gate, then the caller writes the
// root container (or a null reference).
//
//   DocumentHeader h;
//   h.id = "KvT1";
//   ArchiveBuilder b;
//   write_document_header(b, 94994, h);
//   b.null_ref();  // or a container
#include <cstdint>
#include <string>
#include <vector>

#include "tools/writers/archive_builder.h"
#include "tools/writers/skin_writer.h"

struct EmbeddedFileFields {
    std::string name;
    std::vector<uint8_t> bytes;
};

struct DocumentHeader {
    std::vector<EmbeddedFileFields> files;
    std::string header_text = "header";
    int32_t flag_a = 1;
    int32_t copy_hosted = 1;
    std::string id = "KvT1";
    std::string text_a = "text a";
    int32_t flag_b = 1;
    std::string text_b = "text b";
    int32_t can_mono = 0;
    int32_t editor_width = 420;
    int32_t editor_height = 300;
    int32_t plugin_flags = 3;
    int32_t program_count = 8;
    std::string vendor = "Vendor";
    std::string text_d = "text d";
    std::string old_text = "old";  // the discarded text of versions below 94400
    std::string product = "Product";
    int32_t has_skin = 0;
    int32_t skin_count = 0;  // written after a has-skin field that is not 0, without `skins`
    std::vector<SkinFields> skins;  // the skin block after a has-skin field that is not 0
};

// Writes the version and the header; sets the builder's file version.
void write_document_header(ArchiveBuilder& b, int32_t version, const DocumentHeader& h);
