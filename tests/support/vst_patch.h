#pragma once
// Patch documents that host our test VST 2 plug-ins (tests/hosting/
// vst_plugins) in "VST Plugin" modules, and the module's stored state.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/geometry.h"
#include "tools/writers/archive_builder.h"
#include "tools/writers/patch_writer.h"

class PatchFrame;

// The stored state of a "VST Plugin" module (after its module part).
struct VstStateFields {
    std::string name;  // the library's file name
    int32_t unique_id = 0;
    int32_t chunk_flag = 0;
    int32_t parameter_count = 0;
    int32_t program_count = 0;
    int32_t current_program = 0;
    std::vector<uint8_t> bank_chunk;         // with the chunk flag set
    int32_t bank_chunk_size = -1;            // -1: the chunk's own size
    std::vector<std::string> program_names;  // one per stored program
    std::vector<std::vector<float>> values;  // per program, with the chunk flag 0
    std::vector<int32_t> midi_words;
    int32_t midi_word_count = -1;  // -1: the list's own size
};
void write_vst_state(ArchiveBuilder& b, const VstStateFields& s);

// A "VST Plugin" module of the patch container with that stored state.
PatchWriter::Module& vst_module(PatchWriter& w, PatchFrame& f, const VstStateFields& state, const std::string& title);

// The state our gain plug-in (4 programs, 2 parameters) gets for a gain.
VstStateFields gain_plugin_state(const std::string& file_name, float gain);

// The gain patch ("KvVg"): host inputs 0 and 1 into the gain plug-in's two
// inputs (its "Gain" 0.5 from the stored state), its outputs to outputs 0
// and 1; input 0 through a "Level Adj" x 0.5 (the built-in reference) to
// output 2.
struct VstPatchOptions {
    std::string library = "test_vst_gain.dll";
    float gain = 0.5f;
    bool copy_hosted = false;
    // The patch carries the test plug-ins it hosts (read from vst_plugins
    // beside the program); the plug-in extracts them into its library
    // folder as it loads the patch.
    bool embed_plugins = true;
    // Replaces the stored state (hostile forms).
    const VstStateFields* state = nullptr;
    // The "Level Adj" reference and its output 2.
    bool reference = true;
    // Value texts of the module's pins; empty: the pin's default.
    std::string channel;
    std::string replacing_fix;
    std::string alignment_fix;
    std::string midi_automation;
    // More files the patch carries, by name (a library among them is
    // extracted and found by its name).
    std::vector<std::pair<std::string, std::vector<uint8_t>>> embedded;
    // A "default" skin for the editor: the panel's background and the
    // program strip's buttons.
    bool skin = false;
};
std::vector<uint8_t> write_vst_gain_patch(const VstPatchOptions& options = {});

// The synth patch ("KvVs"): the host's MIDI into the synth plug-in, its
// output to output 0.
std::vector<uint8_t> write_vst_synth_patch(const VstPatchOptions& options = {});

// The callback patch ("KvVc"): host input 0 into the callback plug-in, its
// output to output 0, its "MIDI Out" into the synth plug-in, whose output
// goes to output 1.
std::vector<uint8_t> write_vst_callback_patch();

// The editor patch ("KvVe"): the shaped plug-in (an editor of 300 x 200)
// with its output 0 to the plug-in's output 0, and a "Sub Panel" at
// kVstSubPanelRect on the patch's panel showing it.
constexpr KvRect kVstSubPanelRect{10, 10, 410, 310};
std::vector<uint8_t> write_vst_sub_panel_patch();

// The built test plug-in's full path ("vst_plugins" beside the program),
// and its bytes (none when it is not there).
std::string test_vst_path(const std::string& file_name);
std::vector<uint8_t> test_vst_bytes(const std::string& file_name);
