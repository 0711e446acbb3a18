#include "plugin/kelvortan_app_base.h"

#include "gui/skins/gamma_tables.h"
#include "platform/gdiplus.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <new>

#include "document/command_mgr.h"
#include "document/cug.h"
#include "document/doc_ob.h"
#include "document/message_box.h"
#include "document/module_registry.h"
#include "engine/engine_build.h"
#include "engine/kv_audio_master.h"
#include "engine/kv_exception.h"
#include "engine/ug_base.h"
#include "plugin/plugin_document.h"
#include "plugin/plugin_library.h"

namespace {
std::string container_name_of(CDocOb* d) {
    CDocOb* parent = d ? d->GetParent() : nullptr;
    return parent ? parent->GetName() : std::string("?");
}

// A module of a build error by its document's name, or by its class.
std::string module_name_of(CDocOb* d, ug_base* u) {
    if (d) return d->GetName();
    if (u) return u->message_title();
    return "?";
}
}  // namespace

namespace {
// The plug-in's undo side: it keeps no checkpoints.
struct NoUndo : UndoHost {
    CKelvortanDocBase* UndoDocument() override { return nullptr; }
};
NoUndo g_no_undo;
}  // namespace

CKelvortanAppBase::CKelvortanAppBase()
    : command_mgr_(std::make_unique<CommandMgr>(&g_no_undo, false)), gui_thread_(std::this_thread::get_id()) {}

CKelvortanAppBase::~CKelvortanAppBase() {
    pending_.Clear();
}

void CKelvortanAppBase::SetSampleRate(float rate) { sample_rate_.store(rate); }

bool CKelvortanAppBase::InitInstance() {
    GetModuleRegistry().InitFileTypes();
    // Before any panel is painted: the blitters' gamma tables and, where it
    // can be loaded, GDI+ for anti-aliased lines.
    InitGammaTables();
    gdiplus_start();
    return true;
}

std::string CKelvortanAppBase::GetVendorString() {
    std::string first, second;
    GetDocumentStrings(first, second);
    return first;
}

std::string CKelvortanAppBase::plugin_folder() { return get_plugin_folder(); }

void CKelvortanAppBase::SetDebugFlag(int32_t bit, bool on) {
    if (on)
        debug_options_ |= bit;
    else
        debug_options_ &= ~bit;
}

// ---- messages and refreshes ------------------------------------------------------------------

void CKelvortanAppBase::queue_message(const std::string& text) {
    {
        std::lock_guard<std::mutex> lock(message_mutex_);
        messages_.push_back(text);
    }
    pending_.Push(this);
}

size_t CKelvortanAppBase::QueuedMessageCount() {
    std::lock_guard<std::mutex> lock(message_mutex_);
    return messages_.size();
}

void CKelvortanAppBase::ShowQueuedMessages() {
    for (;;) {
        std::string text;
        {
            std::lock_guard<std::mutex> lock(message_mutex_);
            if (messages_.empty()) break;
            text = std::move(messages_.front());
            messages_.pop_front();
        }
        show_message_box(text);
    }
    if (master_ && !master_->is_running()) DeleteEngine();
}

void CKelvortanAppBase::request_gui_update(CUG* document) {
    if (!document || document->IsPending()) return;
    document->SetPending(true);
    pending_.Push(document, document);
}

void CKelvortanAppBase::OnIdle() {
    if (!OnGuiThread()) return;
    gui_work_.deliver();
    pending_.Drain();
    std::vector<CDocOb*> walk;
    {
        std::lock_guard<std::mutex> lock(idle_mutex_);
        walk = idle_clients_;
    }
    for (CDocOb* c : walk) {
        // A client may drop others (or itself) from inside its refresh.
        if (!IsIdleClient(c)) continue;
        if (!c->OnIdleRefresh()) RemoveIdleClient(c);
    }
}

bool CKelvortanAppBase::IsIdleClient(CDocOb* object) {
    std::lock_guard<std::mutex> lock(idle_mutex_);
    return std::find(idle_clients_.begin(), idle_clients_.end(), object) != idle_clients_.end();
}

void CKelvortanAppBase::AddIdleClient(CDocOb* object) {
    if (!object) return;
    if (OnGuiThread() && !object->OnIdleRefresh()) return;
    std::lock_guard<std::mutex> lock(idle_mutex_);
    if (std::find(idle_clients_.begin(), idle_clients_.end(), object) == idle_clients_.end())
        idle_clients_.push_back(object);
}

