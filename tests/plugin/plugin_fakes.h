/*
 * Lets a test script what the plug-in shell sees and then read back what the shell did. A test
 * adjusts fake_config, loads the plug-in through the factory make_fake_document, and finds the
 * resulting document with last_fake_document. Counters, recorded values and received MIDI gather
 * in public members of the document, its patch, its parameters and the engine. The document owns
 * the patch and the modules, while the engine unit is created on request through the root module's
 * type and is owned elsewhere.
 */
#pragma once
// A patch document of the test's own for the plug-in shell: parameters,
// programs, chunks and an engine whose one unit is the "VST Input" and
// brings its "VST Output" along (audio passed through, MIDI echoed after a
// delay).
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/cug.h"
#include "document/generic_parameter.h"
#include "document/message_box.h"
#include "document/module_info.h"
#include "engine/midi_ring.h"
#include "engine/ug_base.h"
#include "plugin/kelvortan_app_vst.h"
#include "plugin/plugin_document.h"
#include "engine/ug_vst_in.h"
#include "engine/ug_vst_out.h"

// What the next plug-in instance's document looks like.
struct FakeConfig {
    // False makes loading report failure, while throw_on_load makes it end in an exception.
    bool load_ok = true;
    bool throw_on_load = false;
    // When false, FirstSubContainer returns null, as for a document without a patch container.
    bool has_sub_container = true;
    // FakeEngine carries at most 8 channels in each direction, however many are set here.
    int32_t inputs = 2;
    int32_t outputs = 2;
    bool midi_in = true;
    bool midi_out = true;
    std::vector<std::string> output_names = {"Left Out", "Right Output Channel"};
    int32_t program_count = 4;
    // Switches HasPatchSelect and the lookup of the "Program" parameter together, so the two
    // cannot disagree.
    bool patch_select = true;
    int32_t plugin_flags = 1;  // synth
    int32_t editor_width = 320;
    int32_t editor_height = 200;
    std::string name = "Fake Patch";
    std::string vendor = "Kelvortan Tests";
    std::string product = "Fake Product";
    int32_t build_error = 0;  // 1 feedback, 2 two note sources
    // Chooses whether the two units of a build error have modules to name; when false, the first
    // unit is null and the second has no module.
    bool feedback_documents = true;
    uint32_t midi_delay = 0;  // samples the echo of host MIDI waits
};

FakeConfig& fake_config();

class FakeParameter : public generic_parameter {
public:
    // Both control and plain are automatable, but the engine takes control alone. An output
    // reports itself as one, and program is neither automatable nor an output.
    enum Kind { control, plain, output, program };
    FakeParameter(std::string name, Kind kind, float value) : name_(std::move(name)), kind_(kind), value_(value) {}

    bool IsAutomatable() override { return kind_ == control || kind_ == plain; }
    bool IsOutput() override { return kind_ == output; }
    // Returns the stored number unscaled, so for the program parameter this is the program number
    // and not a fraction.
    float get_normalised() override { return value_; }
    void set_normalised(float x) override;
    std::string GetUnitText() override { return "dB"; }
    bool IsPerProgram() override { return true; }
    bool IsNameEditable() override { return false; }
    bool IsValueEditable() override { return true; }
    std::string GetValueText() override;
    std::string text_for_normalised(float x) override;
    void SetValueText(const std::string& text) override;
    std::string GetName() override { return name_; }
    void SetName(const std::string& name) override { name_ = name; }
    int32_t GetDatatype() override { return 6; }
    std::string GetListText() override { return {}; }
    std::string GetHelpText() override { return {}; }
    std::string GetFileExtension() override { return {}; }
    bool IsFileName() override { return false; }

    // A panel edit (reported), an engine or automation change (quiet).
    void edit(float x);
    // Stores the value just as edit does; the two differ in which notification the base class is
    // asked to send.
    void change_quietly(float x);

    Kind kind() const { return kind_; }
    int set_calls = 0;

private:
    std::string name_;
    Kind kind_;
    float value_;
};

class FakeEngine;

// Stands in for the patch container the shell talks to. Pins and names come from its config copy,
// and calls that change state leave a trace in the public members.
class FakePatch : public kv_patch_container {
public:
    explicit FakePatch(const FakeConfig& c);
    std::string GetName() override { return config.name; }
    bool FindMidiInputPlug() override { return config.midi_in; }
    bool FindMidiOutputPlug() override { return config.midi_out; }
    int32_t CountAudioPlugs(int32_t direction) override;
    bool AudioOutputPinName(int32_t n, std::string& name) override;
    std::vector<generic_parameter*> GetSortedParameters() override;
    generic_parameter* FindParameter(const std::string& name) override;
    bool SetEngineNormalised(generic_parameter* parameter, float value) override;
    bool HasPatchSelect() override { return config.patch_select; }
    void SetCurrentProgram(int32_t program) override;
    std::string GetProgramName(int32_t program) override;
    void SetProgramName(int32_t program, const std::string& name) override;
    void CopyProgram(int32_t first, int32_t last) override;
    int32_t GetChunk(void** data, bool is_preset) override;
    int32_t SetChunk(const void* data, int32_t size, bool is_preset) override;

