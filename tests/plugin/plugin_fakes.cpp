/*
 * Builds a plug-in document whose answers come from a settings struct, and an engine unit that
 * copies audio through and echoes MIDI. make_fake_document hands the shared settings to a new
 * FakeDocument, whose patch keeps a copy, so later changes to the shared settings reach later
 * documents. The document's root type creates the FakeEngine, which on open hooks its output side
 * into the host port. After that the host's buffers arrive through the set calls and pass works
 * through them run by run, while tests reach the document through last_fake_document.
 */
#include "tests/plugin/plugin_fakes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "document/pin_types.h"
#include "engine/kv_audio_master.h"
#include "plugin/kv_vst.h"

namespace {
// Not an owner: the constructor of a document sets it and the destructor clears it.
FakeDocument* g_last = nullptr;
}

// Returns a writable reference to one object built on the first call, so a test assigns to it
// before loading the plug-in.
FakeConfig& fake_config() {
    static FakeConfig c;
    return c;
}

// ---- parameters ---------------------------------------------------------------------------------

void FakeParameter::set_normalised(float x) {
    // Counted here and not in edit, so a test can tell a value set through the interface from a
    // panel edit.
    ++set_calls;
    value_ = x;
    notify_value_changed();
}

std::string FakeParameter::GetValueText() {
    // A program parameter holds the program number itself, so 3.0 reads "3", while 0.25 in another
    // kind reads "0.25".
    if (kind_ == program) return std::to_string(static_cast<int>(value_));
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value_);
    return text;
}

// Formats the x it is given, not the stored value: 0.5 gives 35 characters, starting "0.500 of a".
std::string FakeParameter::text_for_normalised(float x) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f of a rather long display text", x);
    return text;
}

// Text without a leading number sets 0, "0.75 dB" sets 0.75, and nothing is clamped to 0..1.
void FakeParameter::SetValueText(const std::string& text) {
    value_ = static_cast<float>(std::atof(text.c_str()));
    notify_value_changed();
}

void FakeParameter::edit(float x) {
    value_ = x;
    notify_value_changed();
}

void FakeParameter::change_quietly(float x) {
    value_ = x;
    notify_value_changed_quiet();
}

// ---- patch container ----------------------------------------------------------------------------

FakePatch::FakePatch(const FakeConfig& c) : config(c) {
    // Tests reach these by index, so the order matters: 0 is the kind the engine accepts, 1 is
    // automatable but refused by SetEngineNormalised, 2 has the long name and 3 is the output.
    parameters.push_back(std::make_unique<FakeParameter>("Cutoff", FakeParameter::control, 0.25f));
    parameters.push_back(std::make_unique<FakeParameter>("Expression Amount", FakeParameter::plain, 0.5f));
    parameters.push_back(std::make_unique<FakeParameter>("A parameter name far longer than thirty-one characters",
                                                         FakeParameter::control, 0.0f));
    parameters.push_back(std::make_unique<FakeParameter>("Level", FakeParameter::output, 0.0f));
    // All 128 names exist whatever program_count says, which is the range that GetProgramName and
    // SetProgramName check.
    for (int32_t i = 0; i < 128; ++i) program_names.push_back("Program " + std::to_string(i));
    program_names[1] = "A program name longer than twenty-four characters";
    chunk = {'K', 'V', 'c', 'k', 1, 2, 3};
}

int32_t FakePatch::CountAudioPlugs(int32_t direction) { return direction == DR_IN ? config.inputs : config.outputs; }

// Writes the name only when the pin exists. With three outputs and the two default names, pin 2
// becomes "Out 2".
bool FakePatch::AudioOutputPinName(int32_t n, std::string& name) {
    if (n < 0 || n >= config.outputs) return false;
    name = static_cast<size_t>(n) < config.output_names.size() ? config.output_names[static_cast<size_t>(n)]
                                                               : "Out " + std::to_string(n);
    return true;
}

// The pointers stay owned by the patch, and program_parameter is not among them; it is reached by
// name through FindParameter.
std::vector<generic_parameter*> FakePatch::GetSortedParameters() {
    std::vector<generic_parameter*> list;
    for (auto& p : parameters) list.push_back(p.get());
    return list;
}

generic_parameter* FakePatch::FindParameter(const std::string& name) {
    return name == "Program" && config.patch_select ? &program_parameter : nullptr;
}

