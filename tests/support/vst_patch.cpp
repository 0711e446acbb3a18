#include "tests/support/vst_patch.h"

#include "common/conversions.h"
#include "common/file_contents.h"
#include "document/module_registry.h"
#include "plugin/plugin_path.h"
#include "tests/support/panel_patch.h"
#include "tests/support/patch_frame.h"
#include "tools/writers/patch_writer.h"

namespace {

std::string folder_of_program() {
    const std::string path = plugin_library_path();
    return path.substr(0, path.find_last_of("\\/") + 1);
}

// A "default" skin of plain images: the panel's background and the
// program strip's buttons.
void add_plain_skin(DocumentHeader& h) {
    h.has_skin = 1;
    h.skins = {SkinFields("default", {})};
    for (const char* name : {"background", "arrow_left", "arrow_right", "drop_down"})
        h.skins[0].images.push_back(panel_plain_image(name, 12, 0x404040));
}

// The header, carrying the test plug-ins the patch hosts (unless the
// options say otherwise) and the options' files.
DocumentHeader header(const char* id, const VstPatchOptions& o, const std::vector<std::string>& plugins) {
    DocumentHeader h;
    h.id = id;
    h.program_count = 1;
    h.plugin_flags = 1;
    h.copy_hosted = o.copy_hosted ? 1 : 0;
    if (o.embed_plugins)
        for (const std::string& plugin : plugins) h.files.push_back({plugin, test_vst_bytes(plugin)});
    for (const auto& [name, bytes] : o.embedded) h.files.push_back({name, bytes});
    if (o.skin) add_plain_skin(h);
    return h;
}

void set_pins(PatchWriter::Module& m, const VstPatchOptions& o) {
    const std::pair<const char*, const std::string*> pins[] = {{"Channel", &o.channel},
                                                               {"ProcessReplacing Fix", &o.replacing_fix},
                                                               {"Data Alignment Fix", &o.alignment_fix},
                                                               {"MIDI Automation", &o.midi_automation}};
    for (const auto& [name, value] : pins)
        if (!value->empty()) m.pin(name).value = *value;
}

}  // namespace

std::string test_vst_path(const std::string& file_name) { return folder_of_program() + "vst_plugins\\" + file_name; }

std::vector<uint8_t> test_vst_bytes(const std::string& file_name) {
    std::vector<uint8_t> bytes;
    read_file_bytes(test_vst_path(file_name), bytes);
    return bytes;
}

void write_vst_state(ArchiveBuilder& b, const VstStateFields& s) {
    const int32_t v = b.file_version();
    b.text(s.name);
    if (v > 54) b.i32(s.unique_id);
    b.i32(s.chunk_flag);
    b.i32(s.parameter_count);
    b.i32(s.program_count);
    b.i32(s.current_program);
    if (v > 38 && s.chunk_flag != 0) {
        b.i32(s.bank_chunk_size >= 0 ? s.bank_chunk_size : static_cast<int32_t>(s.bank_chunk.size()));
        b.raw(s.bank_chunk);
    }
    for (size_t i = 0; i < s.program_names.size(); ++i) {
        b.text(s.program_names[i]);
        if (s.chunk_flag == 0 && i < s.values.size())
            for (float x : s.values[i]) b.f32(x);
    }
    if (v > 41) {
        b.i32(s.midi_word_count >= 0 ? s.midi_word_count : static_cast<int32_t>(s.midi_words.size()));
        for (int32_t w : s.midi_words) b.i32(w);
    }
}

PatchWriter::Module& vst_module(PatchWriter& w, PatchFrame& f, const VstStateFields& state, const std::string& title) {
    PatchWriter::Module& m = f.add(w.module("VST Plugin"));
    m.class_name = "Ctl_VST_Plugin";
    m.title = title;
    m.extra = [state](ArchiveBuilder& b) { write_vst_state(b, state); };
    return m;
}

VstStateFields gain_plugin_state(const std::string& file_name, float gain) {
    VstStateFields s;
    s.name = file_name;
    s.parameter_count = 2;
    s.program_count = 4;
    for (int p = 0; p < 4; ++p) {
        s.program_names.push_back("Stored " + std::to_string(p));
        s.values.push_back({gain, 0.5f});
    }
    s.midi_words.assign(4, static_cast<int32_t>(0xFFFF0000u));
    return s;
}