    // This document's own copy; changing it after loading affects this instance alone.
    FakeConfig config;
    // Held by pointer, so the raw pointers given out by GetSortedParameters stay good if the
    // vector grows.
    std::vector<std::unique_ptr<FakeParameter>> parameters;  // host order
    // Kept apart from the list above, so it takes no index in the host's order.
    FakeParameter program_parameter{"Program", FakeParameter::program, 0.0f};
    std::vector<std::string> program_names;
    int32_t current_program = 0;
    std::vector<uint8_t> chunk;
    // What the engine took, on the audio thread.
    std::vector<std::pair<std::string, float>> engine_values;
    // Atomic, so a test can read the count while another thread copies programs.
    std::atomic<int> copy_calls{0};
};

// Answers the shell's questions from patch.config at the time of the call, so a changed setting
// shows in the next answer.
class FakeDocument : public kv_plugin_document {
public:
    FakeDocument(CKelvortanAppVST& app, const FakeConfig& c);
    ~FakeDocument() override;
    bool LoadEmbeddedPatch(const std::string& plugin_path) override;
    int32_t GetUniqueId() override { return 0x4b566674; }
    std::string GetVendorText() override { return patch.config.vendor; }
    std::string GetProductText() override { return patch.config.product; }
    std::string GetTextC() override { return "text C"; }
    int32_t GetProgramCount() override { return patch.config.program_count; }
    int32_t GetPluginFlags() override { return patch.config.plugin_flags; }
    bool GetCanMono() override { return false; }
    int32_t GetEditorWidth() override { return patch.config.editor_width; }
    int32_t GetEditorHeight() override { return patch.config.editor_height; }
    // The shell gets the root module, whose type makes the FakeEngine; the patch container is
    // handed out separately by FirstSubContainer.
    CUG* TopContainer() override { return root.get(); }
    kv_patch_container* FirstSubContainer() override { return patch.config.has_sub_container ? &patch : nullptr; }
    void WireHostIO() override { ++wire_calls; }
    bool PrepareEngine(kv_engine_build_error& error) override;

    // A reference, so the application must outlive the document.
    CKelvortanAppVST& app;
    FakePatch patch;
    // Declared before root, which is built on a raw pointer to it: members are destroyed in
    // reverse order, so root goes first.
    std::unique_ptr<Module_Info> root_type;
    std::unique_ptr<CUG> root;
    // Modules named in a feedback error.
    std::unique_ptr<CUG> main_container, osc, filter;
    // Declared after the modules they point to, and so destroyed before them.
    std::unique_ptr<ug_base> hidden_a, hidden_b;
    int wire_calls = 0;
    int builds = 0;
};

// The document of the instance made last (null before any).
FakeDocument* last_fake_document();
std::unique_ptr<kv_plugin_document> make_fake_document(CKelvortanAppVST& app);

// Plays both ends of the engine: it is the input unit itself and holds the output unit as a
// member, so one pass can copy from the host's inputs to its outputs.
class FakeEngine : public ug_vst_in {
public:
    explicit FakeEngine(uint32_t midi_delay);
    ~FakeEngine() override;
    void open() override;
    void close() override;
    void set_host_buffers(float* const* inputs) override;
    // Not part of the input unit's interface; the output side forwards the host's output buffers
    // to it.
    void set_output_buffers(float* const* outputs);

    // Installed by open as the block routine. The host's output buffers must be set before it
    // runs, while a missing input counts as silence.
    void pass(int offset, int count);

    // Shared by all instances: the constructor raises it and the destructor lowers it, so a test
    // can check that engines are really deleted.
    static std::atomic<int> alive;
    std::vector<MidiEvent> received;  // host MIDI as the ring got it

private:
    // The "VST Output" side: takes the host's output buffers and hands the
    // echoed MIDI back through its reader, on the engine's clock.
    class OutputSide : public ug_vst_out {
    public:
        explicit OutputSide(FakeEngine* e) : e_(e) {}
        // The host port hands buffers to input and output units through the same call; here the
        // pointers are the host's outputs.
        void set_host_buffers(float* const* outputs) override { e_->set_output_buffers(outputs); }

    private:
        FakeEngine* e_;
    };

    // Set by open and null again after close; not owned.
    host_io_port* owner_ = nullptr;
    uint32_t midi_delay_;
    midi_input in_reader_;
    midi_output out_ring_;
    // Receives the address of an engine still under construction, which is fine because its
    // constructor just stores it.
    OutputSide output_side_{this};
    // Borrowed from the host and moved forward by each pass, so they point at the next sample to
    // handle, not at the start of the block.
    float* in_[8] = {};
    float* out_[8] = {};
    int channels_in_ = 0;
    int channels_out_ = 0;
    int mode_ = -1;  // -1 not chosen, 1 replacing, 0 adding
};

// Collects message texts in order instead of showing them, and drops the icon. It has no lock, so
// calls and reads must not overlap; a test that shows messages from several threads needs a
// recorder with a mutex.
class MessageRecorder : public MessageBoxService {
public:
    void Show(const std::string& text, MessageIcon icon) override { texts.push_back(text); }
    std::vector<std::string> texts;
};
