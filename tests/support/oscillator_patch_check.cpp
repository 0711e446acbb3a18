#include "tests/support/oscillator_patch_check.h"

#include "common/fourcc.h"
#include "document/container.h"
#include "document/line.h"
#include "document/module_info.h"
#include "document/patch_document.h"
#include "document/plug.h"
#include "tests/support/oscillator_patch.h"

namespace {

std::string type_of(CDocOb* ob) { return ob && ob->GetType() ? ob->GetType()->GetName() : "?"; }

std::string types_of(const std::vector<CUG*>& modules) {
    std::string text;
    for (CUG* m : modules) text += (text.empty() ? "" : ", ") + type_of(m);
    return text;
}

CUG* find_type(const std::vector<CUG*>& modules, const std::string& type) {
    for (CUG* m : modules)
        if (type_of(m) == type) return m;
    return nullptr;
}

template <class T>
void expect(std::vector<std::string>& out, const char* what, const T& got, const T& want) {
    if (!(got == want)) out.push_back(std::string(what) + " differs");
}

}  // namespace

std::vector<std::string> oscillator_document_mismatches(CKelvortanDocBase& doc) {
    std::vector<std::string> out;
    const DocumentHeader h = oscillator_patch_header();
    expect(out, "file version", doc.file_version(), 94994);
    expect(out, "id", doc.id_text(), h.id);
    expect(out, "unique id", doc.GetUniqueId(), text_to_fourcc(h.id));
    expect(out, "vendor", doc.vendor_text(), h.vendor);
    expect(out, "product", doc.product_text(), h.product);
    expect(out, "program count", doc.program_count(), h.program_count);
    expect(out, "plug-in flags", doc.plugin_flags(), h.plugin_flags);
    expect(out, "editor width", doc.editor_width(), h.editor_width);
    expect(out, "editor height", doc.editor_height(), h.editor_height);
    expect(out, "can mono", doc.can_mono(), h.can_mono != 0);

    CContainer* root = doc.root();
    if (!root) {
        out.push_back("no root");
        return out;
    }
    expect(out, "root title", root->GetName(), std::string("Main"));
    // The loaded lists follow the container's order rule, not the writer's.
    const std::vector<CUG*> top = root->ModuleChildren();
    CUG* synth_module = find_type(top, "Container");
    if (top.size() != 2 || !find_type(top, "IO Mod") || !synth_module)
        out.push_back("the root holds " + types_of(top));
    CContainer* synth = doc.FirstSubContainer();
    if (!synth || synth != synth_module) {
        out.push_back("the first sub-container is not the patch container");
        return out;
    }
    expect(out, "patch title", synth->GetName(), std::string("Synth"));
    const std::vector<CUG*> inner = synth->ModuleChildren();
    CUG* osc = find_type(inner, "Oscillator");
    CUG* io = find_type(inner, "IO Mod");
    if (inner.size() != 2 || !osc || !io) {
        out.push_back("the patch container holds " + types_of(inner));
        return out;
    }
    int wires = 0;
    for (CDocOb* child : synth->children()) {
        auto* wire = dynamic_cast<CLine2*>(child);
        if (!wire) continue;
        ++wires;
        if (!wire->from() || !wire->to() || wire->from()->owner() != osc || wire->to()->owner() != io ||
            wire->from()->GetName() != "Audio Out")
            out.push_back("the wire joins other pins");
    }
    expect(out, "wire count", wires, 1);
    return out;
}