std::vector<uint8_t> write_vst_gain_patch(const VstPatchOptions& o) {
    PatchWriter w(GetModuleRegistry());
    PatchFrame f(w, "VST Gain");
    PatchWriter::Pin& in0 = f.input();
    PatchWriter::Pin& in1 = f.input();
    PatchWriter::Pin& out0 = f.output();
    PatchWriter::Pin& out1 = f.output();
    const VstStateFields state = o.state ? *o.state : gain_plugin_state(o.library, o.gain);
    PatchWriter::Module& vst = vst_module(w, f, state, "Gain");
    set_pins(vst, o);
    PatchWriter::Pin& vin1 = vst.add_copy(vst.pin("Signal in"));
    PatchWriter::Pin& vout1 = vst.add_copy(vst.pin("Signal Out"));
    f.connect(in0, vst.pin("Signal in"));
    f.connect(in1, vin1);
    f.connect(vst.pin("Signal Out"), out0);
    f.connect(vout1, out1);
    if (!o.reference) return f.write(header("KvVg", o, {state.name}));
    PatchWriter::Pin& out2 = f.output();
    PatchWriter::Module& level = f.add("Level Adj", "Reference Gain");
    level.pin("Input 2").value = double_to_text(static_cast<double>(o.gain * 10.0f));
    f.connect(in0, level.pin("Input 1"));
    f.connect(level.pin("Output"), out2);
    return f.write(header("KvVg", o, {state.name}));
}

std::vector<uint8_t> write_vst_synth_patch(const VstPatchOptions& o) {
    PatchWriter w(GetModuleRegistry());
    PatchFrame f(w, "VST Synth");
    PatchWriter::Pin& midi = f.midi_input();
    PatchWriter::Pin& out = f.output();
    VstStateFields state;
    state.name = o.library == "test_vst_gain.dll" ? "test_vst_synth.dll" : o.library;
    state.parameter_count = 2;
    state.program_count = 4;
    for (int p = 0; p < 4; ++p) {
        state.program_names.push_back("Synth " + std::to_string(p));
        state.values.push_back({0.5f, 0.5f});
    }
    const VstStateFields& hosted = o.state ? *o.state : state;
    PatchWriter::Module& vst = vst_module(w, f, hosted, "Synth");
    set_pins(vst, o);
    f.connect(midi, vst.pin("MIDI In"));
    f.connect(vst.pin("Signal Out"), out);
    return f.write(header("KvVs", o, {hosted.name}));
}

std::vector<uint8_t> write_vst_callback_patch() {
    PatchWriter w(GetModuleRegistry());
    PatchFrame f(w, "VST Callback");
    PatchWriter::Pin& in = f.input();
    PatchWriter::Pin& out0 = f.output();
    PatchWriter::Pin& out1 = f.output();
    VstStateFields callback;
    callback.name = "test_vst_callback.dll";
    callback.chunk_flag = 1;
    callback.parameter_count = 2;
    callback.program_count = 4;
    callback.program_names = {"C0", "C1", "C2", "C3"};
    VstStateFields synth;
    synth.name = "test_vst_synth.dll";
    synth.parameter_count = 2;
    synth.program_count = 4;
    synth.program_names = {"S0", "S1", "S2", "S3"};
    synth.values.assign(4, {0.5f, 0.5f});
    PatchWriter::Module& a = vst_module(w, f, callback, "Callback");
    PatchWriter::Module& b = vst_module(w, f, synth, "Synth");
    f.connect(in, a.pin("Signal in"));
    f.connect(a.pin("Signal Out"), out0);
    f.connect(a.pin("MIDI Out"), b.pin("MIDI In"));
    f.connect(b.pin("Signal Out"), out1);
    return f.write(header("KvVc", VstPatchOptions{}, {callback.name, synth.name}));
}

std::vector<uint8_t> write_vst_sub_panel_patch() {
    PatchWriter w(GetModuleRegistry());
    PatchFrame f(w, "VST Editor");
    PatchWriter::Pin& out = f.output();
    VstStateFields shaped;
    shaped.name = "test_vst_shaped.dll";
    shaped.parameter_count = 40;
    shaped.program_count = 1;
    shaped.program_names = {"Shaped"};
    shaped.values.assign(1, std::vector<float>(40, 0.5f));
    PatchWriter::Module& m = vst_module(w, f, shaped, "Shaped");
    f.connect(m.pin("Signal Out"), out);
    PatchWriter::Portal& portal = w.portal();
    portal.target = "Shaped";
    portal.rect = kVstSubPanelRect;
    f.patch.box->portals.push_back(&portal);
    VstPatchOptions o;
    o.skin = true;
    return f.write(header("KvVe", o, {shaped.name}));
}