// The cast is unchecked, so the parameter must be one of this patch's own. False means that the
// engine did not take the value, and nothing is recorded.
bool FakePatch::SetEngineNormalised(generic_parameter* parameter, float value) {
    auto* p = static_cast<FakeParameter*>(parameter);
    if (p->kind() != FakeParameter::control) return false;
    engine_values.emplace_back(p->GetName(), value);
    return true;
}

void FakePatch::SetCurrentProgram(int32_t program) {
    // Selecting the program already current sends no notification.
    if (program == current_program) return;
    current_program = program;
    // Sent after current_program has changed, so a listener that reads it back sees the new
    // program.
    program_parameter.change_quietly(static_cast<float>(program));
}

std::string FakePatch::GetProgramName(int32_t program) {
    return program >= 0 && program < 128 ? program_names[static_cast<size_t>(program)] : std::string();
}

void FakePatch::SetProgramName(int32_t program, const std::string& name) {
    if (program >= 0 && program < 128) program_names[static_cast<size_t>(program)] = name;
}

// Copies the current program's name over first to last, both included, and both must lie in
// 0..127. With program 0 current, copying to 1..3 names all three "Program 0"; a first above last
// copies nothing but is still counted.
void FakePatch::CopyProgram(int32_t first, int32_t last) {
    ++copy_calls;
    for (int32_t p = first; p <= last; ++p) program_names[static_cast<size_t>(p)] = program_names[static_cast<size_t>(current_program)];
}

// Lends the patch's own buffer: the pointer holds until the next SetChunk or the end of the patch.
// Preset and bank requests get the same bytes.
int32_t FakePatch::GetChunk(void** data, bool is_preset) {
    *data = chunk.data();
    return static_cast<int32_t>(chunk.size());
}

int32_t FakePatch::SetChunk(const void* data, int32_t size, bool is_preset) {
    // The bytes are copied, so the caller's buffer is not needed after the call.
    const auto* b = static_cast<const uint8_t*>(data);
    chunk.assign(b, b + size);
    return 1;
}

// ---- engine -------------------------------------------------------------------------------------

std::atomic<int> FakeEngine::alive{0};

FakeEngine::FakeEngine(uint32_t midi_delay) : midi_delay_(midi_delay) {
    ++alive;
    out_ring_.resize(midi_output::kDefaultSize);
    // Host MIDI is read from the ring inherited from the input unit; the echo goes into out_ring_,
    // which the output side's reader empties.
    in_reader_.set_source(&midi_ring());
    output_side_.midi_reader().set_source(&out_ring_);
}

FakeEngine::~FakeEngine() {
    // Both readers let go of their rings before the rings are destroyed.
    in_reader_.set_source(nullptr);
    output_side_.midi_reader().set_source(nullptr);
    --alive;
}

void FakeEngine::open() {
    ug_vst_in::open();  // registers as the host input
    set_block_routine(&FakeEngine::pass);
    owner_ = master()->application() ? master()->application()->host_io() : nullptr;
    // With no port, or one that is not a KvVst, the channel counts are left as they were, 0 on a
    // first open, and pass then touches no audio.
    if (auto* plugin = dynamic_cast<KvVst*>(owner_)) {
        channels_in_ = plugin->getAeffect()->numInputs;
        channels_out_ = plugin->getAeffect()->numOutputs;
    }
    // Hooked in after the counts are known, because set_output_buffers stores no more channels
    // than channels_out_.
    if (owner_) owner_->set_vst_output(&output_side_);
    mode_ = -1;
}

void FakeEngine::close() {
    // The port must drop its pointer to output_side_ before owner_ is forgotten, as the output
    // side is a member of this unit.
    if (owner_) owner_->set_vst_output(nullptr);
    owner_ = nullptr;
    ug_vst_in::close();
}

void FakeEngine::set_host_buffers(float* const* inputs) {
    // The limit of 8 is the size of the pointer arrays; a null list clears the inputs, which then
    // read as silence.
    for (int c = 0; c < channels_in_ && c < 8; ++c) in_[c] = inputs ? inputs[c] : nullptr;
}

void FakeEngine::set_output_buffers(float* const* outputs) {
    for (int c = 0; c < channels_out_ && c < 8; ++c) out_[c] = outputs ? outputs[c] : nullptr;
}

