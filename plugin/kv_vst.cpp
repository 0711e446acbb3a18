#include "plugin/kv_vst.h"

#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <thread>

#include "document/cug.h"
#include "document/generic_parameter.h"
#include "document/message_box.h"
#include "document/pin_types.h"
#include "engine/kv_audio_master.h"
#include "engine/midi_event.h"
#include "engine/midi_ring.h"
#include "engine/ug_vst_in.h"
#include "engine/ug_vst_out.h"
#include "platform/answering_lock.h"
#include "plugin/host_records.h"
#include "plugin/kv_vst_editor.h"
#include "plugin/param_info.h"
#include "plugin/plugin_document.h"

namespace {
// Clears the in-process byte however the audio call ends.
struct in_process_scope {
    std::atomic<uint8_t>& flag;
    explicit in_process_scope(std::atomic<uint8_t>& f) : flag(f) { flag.store(1); }
    ~in_process_scope() { flag.store(0); }
};

// Calls a host makes on its audio thread, around the audio calls.
bool is_audio_thread_opcode(int32_t opcode) {
    switch (opcode) {
    case effProcessEvents:
    case effStartProcess:
    case effStopProcess:
    case effSetTotalSampleToProcess:
    case effSetProcessPrecision:
    case effGetTailSize:
    case effGetVstVersion:
    case effIdentify:
        return true;
    default:
        return false;
    }
}
}  // namespace

KvVst::KvVst(audioMasterCallback host, bool* failed) : AudioEffectX(host, 16, 0), app_(this) {
    if (failed) *failed = false;
    auto fail = [failed] {
        if (failed) *failed = true;
    };
    programsAreChunks(true);
    outgoing_midi_.reserve_records(midi_output::kDefaultSize);
    bool started = false;
    try {
        started = app_.InitInstance();
    } catch (const std::bad_alloc&) {
        show_message_box("Out of memory: the patch can't be loaded.");
    } catch (const std::exception& e) {
        show_message_box(e.what());
    }
    kv_plugin_document* doc = app_.GetDocument();
    if (!started || !doc) {
        fail();
        return;
    }
    patch_ = doc->FirstSubContainer();
    if (!patch_) {
        fail();
        return;
    }
    patch_->SetCurrentProgram(0);
    setNumPrograms(patch_->HasPatchSelect() ? doc->GetProgramCount() : 1);
    patch_->LimitPrograms(numPrograms);
    if (generic_parameter* program = patch_->FindParameter("Program")) ParamWatcher::SetParameter(program);
    app_.wire_host_io();
    const std::vector<generic_parameter*> sorted = patch_->GetSortedParameters();
    params_.reserve(sorted.size());
    for (size_t i = 0; i < sorted.size(); ++i)
        params_.push_back(new param_info(this, sorted[i], static_cast<int32_t>(i)));
    setNumParams(static_cast<int32_t>(params_.size()));
    setNumInputs(patch_->CountAudioPlugs(DR_IN));
    setNumOutputs(patch_->CountAudioPlugs(DR_OUT));
    canMono(doc->GetCanMono());
    canProcessReplacing(true);
    hasVu(false);
    hasClip(false);
    isSynth((doc->GetPluginFlags() & 1) != 0);
    setEditor(new kv_vst_editor(this));
    needIdle();
    setUniqueID(doc->GetUniqueId());
}

KvVst::~KvVst() {
    suspend();
    delete editor;
    setEditor(nullptr);
    ParamWatcher::SetParameter(nullptr);
    app_.FreeDocument();
    app_.set_plugin(nullptr);
    for (size_t i = params_.size(); i-- > 0;) delete params_[i];
    params_.clear();
    outgoing_midi_.release();
}

intptr_t KvVst::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    if (is_audio_thread_opcode(opcode)) return AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
    const auto lock = host_lock();
    // The editor's windows belong to the thread that opens it.
    if (opcode == effEditOpen) app_.set_gui_thread();
    // On any other thread the panel is left to the GUI thread's next idle
    // call: a window call here would wait for a GUI thread that may be
    // waiting for this call.
    gui_deferral_scope panel_work(app_.gui_work_off_gui_thread());
    return AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
}

std::unique_lock<std::recursive_mutex> KvVst::host_lock() {
    lock_answering_messages(host_mutex_);
    return std::unique_lock<std::recursive_mutex>(host_mutex_, std::adopt_lock);
}

kv_vst_editor* KvVst::vst_editor() const { return static_cast<kv_vst_editor*>(editor); }

bool KvVst::in_range(int32_t index) const {
    return index >= 0 && static_cast<size_t>(index) < params_.size();
}

param_info* KvVst::host_parameter(int32_t index) const { return in_range(index) ? params_[static_cast<size_t>(index)] : nullptr; }

