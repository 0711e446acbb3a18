#include "tests/support/library_patch.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "common/paths.h"
#include "document/module_registry.h"
#include "hosting/module_info_plugin.h"
#include "tests/support/patch_frame.h"
#include "tests/support/test_libraries.h"
#include "tests/support/vst_patch.h"

namespace {

DocumentHeader header(const char* id, const LibraryPatchOptions& o) {
    DocumentHeader h;
    h.id = id;
    h.program_count = 1;
    h.plugin_flags = 1;
    h.files = o.embedded;
    return h;
}

// The registered types, and one library's type described from its build.
class LibraryTypes : public ModuleTypeResolver {
public:
    explicit LibraryTypes(const std::string& file)
        : library_(test_library_path(file), path_strip_extension(file), "", 0x100, "", -1) {}
    Module_Info* FindModule(const std::string& name) override {
        if (library_.described() && name == library_.GetName()) return &library_;
        return GetModuleRegistry().FindModule(name);
    }
    std::string NameForLegacyId(int32_t id) override { return GetModuleRegistry().NameForLegacyId(id); }
    std::string library_id() { return library_.GetName(); }

private:
    Module_Info_Plugin library_;
};

PatchWriter::Module& library_module(PatchWriter& w, PatchFrame& f, LibraryTypes& types,
                                    const LibraryPatchOptions& o) {
    PatchWriter::Module& m = f.add(w.library_module(types.library_id()));
    if (!o.module_id.empty()) m.type_name = *m.module_id = o.module_id;
    return m;
}

double rms(const std::vector<float>& x) {
    double sum = 0.0;
    for (float v : x) sum += static_cast<double>(v) * v;
    return x.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(x.size()));
}

}  // namespace

std::vector<uint8_t> write_gain_patch(const LibraryPatchOptions& o) {
    LibraryTypes types(o.library.empty() ? kGainLibrary : o.library);
    PatchWriter w(types);
    PatchFrame f(w, "Library Gain");
    PatchWriter::Pin& in = f.input();
    PatchWriter::Pin& out0 = f.output();
    PatchWriter::Pin& out1 = f.output();
    PatchWriter::Pin& out2 = f.output();
    PatchWriter::Module& gain = library_module(w, f, types, o);
    gain.pin("Gain").value = "0.3";
    PatchWriter::Module& level = f.add("Level Adj", "Reference Gain");
    level.pin("Input 2").value = "3";
    PatchWriter::Pin* source = &in;
    if (!o.hosted_plugin.empty()) {
        PatchWriter::Module& hosted = vst_module(w, f, gain_plugin_state(o.hosted_plugin, 0.5f), "Hosted Gain");
        f.connect(in, hosted.pin("Signal in"));
        source = &hosted.pin("Signal Out");
    }
    f.connect(*source, gain.pin("Signal In"));
    f.connect(gain.pin("Signal Out"), out0);
    f.connect(*source, level.pin("Input 1"));
    f.connect(level.pin("Output"), out1);
    f.connect(gain.pin_at(3), out2);
    return f.write(header("KvLg", o));
}

std::vector<uint8_t> write_gate_patch(const LibraryPatchOptions& o) {
    LibraryTypes types(o.library.empty() ? kGateLibrary : o.library);
    PatchWriter w(types);
    PatchFrame f(w, "Library Gate");
    PatchWriter::Pin& midi = f.midi_input();
    PatchWriter::Pin& out = f.output();
    PatchWriter::Module& gate = library_module(w, f, types, o);
    gate.pin("Gate Level").value = o.gate_level;
    f.connect(midi, gate.pin("MIDI In"));
    f.connect(gate.pin("Gate Out"), out);
    return f.write(header("KvLm", o));
}

std::vector<std::string> gain_patch_mismatches(const std::vector<std::vector<float>>& outputs, bool library_missing,
                                               float offset) {
    std::vector<std::string> out;
    char line[200];
    if (outputs.size() != 3) {
        std::snprintf(line, sizeof line, "%zu outputs, not 3", outputs.size());
        out.push_back(line);
        return out;
    }
    const std::vector<float>& library = outputs[0];
    const std::vector<float>& reference = outputs[1];
    if (library.size() != reference.size() || reference.empty()) {
        out.push_back("the outputs have no samples or differ in length");
        return out;
    }
    if (rms(reference) < 0.01) out.push_back("the reference output is silent");
    if (library_missing) {
        if (rms(library) != 0.0) out.push_back("output 0 sounds without its library");
        return out;
    }
    size_t differing = 0, first = 0;
    for (size_t i = 0; i < library.size(); ++i) {
        if (library[i] == reference[i] + offset) continue;
        if (differing++ == 0) first = i;
    }
    if (differing > 0) {
        std::snprintf(line, sizeof line,
                      "%zu samples differ from input x %.1f + %.2f, the first at %zu (%.9g, not %.9g)", differing,
                      static_cast<double>(kGainPatchGain), static_cast<double>(offset), first,
                      static_cast<double>(library[first]), static_cast<double>(reference[first] + offset));
        out.push_back(line);
    }
    return out;
}