void FakeEngine::pass(int offset, int count) {
    // Chosen on the first pass after open and kept until the next open; without a port the pass
    // adds.
    if (mode_ < 0) mode_ = owner_ && owner_->is_replacing() ? 1 : 0;
    for (int c = 0; c < channels_out_ && c < 8; ++c) {
        const float* in = c < channels_in_ ? in_[c] : nullptr;
        for (int i = 0; i < count; ++i) {
            const float x = in ? in[i] : 0.0f;
            if (mode_ == 1)
                out_[c][i] = x;
            else
                out_[c][i] += x;
        }
        // The pointers move along with the audio, so a block of 256 run as 100 and 156 resumes at
        // sample 100. Fresh buffers must therefore be set for each block.
        out_[c] += count;
    }
    for (int c = 0; c < channels_in_ && c < 8; ++c)
        if (in_[c]) in_[c] += count;
    // Host MIDI up to the end of this run comes back after the delay.
    const uint32_t end = own_clock() + static_cast<uint32_t>(count);
    // The signed difference keeps the order right when the 32-bit clock wraps. For a run from 0 to
    // 16, an event at 15 is taken and one at 16 waits for the next pass.
    while (!in_reader_.is_empty() && static_cast<int32_t>(in_reader_.peek().time_stamp - end) < 0) {
        MidiEvent e = in_reader_.pop();
        // Recorded before the delay is added: with a delay of 100, an event at 15 is kept as 15
        // and echoed at 115.
        received.push_back(e);
        e.time_stamp += midi_delay_;
        out_ring_.push(e);
    }
    // The output side's clock moves on after the echoes of this run are in the ring.
    output_side_.set_own_clock(end);
}

// ---- document -----------------------------------------------------------------------------------

namespace {
class FakeRootType : public Module_Info {
public:
    explicit FakeRootType(FakeDocument* doc)
        : Module_Info("Fake Root", "", 0, 0, nullptr, nullptr, 0, "", 0), doc_(doc) {}
    // Reads the delay when the engine is created, so a test may still change the document's own
    // config before a build. The caller takes over the new unit.
    ug_base* CreateEngineObject() override { return new FakeEngine(doc_->patch.config.midi_delay); }

private:
    FakeDocument* doc_;
};

class HiddenUnit : public ug_base {};
}  // namespace

FakeDocument::FakeDocument(CKelvortanAppVST& app, const FakeConfig& c) : app(app), patch(c) {
    root_type = std::make_unique<FakeRootType>(this);
    root = std::make_unique<CUG>(root_type.get());
    main_container = std::make_unique<CUG>();
    main_container->SetName("Main");
    osc = std::make_unique<CUG>();
    osc->SetName("Osc");
    osc->SetParent(main_container.get());
    filter = std::make_unique<CUG>();
    filter->SetName("Filter");
    filter->SetParent(main_container.get());
    hidden_a = std::make_unique<HiddenUnit>();
    hidden_b = std::make_unique<HiddenUnit>();
    // Each hidden unit points at a named module inside "Main", which lets a build error on the
    // unit lead to a module a user knows.
    hidden_a->set_document(osc.get());
    hidden_b->set_document(filter.get());
    g_last = this;
}

FakeDocument::~FakeDocument() {
    // If A is made and then B, closing A leaves B as the last; closing B leaves null, even while A
    // lives.
    if (g_last == this) g_last = nullptr;
}

bool FakeDocument::LoadEmbeddedPatch(const std::string& plugin_path) {
    // Takes precedence over load_ok, so a test gets the exception whatever the other settings are.
    if (patch.config.throw_on_load) throw std::runtime_error("archive: unexpected end of the patch data");
    return patch.config.load_ok && !plugin_path.empty();
}

bool FakeDocument::PrepareEngine(kv_engine_build_error& error) {
    // Failed attempts count too.
    ++builds;
    if (patch.config.build_error == 0) return true;
    error.code = patch.config.build_error;
    if (patch.config.feedback_documents) {
        error.first = hidden_a.get();
        error.second = hidden_b.get();
    } else {
        // The link stays cut for the life of this document, so later errors from it name no module
        // either.
        hidden_b->set_document(nullptr);
        error.first = nullptr;
        error.second = hidden_b.get();
    }
    return false;
}

FakeDocument* last_fake_document() { return g_last; }

std::unique_ptr<kv_plugin_document> make_fake_document(CKelvortanAppVST& app) {
    return std::make_unique<FakeDocument>(app, fake_config());
}
