// Writes a seed corpus for one fuzz target into a folder.
#include <cstdio>
#include <string>
#include <vector>

#include "document/module_registry.h"
#include "document/pin_types.h"
#include "tests/support/archive_builder.h"
#include "tests/support/patch_writer.h"

namespace {
void save(const std::string& dir, int n, uint8_t mode, const ArchiveBuilder& b) {
    const std::string path = dir + "/seed_" + std::to_string(n);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fputc(mode, f);
    std::fwrite(b.bytes().data(), 1, b.size(), f);
    std::fclose(f);
}

std::vector<ArchiveBuilder> archive_seeds() {
    std::vector<ArchiveBuilder> out;
    {
        ArchiveBuilder b;
        b.object("CObList");
        b.count(3);
        const int f = b.object("imbedded_file");
        b.text("sub\\x.dll").i32(4).raw(std::vector<uint8_t>{1, 2, 3, 4});
        b.ref(f);
        b.object("CStringArray");
        b.strings({"a", "bb", std::string(300, 'c')});
        out.push_back(b);
    }
    {
        ArchiveBuilder b;
        b.set_big_tags(true);
        b.object("CByteArray");
        b.count(2).byte(1).byte(2);
        b.object("CByteArray");
        b.count(0);
        out.push_back(b);
    }
    // Modules with pins of every class and wires between them, at an old
    // and the current file version.
    for (const int32_t v : {37, 94994}) {
        PatchWriter w(GetModuleRegistry());
        auto& a = w.module_without_pins("Group", 43);
        auto& b2 = w.module_without_pins("", 10);
        auto& out_pin = a.add_pin(0, "1");
        out_pin.direction = DR_OUT;
        auto& in_pin = b2.add_pin(0, "2");
        auto& io = a.add_pin(1, "");
        io.cls = PatchWriter::PinClass::io;
        io.direction = DR_CONTAINER_IO;
        io.partner = &b2.add_pin(1, "");
        io.partner->cls = PatchWriter::PinClass::io;
        io.partner->partner = &io;
        a.add_controled_pin(2, "K", DR_OUT, DT_FSAMPLE);
        b2.add_feature_pin(PatchWriter::PinClass::feature3, 0, "F", DR_IN, DT_FLOAT, "", true);
        auto& wire = w.connect(out_pin, in_pin);
        ArchiveBuilder b;
        b.set_file_version(v);
        w.write(b, a);
        w.write(b, b2);
        w.write(b, wire);
        out.push_back(b);
    }
    // The panel objects: a tabbed box tagging a module, a panel group and a
    // sub panel met inside its list.
    {
        PatchWriter w(GetModuleRegistry());
        auto& m = w.module_without_pins("Group", 43);
        auto& group = w.panel_box();
        auto& portal = w.portal();
        portal.target = "Synth";
        auto& tabs = w.tab_box();
        tabs.tag(m, 1).tag(group, 0).tag(portal, 2);
        ArchiveBuilder b;
        w.write(b, tabs);
        w.write(b, m);
        out.push_back(b);
    }
    return out;
}

std::vector<ArchiveBuilder> text_seeds() {
    using F = ArchiveBuilder::TextForm;
    ArchiveBuilder b;
    b.text("abc", F::byte).count(1).text("word", F::word).count(70000).text("dw", F::dword).count(2);
    b.text_utf16(u"wide").count(0).text("q", F::qword).count(5);
    return {b};
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const std::string target = argv[1], dir = argv[2];
    int n = 0;
    if (target == "fuzz_archive") {
        for (const auto& b : archive_seeds()) save(dir, n++, 0, b);
        for (const auto& b : text_seeds()) save(dir, n++, 1, b);
    }
    return 0;
}
