#pragma once
// The application object inside one plug-in instance: the engine master
// while an engine exists, the pending list, idle clients, messages queued
// by engine modules and the shared lookup tables. It builds and deletes the
// engine and runs the GUI thread's idle work.
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "document/deferred_notifications.h"
#include "document/document_link.h"
#include "document/refreshable.h"
#include "engine/engine_application.h"
#include "engine/lookup_registry.h"
#include "plugin/pending_list.h"

class CDocOb;
class CUG;
class KvAudioMaster;
class LookupTable;
class kv_plugin_document;
struct kv_engine_build_error;

class CKelvortanAppBase : public Refreshable, public engine_application, public ApplicationLink {
public:
    CKelvortanAppBase();
    ~CKelvortanAppBase() override;
    CKelvortanAppBase(const CKelvortanAppBase&) = delete;
    CKelvortanAppBase& operator=(const CKelvortanAppBase&) = delete;

    // The refresh of the application: its queued messages.
    void Refresh() override { ShowQueuedMessages(); }
    // Shows every queued message (GUI thread, no lock held); then deletes an
    // engine that no longer runs.
    virtual void ShowQueuedMessages();
    virtual void GetDocumentStrings(std::string& first, std::string& second) {}
    virtual void AfterEngineDeleted() {}
    // GUI thread: what other threads left for the panel, pending
    // refreshes, then idle clients. On another thread it does nothing.
    virtual void OnIdle();
    // The sample rate the next engine of this instance is built for (each
    // instance keeps its own: another's rate never reaches this engine).
    virtual void SetSampleRate(float rate);
    // The largest scrolled panel.
    KvSize GetMaxViewSize() override { return {1000, 1000}; }
    virtual bool InitInstance();
    virtual bool BeforeEngineBuild() { return true; }
    virtual kv_plugin_document* GetDocument() = 0;
    virtual void ApplyHostParameters() {}

    std::string GetVendorString();

    // ---- engine (GUI thread)
    // Master and unit-generator tree for the engine root, not opened.
    bool BuildEngine();
    void DeleteEngine();
    bool IsEngineRunning() override;
    virtual void StopEngine();
    void StopSound() override { StopEngine(); }
    virtual void StartEngineThread(CUG* container);
    void RestartSound() override;
    void ToggleSound();
    KvAudioMaster* engine_master() const { return master_.get(); }
    // The engine handed to the audio thread: set once it is built, opened
    // and running, emptied before it is closed or deleted. The audio thread
    // reaches the engine only through this.
    KvAudioMaster* live_engine_master() const { return live_master_.load(); }
    bool has_live_engine() const { return live_master_.load() != nullptr; }
    CUG* engine_root() const { return engine_root_; }
    // Host block size the next build chooses its sub-block size for.
    void set_host_block_size(int32_t frames) { host_block_size_ = frames; }

    // ---- GUI-thread services
    PendingList& pending_list() { return pending_; }
    void AddIdleClient(CDocOb* object);
    void RemoveIdleClient(CDocOb* object);
    bool IsIdleClient(CDocOb* object);
    int32_t GetGridSize() const override { return snap_ ? 8 : 1; }
    bool GetSnap() const override { return snap_; }
    void SetSnap(bool on) override { snap_ = on; }
    CommandMgr* GetCommandManager() override { return command_mgr_.get(); }
    void SetDebugFlag(int32_t bit, bool on);
    bool GetDebugFlag(int32_t bit) const { return (debug_options_ & bit) != 0; }
    bool OnGuiThread() const override { return std::this_thread::get_id() == gui_thread_.load(); }
    // The calling thread becomes the GUI thread (the editor opens on it).
    void set_gui_thread() { gui_thread_.store(std::this_thread::get_id()); }
    // What the panel's listeners are sent, and the message boxes asked for,
    // on other threads: delivered at the next idle call.
    deferred_notifications& gui_work() { return gui_work_; }
    // The deferral a host call on the calling thread works under: null on
    // the GUI thread.
    deferred_notifications* gui_work_off_gui_thread() { return OnGuiThread() ? nullptr : &gui_work_; }
    size_t QueuedMessageCount();

    // ---- shared tables
    void get_table(const std::string& name, LookupTable*& table, int32_t key, bool integer);

    // ---- engine_application
    void queue_message(const std::string& text) override;
    void apply_host_parameters() override { ApplyHostParameters(); }
    void request_gui_update(CUG* document) override;
    void post_gui_refresh(Refreshable* task) override { pending_.Push(task); }
    lookup_table_registry& shared_tables() override { return tables_; }
    const VstTimeInfo* get_host_time_info(int32_t filter) override { return nullptr; }
    std::string vendor_text() override { return GetVendorString(); }
    std::string plugin_folder() override;

    // ---- ApplicationLink
    void ShowHelpTopic(const std::string& anchor) override {}
    void RequestRefresh(CDocOb* object) override { AddIdleClient(object); }
    void CancelRefresh(CDocOb* object) override { RemoveIdleClient(object); }
    FileServices* Files() override { return files_; }

    // ---- file services of documents and engine modules (not owned)
    FileServices* files() override { return files_; }
    void set_file_services(FileServices* files) { files_ = files; }

    float sample_rate() const { return sample_rate_.load(); }

protected:
    // GUI thread: hands the running engine to the audio thread; takes it
    // back and returns once the audio thread has left it.
    void publish_engine();
    void withdraw_engine();
    // Returns once no audio call that may have seen the engine runs.
    virtual void WaitForAudioExit() {}
    void set_engine_root(CUG* root) { engine_root_ = root; }
    // The message for a failed build.
    void show_build_error(const kv_engine_build_error& error);

private:
    // First: it outlives everything that may keep work in it.
    deferred_notifications gui_work_;
    PendingList pending_;
    // Disabled: the plug-in takes no undo checkpoints.
    std::unique_ptr<CommandMgr> command_mgr_;
    std::atomic<std::thread::id> gui_thread_;
    bool snap_ = true;
    std::mutex idle_mutex_;
    std::vector<CDocOb*> idle_clients_;
    std::mutex message_mutex_;
    std::deque<std::string> messages_;
    std::unique_ptr<KvAudioMaster> master_;
    std::atomic<KvAudioMaster*> live_master_{nullptr};
    CUG* engine_root_ = nullptr;
    int32_t host_block_size_ = 1024;
    std::atomic<float> sample_rate_{44100.0f};
    lookup_table_registry tables_;
    int32_t debug_options_ = 4;
    FileServices* files_ = nullptr;
};
