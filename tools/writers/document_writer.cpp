/*
 * Writes a document's leading fields in stored order, each one only for the versions its test
 * admits. The version goes to the builder first, because object writers called later read it there
 * to choose their own fields. Embedded files are archive objects and so use up indexes before the
 * root container is written. The skin part comes last and depends on has_skin.
 */
#include "tools/writers/document_writer.h"

void write_document_header(ArchiveBuilder& b, int32_t v, const DocumentHeader& h) {
    b.set_file_version(v);
    b.i32(v);
    if (v > 82) {
        b.count(static_cast<uint32_t>(h.files.size()));
        for (const auto& f : h.files) {
            b.object("imbedded_file");
            b.text(f.name).i32(static_cast<int32_t>(f.bytes.size())).raw(f.bytes);
        }
    }
    if (v > 15 && v < 49) b.text("discarded");
    if (v > 20 && v < 48) b.raw(std::vector<uint8_t>(180, 0xAB));
    b.text(h.header_text);
    if (v > 8) b.i32(h.flag_a);
    if (v > 19 && v < 94960) b.i32(77);
    if (v > 44) b.i32(h.copy_hosted);
    if (v <= 55) return;
    b.text(h.id);
    if (v > 61) b.text(h.text_a);
    if (v > 57) b.i32(h.flag_b).text(h.text_b);
    if (v > 63) b.i32(h.can_mono);
    if (v > 56) b.i32(h.editor_width).i32(h.editor_height);
    if (v > 68) b.i32(h.plugin_flags).i32(h.program_count);
    if (v > 70) b.text(h.vendor);
    if (v > 85) b.text(h.text_d);
    if (v > 68 && v < 94400) b.text(h.old_text);
    if (v > 68) b.text(h.product);
    b.i32(h.has_skin);
    if (h.has_skin == 0) return;
    if (h.skins.empty())
        b.i32(h.skin_count);
    else
        write_skin_block(b, h.skins);
}
