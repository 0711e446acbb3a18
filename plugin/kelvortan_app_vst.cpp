#include "plugin/kelvortan_app_vst.h"

#include <atomic>

#include "document/cug.h"
#include "document/module_registry.h"
#include "engine/kv_audio_master.h"
#include "engine/ug_base.h"
#include "gui/skins/skin_manager.h"
#include "plugin/kv_vst.h"
#include "plugin/kv_vst_editor.h"
#include "plugin/plugin_document.h"
#include "plugin/plugin_path.h"

namespace {
// Installed once by the first instance (or a test), read by every instance.
std::atomic<kv_document_factory> g_factory{nullptr};
}  // namespace

void set_plugin_document_factory(kv_document_factory factory) { g_factory.store(factory); }
kv_document_factory plugin_document_factory() { return g_factory.load(); }

CKelvortanAppVST::CKelvortanAppVST(KvVst* plugin) : plugin_(plugin) {}

CKelvortanAppVST::~CKelvortanAppVST() {
    DeleteEngine();
    FreeDocument();
}

bool CKelvortanAppVST::InitInstance() {
    const std::string path = plugin_library_path();
    ModuleRegistry& registry = GetModuleRegistry();
    // The file types' folders and the module-library folder lie beside the
    // plug-in library.
    if (!path.empty()) registry.SetPluginFilePath(path);
    CKelvortanAppBase::InitInstance();
    hosted_vendor_name_ = "Tolmaren";
    set_gui_thread();
    if (path.empty()) return false;
    // The folder named after the plug-in is not scanned: the module types
    // and hosted libraries are those the patch carries, registered as it is
    // read.
    // Skin folders lie in the "skins" folder beside the plug-in library: for
    // the skins of no document (each document tells its own set).
    const size_t cut = path.find_last_of("\\/");
    SkinManager::Instance().SetRootFolder((cut == std::string::npos ? std::string() : path.substr(0, cut + 1)) + "skins\\");
    return OpenDocument(path);
}

bool CKelvortanAppVST::OpenDocument(const std::string& plugin_path) {
    FreeDocument();
    const kv_document_factory factory = g_factory.load();
    if (!factory) return false;
    document_ = factory(*this);
    // The documents' files are read as the patch loads.
    set_file_services(document_ ? document_->Files() : nullptr);
    return document_ && document_->LoadEmbeddedPatch(plugin_path);
}

void CKelvortanAppVST::FreeDocument() {
    DeleteEngine();
    pending_list().Clear();
    set_engine_root(nullptr);
    set_file_services(nullptr);
    document_.reset();
}

void CKelvortanAppVST::wire_host_io() {
    if (document_) document_->WireHostIO();
}

void CKelvortanAppVST::GetDocumentStrings(std::string& first, std::string& second) {
    if (!document_) return;
    first = document_->GetVendorText();
    second = document_->GetTextC();
}

void CKelvortanAppVST::StartEngine(CUG* container) {
    if (IsEngineRunning()) CloseEngine();
    set_engine_root(container);
    if (plugin_) set_host_block_size(plugin_->getBlockSize());
    BuildEngine();
    KvAudioMaster* master = engine_master();
    if (!master || !container) return;
    master->open(container->engine_object());
    master->set_running(true);
    publish_engine();
}

void CKelvortanAppVST::CloseEngine() {
    // A built engine that never opened is dropped as well.
    if (!engine_master()) return;
    withdraw_engine();
    CUG* root = engine_root();
    if (IsEngineRunning() && root && root->engine_object()) root->engine_object()->close();
    engine_master()->set_running(false);
    DeleteEngine();
}

void CKelvortanAppVST::ApplyHostParameters() {
    if (plugin_) plugin_->apply_host_parameters();
}

void CKelvortanAppVST::OnIdle() {
    CKelvortanAppBase::OnIdle();
    if (plugin_) plugin_->take_host_values();
}

void CKelvortanAppVST::TransferPrograms(bool reads, const std::function<void()>& transfer) {
    if (plugin_)
        plugin_->transfer_programs(reads, transfer);
    else
        transfer();
}

void CKelvortanAppVST::StopEngine() {
    if (plugin_)
        plugin_->suspend();
    else
        CKelvortanAppBase::StopEngine();
}

void CKelvortanAppVST::RestartSound() {
    if (plugin_)
        plugin_->resume();
    else
        CKelvortanAppBase::RestartSound();
}

const VstTimeInfo* CKelvortanAppVST::get_host_time_info(int32_t filter) {
    return plugin_ ? plugin_->getTimeInfo(filter) : nullptr;
}

host_io_port* CKelvortanAppVST::host_io() { return plugin_; }

void CKelvortanAppVST::WaitForAudioExit() {
    if (plugin_) plugin_->wait_for_audio_exit();
}

void* CKelvortanAppVST::DialogOwnerWindow() {
    kv_vst_editor* editor = plugin_ ? plugin_->vst_editor() : nullptr;
    return editor && editor->is_view_open() ? editor->view_window() : nullptr;
}