generic_parameter* KvVst::get_document_parameter(int32_t index) {
    if (params_.empty()) return nullptr;
    return in_range(index) ? params_[static_cast<size_t>(index)]->parameter : params_[0]->parameter;
}

// ---- host parameters --------------------------------------------------------------------------

void KvVst::setParameter(int32_t index, float value) {
    param_info* p = host_parameter(index);
    if (!p) return;
    if (value == p->host_value()) return;
    uint32_t serial = host_serial_.fetch_add(1) + 1;
    if (serial == 0) serial = host_serial_.fetch_add(1) + 1;
    const host_value_word word = make_host_value_word(serial, value);
    p->value.store(value);
    // The engine takes it at its next block (the audio thread tells the
    // engine it holds), the document on the thread of the host calls.
    p->for_engine.store(word);
    p->for_document.store(word);
    host_params_pending_.store(1);
    // Without an engine the document takes it at once; with one, the unit
    // at its next block and the document at idle (or when a state is read).
    if (!app_.has_live_engine() && app_.OnGuiThread()) take_host_values();
}

float KvVst::getParameter(int32_t index) {
    param_info* p = host_parameter(index);
    return p ? p->host_value() : 0.0f;
}

bool KvVst::canParameterBeAutomated(int32_t index) {
    param_info* p = host_parameter(index);
    return p && p->parameter && p->parameter->IsAutomatable();
}

void KvVst::report_automation(int32_t index, float value) { callHost(audioMasterAutomate, index, 0, nullptr, value); }

uint32_t KvVst::superseding_mark() const {
    return loads_running_.load() > 0 ? load_mark_.load() : host_serial_.load();
}

void KvVst::apply_host_parameters() {
    for (size_t i = params_.size(); i-- > 0;) {
        param_info* p = params_[i];
        const host_value_word word = p->for_engine.exchange(0);
        if (!word || !p->parameter || !patch_) continue;
        // Parameters of other kinds reach the engine through the document.
        if (patch_->SetEngineNormalised(p->parameter, host_value_of(word))) p->engine_given.store(1);
    }
}

void KvVst::take_host_values() {
    const auto lock = host_lock();
    for (param_info* p : params_) {
        const host_value_word word = p->for_document.exchange(0);
        if (!word || !p->parameter || !patch_) continue;
        p->echo_guard.store(1);
        patch_->SetHostValue(p->parameter, host_value_of(word));
        p->echo_guard.store(0);
    }
}