void CKelvortanAppBase::RemoveIdleClient(CDocOb* object) {
    std::lock_guard<std::mutex> lock(idle_mutex_);
    auto at = std::find(idle_clients_.begin(), idle_clients_.end(), object);
    if (at != idle_clients_.end()) idle_clients_.erase(at);
}

// ---- shared tables -----------------------------------------------------------------------------

void CKelvortanAppBase::get_table(const std::string& name, LookupTable*& table, int32_t key, bool integer) {
    table = tables_.get_table(name, key, integer);
}

// ---- engine ------------------------------------------------------------------------------------

bool CKelvortanAppBase::IsEngineRunning() { return master_ && master_->is_running(); }

bool CKelvortanAppBase::BuildEngine() {
    kv_plugin_document* doc = GetDocument();
    if (!engine_root_ || master_ || !doc) return false;
    master_ = std::make_unique<KvAudioMaster>(this, sample_rate(), host_block_size_);
    if (!BeforeEngineBuild()) return false;
    kv_engine_build_error error;
    bool built = false;
    try {
        EngineBuildScope scope(master_.get());
        engine_root_->CreateEngineObject();
        built = doc->PrepareEngine(error);
    } catch (const KvException& e) {
        // Raised while the units were made: the containers have deleted
        // what they built, the units named in it among them.
        error = kv_engine_build_error{e.code, nullptr, nullptr, e.user_text()};
    } catch (const std::bad_alloc&) {
        error = kv_engine_build_error{};
        show_message_box("Out of memory: the patch can't be started.");
    } catch (const std::exception& e) {
        error = kv_engine_build_error{};
        show_message_box(e.what());
    }
    if (built) return true;
    show_build_error(error);
    DeleteEngine();
    return false;
}

void CKelvortanAppBase::show_build_error(const kv_engine_build_error& error) {
    if (error.code == 1) {
        ug_base* first_ug = error.first;
        if (first_ug && !first_ug->document()) first_ug = first_ug->first_downstream_with_document();
        CUG* first = first_ug ? first_ug->document() : nullptr;
        CUG* second = error.second ? error.second->document() : nullptr;
        const char* suffix = (first && second && second->MarkFeedbackWiresTo(first)) ? " (highlighed in red)" : "";
        const std::string text = std::string("This patch contains a FEEDBACK path") + suffix + ", Please remove.\n " +
                                 container_name_of(first) + "." + module_name_of(first, first_ug ? first_ug : error.first) +
                                 " -> " + container_name_of(second) + "." + module_name_of(second, error.second);
        show_message_box(text);
    } else if (error.code == 2) {
        show_message_box(!error.message.empty()
                             ? error.message
                             : "ERROR: You have more than one 'MidiToCv', 'Soundfont Player', or 'Drum Trigger' in "
                               "same container (or in a sub-container).");
    }
}

void CKelvortanAppBase::publish_engine() { live_master_.store(master_.get()); }

void CKelvortanAppBase::withdraw_engine() {
    if (!live_master_.exchange(nullptr)) return;
    WaitForAudioExit();
}

void CKelvortanAppBase::DeleteEngine() {
    if (!master_) return;
    withdraw_engine();
    pending_.Clear();
    ug_base* e = engine_root_ ? engine_root_->engine_object() : nullptr;
    if (engine_root_) engine_root_->ForgetEngineObject();
    delete e;
    master_.reset();
    ShowQueuedMessages();
    AfterEngineDeleted();
}

void CKelvortanAppBase::StopEngine() {
    if (!master_) return;
    master_->close_gui_queue();
    int waits = 0;
    while (master_->is_running() && waits < 300) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ++waits;
    }
    if (waits > 98) {
        show_message_box("The Sound Engine is not responding, please save any work and Exit", MessageIcon::exclamation);
        return;
    }
    DeleteEngine();
}

void CKelvortanAppBase::StartEngineThread(CUG* container) {
    if (master_ && master_->is_running()) {
        StopEngine();
        if (master_) StopEngine();
    }
    engine_root_ = container;
    BuildEngine();
}

void CKelvortanAppBase::RestartSound() {
    if (kv_plugin_document* doc = GetDocument()) StartEngineThread(doc->TopContainer());
}

void CKelvortanAppBase::ToggleSound() {
    if (IsEngineRunning())
        StopEngine();
    else
        RestartSound();
}
