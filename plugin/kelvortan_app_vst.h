#pragma once
// The plug-in's application object: opens the patch stored with the
// library, starts the engine at the host's resume and closes it at suspend,
// and hands host parameter changes to the engine.
#include <functional>
#include <memory>
#include <string>

#include "plugin/kelvortan_app_base.h"

class KvVst;
class CKelvortanAppVST;

// Makes the patch document of one plug-in instance (null: this build has
// no document reader).
using kv_document_factory = std::unique_ptr<kv_plugin_document> (*)(CKelvortanAppVST& app);
void set_plugin_document_factory(kv_document_factory factory);
kv_document_factory plugin_document_factory();

class CKelvortanAppVST : public CKelvortanAppBase {
public:
    explicit CKelvortanAppVST(KvVst* plugin = nullptr);
    ~CKelvortanAppVST() override;

    void set_plugin(KvVst* plugin) { plugin_ = plugin; }
    KvVst* plugin() const { return plugin_; }

    bool InitInstance() override;
    bool OpenDocument(const std::string& plugin_path);
    void FreeDocument();
    void wire_host_io();

    // GUI thread, at resume and suspend.
    void StartEngine(CUG* container);
    void CloseEngine();

    kv_plugin_document* GetDocument() override { return document_.get(); }
    void GetDocumentStrings(std::string& first, std::string& second) override;
    void ApplyHostParameters() override;
    void OnIdle() override;
    // Stopping and restarting from the panel go through the plug-in's
    // suspend and resume.
    void StopEngine() override;
    void RestartSound() override;
    // Through the plug-in, which brings its host's values in first.
    void TransferPrograms(bool reads, const std::function<void()>& transfer) override;

    // The editor's view window while the editor is open.
    void* DialogOwnerWindow() override;

    const VstTimeInfo* get_host_time_info(int32_t filter) override;
    // The plug-in object, which the host input and output modules meet.
    host_io_port* host_io() override;

    const std::string& hosted_vendor_name() const { return hosted_vendor_name_; }

protected:
    void WaitForAudioExit() override;

private:
    KvVst* plugin_;
    std::unique_ptr<kv_plugin_document> document_;
    std::string hosted_vendor_name_;
};
