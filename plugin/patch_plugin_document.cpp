#include "plugin/patch_plugin_document.h"

#include "document/container.h"
#include "document/control.h"
#include "document/module_registry.h"
#include "document/patch_source.h"
#include "document/pin_types.h"
#include "document/plug.h"
#include "document/programs/program_chunk.h"
#include "engine/kv_exception.h"
#include "engine/ug_control.h"
#include "platform/plugin_module.h"
#include "plugin/application_files.h"
#include "plugin/kelvortan_app_vst.h"

// ---- host --------------------------------------------------------------------------------------

PluginPatchHost::PluginPatchHost(PluginModule& module, application_files& files, ApplicationLink* application)
    : module_(module), files_(files), application_(application) {}

void PluginPatchHost::ExtractModuleDlls(std::vector<std::unique_ptr<imbedded_file>>& files) {
    files_.ExtractModuleDlls(files);
}

bool PluginPatchHost::FindEmbeddedPatch(const std::string& plugin_path, std::vector<uint8_t>& bytes,
                                        std::string& error) {
    PatchBytes patch = load_embedded_patch_bytes(plugin_path, module_);
    if (!patch.found) {
        error = patch.error;
        return false;
    }
    bytes = std::move(patch.bytes);
    return true;
}

bool PluginPatchHost::ReadLibraryPatch(const std::string& library_path, std::vector<uint8_t>& bytes) {
    PatchBytes patch = read_library_patch_bytes(library_path, module_);
    if (!patch.found) return false;
    bytes = std::move(patch.bytes);
    return true;
}

void PluginPatchHost::StopSound() {
    if (application_) application_->StopSound();
}

// ---- patch container ---------------------------------------------------------------------------

std::string kv_container_patch::GetName() { return c_.GetName(); }
CDocOb* kv_container_patch::PanelDocument() { return &c_; }
bool kv_container_patch::FindMidiInputPlug() { return c_.FindMidiInputPlug() != nullptr; }
bool kv_container_patch::FindMidiOutputPlug() { return c_.FindMidiOutputPlug() != nullptr; }
int32_t kv_container_patch::CountAudioPlugs(int32_t direction) { return c_.CountAudioPlugs(direction); }

bool kv_container_patch::AudioOutputPinName(int32_t n, std::string& name) {
    int32_t k = 0;
    for (CPlug2* p : c_.pins()) {
        if (p->IsUnusedSpare() || p->GetDirection() != DR_OUT || p->GetDatatype() != DT_FSAMPLE) continue;
        if (k++ == n) {
            name = p->GetName();
            return true;
        }
    }
    return false;
}

std::vector<generic_parameter*> kv_container_patch::GetSortedParameters() { return ::GetSortedParameters(c_); }

generic_parameter* kv_container_patch::FindParameter(const std::string& name) { return c_.FindParameter(name, false); }

namespace {
ug_control* control_unit_of(generic_parameter* parameter) {
    auto* control = dynamic_cast<CControl*>(parameter);
    return control ? dynamic_cast<ug_control*>(control->engine_object()) : nullptr;
}
}  // namespace

bool kv_container_patch::SetEngineNormalised(generic_parameter* parameter, float value) {
    ug_control* unit = control_unit_of(parameter);
    if (!unit) return false;
    unit->queue_host_value(value);
    return true;
}

void kv_container_patch::SetHostValue(generic_parameter* parameter, float value) {
    if (!parameter) return;
    if (control_unit_of(parameter))
        static_cast<CControl*>(parameter)->SetNormalisedBesideEngine(value);
    else
        parameter->set_normalised(value);
}

void kv_container_patch::RecallInEngine(generic_parameter* parameter) {
    if (control_unit_of(parameter)) static_cast<CControl*>(parameter)->RecallInEngine();
}

bool kv_container_patch::HasPatchSelect() { return c_.HasPatchSelect(); }
void kv_container_patch::SetCurrentProgram(int32_t program) { c_.SetCurrentProgram(program); }