void KvVst::load_over_host_values(const std::function<void()>& load) {
    const auto lock = host_lock();
    const uint32_t mark = host_serial_.load();
    // The document first holds what the engine was given, so a load that
    // leaves a value where it was leaves the engine right too.
    take_host_values();
    std::vector<param_info*> given;
    for (param_info* p : params_) {
        const bool dropped = drop_host_value_set_by(p->for_engine, mark);
        if (p->engine_given.exchange(0) || dropped) given.push_back(p);
    }
    if (loads_running_.fetch_add(1) == 0) load_mark_.store(mark);
    auto finish = [&] {
        loads_running_.fetch_sub(1);
        if (!patch_) return;
        // The units that took a host value take the loaded one.
        for (param_info* p : given) patch_->RecallInEngine(p->parameter);
        for (param_info* p : params_) {
            const host_value_word newer = p->for_document.load();
            if (newer) {
                // Set while the load ran: it wins in the engine as well.
                host_value_word at = p->for_engine.load();
                while ((at == 0 || static_cast<int32_t>(host_serial_of(at) - host_serial_of(newer)) < 0) &&
                       !p->for_engine.compare_exchange_weak(at, newer)) {
                }
                host_params_pending_.store(1);
            } else if (p->parameter) {
                // The load may leave the document's value as it was: no
                // notification then, yet the host reads the loaded value.
                p->value.store(p->parameter->get_normalised());
            }
        }
    };
    try {
        load();
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void KvVst::transfer_programs(bool reads, const std::function<void()>& transfer) {
    if (reads) {
        load_over_host_values(transfer);
        return;
    }
    const auto lock = host_lock();
    take_host_values();
    transfer();
}

void KvVst::getParameterName(int32_t index, char* text) {
    generic_parameter* p = in_range(index) ? get_document_parameter(index) : nullptr;
    copy_host_text(text, p ? p->GetName() : std::string(), 31);
}

void KvVst::getParameterLabel(int32_t index, char* text) {
    generic_parameter* p = in_range(index) ? get_document_parameter(index) : nullptr;
    copy_host_text(text, p ? p->GetUnitText() : std::string(), 31);
}

void KvVst::getParameterDisplay(int32_t index, char* text) {
    param_info* info = host_parameter(index);
    generic_parameter* p = info ? info->parameter : nullptr;
    copy_host_text(text, p ? p->text_for_normalised(info->value.load()) : std::string(), 31);
}

// ---- programs and chunks ----------------------------------------------------------------------

void KvVst::setProgram(int32_t program) {
    if (program < 0 || program >= numPrograms) return;
    const auto lock = host_lock();
    curProgram = program;
    if (patch_) load_over_host_values([&] { patch_->SetCurrentProgram(program); });
}

void KvVst::setProgramName(char* name) {
    if (!name || !patch_) return;
    patch_->SetProgramName(curProgram, std::string(name, strnlen(name, kVstMaxProgNameLen)));
}

void KvVst::getProgramName(char* name) {
    copy_host_text(name, patch_ ? patch_->GetProgramName(curProgram) : std::string(), kVstMaxProgNameLen - 1);
}

bool KvVst::getProgramNameIndexed(int32_t category, int32_t index, char* text) {
    if (!patch_ || index < 0 || index >= numPrograms) {
        copy_host_text(text, std::string(), 0);
        return false;
    }
    copy_host_text(text, patch_->GetProgramName(index), kVstMaxProgNameLen - 1);
    return true;
}

bool KvVst::copyProgram(int32_t destination) {
    if (!patch_ || destination < 0 || destination >= numPrograms) return false;
    const auto lock = host_lock();
    take_host_values();
    patch_->CopyProgram(destination, destination);
    return true;
}

int32_t KvVst::getChunk(void** data, bool is_preset) {
    if (!data) return 0;
    *data = nullptr;
    if (!patch_) return 0;
    const auto lock = host_lock();
    take_host_values();
    return patch_->GetChunk(data, is_preset);
}

int32_t KvVst::setChunk(void* data, int32_t size, bool is_preset) {
    // 0 tells the host that the chunk was refused (nothing of it applied).
    if (!patch_ || !data || size <= 0) return 0;
    int32_t applied = 0;
    load_over_host_values([&] { applied = patch_->SetChunk(data, size, is_preset) ? 1 : 0; });
    return applied;
}

void KvVst::OnValueChanged() {
    const auto lock = host_lock();
    generic_parameter* p = GetParameter();
    if (!p) return;
    const int32_t program = static_cast<int32_t>(std::strtol(p->GetValueText().c_str(), nullptr, 10));
    if (program == curProgram) return;
    setProgram(program);
    callHost(audioMasterUpdateDisplay);
}

// ---- names and capabilities -------------------------------------------------------------------

bool KvVst::getOutputProperties(int32_t index, VstPinProperties* properties) {
    std::string name;
    if (!properties || !patch_ || index < 0 || !patch_->AudioOutputPinName(index, name)) return false;
    int32_t flags = kVstPinIsActive;
    kv_plugin_document* doc = app_.GetDocument();
    const int32_t outputs = cEffect.numOutputs;
    if (doc && outputs >= 2 && outputs % 2 == 0 && (doc->GetPluginFlags() & 2)) flags |= kVstPinIsStereo;
    write_pin_properties(properties, name, flags);
    return true;
}

bool KvVst::getEffectName(char* text) {
    copy_host_text(text, patch_ ? patch_->GetName() : std::string(), kVstMaxEffectNameLen - 1);
    return true;
}

bool KvVst::getVendorString(char* text) {
    copy_host_text(text, app_.GetVendorString(), kVstMaxVendorStrLen - 1);
    return true;
}

bool KvVst::getProductString(char* text) {
    kv_plugin_document* doc = app_.GetDocument();
    copy_host_text(text, doc ? doc->GetProductText() : std::string(), kVstMaxProductStrLen - 1);
    return true;
}

int32_t KvVst::canDo(char* text) {
    if (!text || !patch_) return 0;
    if (std::strcmp(text, "receiveVstMidiEvent") == 0) return patch_->FindMidiInputPlug() ? 1 : -1;
    if (std::strcmp(text, "sendVstMidiEvent") == 0) return patch_->FindMidiOutputPlug() ? 1 : -1;
    return 0;
}

int32_t KvVst::processEvents(VstEvents* events) {
    pending_events_ = events;
    pending_events_resume_ = resumes_.load();
    return 1;
}

VstEvents* KvVst::take_pending_events() {
    VstEvents* events = pending_events_;
    pending_events_ = nullptr;
    return pending_events_resume_ == resumes_.load() ? events : nullptr;
}

int32_t KvVst::fxIdle() {
    if (kv_vst_editor* e = vst_editor(); e && !e->is_view_open()) app_.OnIdle();
    return 1;
}

// ---- engine start and stop --------------------------------------------------------------------

void KvVst::wait_for_audio_call() {
    running_.store(0);
    wait_for_audio_exit();
}

void KvVst::wait_for_audio_exit() {
    while (in_process_.load()) std::this_thread::yield();
}

void KvVst::setSampleRate(float rate) {
    const auto lock = host_lock();
    if (rate == sampleRate) return;
    sampleRate = rate;
    if (running_.load()) {
        suspend();
        resume();
    }
}

void KvVst::resume() {
    const auto lock = host_lock();
    wait_for_audio_call();
    app_.SetSampleRate(getSampleRate());
    // Events the host gave before this resume are not played.
    resumes_.fetch_add(1);
    kv_plugin_document* doc = app_.GetDocument();
    if (patch_ && patch_->FindMidiInputPlug()) wantEvents(1);
    // The engine is built from the document, which takes the host's values
    // first; the first block gives them to the units again.
    take_host_values();
    host_params_pending_.store(1);
    if (doc) app_.StartEngine(doc->TopContainer());
    needIdle();
    replacing_.store(1);
    running_.store(1);
}

void KvVst::suspend() {
    const auto lock = host_lock();
    wait_for_audio_call();
    app_.CloseEngine();
}

// ---- audio ------------------------------------------------------------------------------------

void KvVst::process(float** inputs, float** outputs, int32_t frames) {
    replacing_.store(0);
    run_block(inputs, outputs, frames, false);
}

void KvVst::processReplacing(float** inputs, float** outputs, int32_t frames) {
    replacing_.store(1);
    run_block(inputs, outputs, frames, true);
}

void KvVst::run_block(float** inputs, float** outputs, int32_t n, bool replacing_call) {
    in_process_scope scope(in_process_);
    // The engine only through its hand-over, after the running byte.
    KvAudioMaster* master = running_.load() ? app_.live_engine_master() : nullptr;
    VstEvents* const events = take_pending_events();
    if (!master || !vst_in_ || !vst_out_ || n <= 0) {
        // Nothing runs: a replacing call still owes the host its outputs.
        if (replacing_call && outputs && n > 0)
            for (int32_t c = 0; c < cEffect.numOutputs; ++c)
                if (outputs[c]) std::memset(outputs[c], 0, sizeof(float) * static_cast<size_t>(n));
        return;
    }
    if (host_params_pending_.exchange(0)) master->mark_host_parameters_dirty();
    vst_out_->set_host_buffers(outputs);
    vst_in_->set_host_buffers(inputs);
    if (events) {
        midi_output& ring = vst_in_->midi_ring();
        const uint32_t clock = vst_in_->own_clock();
        for (int32_t i = 0; i < events->numEvents; ++i) {
            VstEvent* e = vst_event_list(events)[i];
            if (!e || e->type != kVstMidiType) continue;
            auto* m = reinterpret_cast<VstMidiEvent*>(e);
            if (m->deltaFrames <= 0) m->deltaFrames = 0;
            const auto b = [m](int k) { return static_cast<uint32_t>(static_cast<unsigned char>(m->midiData[k])); };
            MidiEvent me{};
            me.time_stamp = clock + static_cast<uint32_t>(m->deltaFrames);
            me.reserved = 0;
            me.word = b(0) + b(1) * 256u + b(2) * 65536u;
            // A full ring drops (and counts) the rest of the block.
            if (!ring.push(me)) break;
        }
        if (events->numEvents > 0) vst_in_->wake_midi_downstream();
    }
    master->run_sub_blocks(n);
    midi_input& reader = vst_out_->midi_reader();
    if (!reader.is_empty()) {
        send_midi_to_host(reader, vst_out_->own_clock() - static_cast<uint32_t>(n), n);
        sendVstEventsToHost(outgoing_midi_.events());
    }
}

void KvVst::send_midi_to_host(midi_input& reader, uint32_t block_start, int32_t n) {
    outgoing_midi_.clear();
    while (!reader.is_empty()) {
        const MidiEvent e = reader.peek();
        const int32_t d = static_cast<int32_t>(e.time_stamp - block_start);
        if (d >= n) break;
        const uint32_t status = e.word & 0xFF;
        const uint32_t data1 = (e.word >> 8) & 0xFF;
        uint32_t data2 = (e.word >> 16) & 0xFF;
        if ((status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0) data2 = 0xFF;
        reader.pop();
        VstMidiEvent* r = outgoing_midi_.append_record();
        r->type = kVstMidiType;
        r->byteSize = 24;
        r->deltaFrames = d >= 0 ? d : 0;
        r->midiData[0] = static_cast<char>(status);
        r->midiData[1] = static_cast<char>(data1);
        r->midiData[2] = static_cast<char>(data2);
    }
}