std::string kv_container_patch::GetProgramName(int32_t program) {
    return program >= 0 && program < kProgramCount ? c_.GetProgramName(program) : std::string();
}

void kv_container_patch::SetProgramName(int32_t program, const std::string& name) {
    if (program >= 0 && program < kProgramCount) c_.SetProgramName(program, name);
}

void kv_container_patch::CopyProgram(int32_t first, int32_t last) { c_.CopyProgram(first, last); }
void kv_container_patch::LimitPrograms(int32_t count) { c_.LimitSelectablePrograms(count); }
int32_t kv_container_patch::GetChunk(void** data, bool is_preset) { return c_.GetChunk(data, is_preset); }
int32_t kv_container_patch::SetChunk(const void* data, int32_t size, bool is_preset) {
    return c_.SetChunk(data, size, is_preset);
}

// ---- document ----------------------------------------------------------------------------------

kv_patch_document::kv_patch_document(ApplicationLink* application)
    : own_files_(std::make_unique<application_files>()),
      host_(plugin_module(), *own_files_, application),
      doc_(&host_) {}

kv_patch_document::kv_patch_document(PluginModule& module, application_files& files, ApplicationLink* application)
    : host_(module, files, application), doc_(&host_) {}

kv_patch_document::~kv_patch_document() {
    patch_.reset();
    doc_.Clear();
}

bool kv_patch_document::LoadEmbeddedPatch(const std::string& plugin_path) {
    patch_.reset();
    if (!doc_.LoadEmbeddedPatch(plugin_path)) return false;
    if (CContainer* sub = doc_.FirstSubContainer()) patch_ = std::make_unique<kv_container_patch>(*sub);
    return true;
}

CUG* kv_patch_document::TopContainer() { return doc_.root(); }

FileServices* kv_patch_document::Files() { return &host_.files(); }

void kv_patch_document::WireHostIO() {
    CContainer* top = doc_.root();
    CContainer* patch = doc_.FirstSubContainer();
    if (!top || !patch) return;
    ModuleRegistry& registry = GetModuleRegistry();
    auto add = [&](const char* type) -> CUG* {
        CDocOb* made = registry.CreateModule(type);
        auto* module = dynamic_cast<CUG*>(made);
        if (!module) {
            delete made;
            return nullptr;
        }
        if (!top->AddChild(module)) {
            delete module;
            return nullptr;
        }
        return module;
    };
    CUG* out = add("VST Output");
    CUG* in = add("VST Input");
    if (!out || !in) return;
    const std::vector<CPlug2*> pins = patch->pins();  // wiring grows no pins of the patch
    for (CPlug2* pin : pins) {
        if (pin->IsUnusedSpare()) continue;
        const bool output = pin->GetDirection() == DR_OUT;
        CPlug2* target = nullptr;
        if (pin->GetDatatype() == DT_FSAMPLE) {
            CUG* m = output ? out : in;
            target = m->PlugCount() > 0 ? m->PlugAt(m->PlugCount() - 1) : nullptr;
        } else if (pin->GetDatatype() == DT_MIDI) {
            target = output ? out->FindPlug("MIDI In") : in->FindPlug("MIDI Out");
        }
        if (target) pin->ConnectPins(target);
    }
}

bool kv_patch_document::PrepareEngine(kv_engine_build_error& error) {
    CContainer* top = doc_.root();
    if (!top) return false;
    try {
        top->PrepareEngine();
    } catch (const KvException& e) {
        error.code = e.code;
        error.first = e.ug1;
        error.second = e.ug2;
        error.message = e.user_text();
        return false;
    }
    return true;
}

namespace {
std::unique_ptr<kv_plugin_document> make_patch_document(CKelvortanAppVST& app) {
    return std::make_unique<kv_patch_document>(&app);
}
}  // namespace

void install_patch_document_factory() { set_plugin_document_factory(&make_patch_document); }
