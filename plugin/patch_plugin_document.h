#pragma once
// The plug-in's patch document: the document read from the library's own
// patch (CKelvortanDocVST over CContainer) as the plug-in shell sees it,
// and the host the document asks for its bytes and embedded libraries.
#include <memory>
#include <string>
#include <vector>

#include "document/patch_document.h"
#include "plugin/plugin_document.h"

class application_files;
class CContainer;
class PluginModule;

// Reads the patch bytes through the plug-in module and writes embedded
// module libraries with the application's file services.
class PluginPatchHost : public PatchDocumentHost {
public:
    PluginPatchHost(PluginModule& module, application_files& files, ApplicationLink* application);
    void ExtractModuleDlls(std::vector<std::unique_ptr<imbedded_file>>& files) override;
    bool FindEmbeddedPatch(const std::string& plugin_path, std::vector<uint8_t>& bytes, std::string& error) override;
    bool ReadLibraryPatch(const std::string& library_path, std::vector<uint8_t>& bytes) override;
    void StopSound() override;
    ApplicationLink* Application() override { return application_; }
    application_files& files() { return files_; }

private:
    PluginModule& module_;
    application_files& files_;
    ApplicationLink* application_;
};

// The container a host sees, over the document's first sub-container.
class kv_container_patch : public kv_patch_container {
public:
    explicit kv_container_patch(CContainer& container) : c_(container) {}
    std::string GetName() override;
    CDocOb* PanelDocument() override;
    bool FindMidiInputPlug() override;
    bool FindMidiOutputPlug() override;
    int32_t CountAudioPlugs(int32_t direction) override;
    bool AudioOutputPinName(int32_t n, std::string& name) override;
    std::vector<generic_parameter*> GetSortedParameters() override;
    generic_parameter* FindParameter(const std::string& name) override;
    bool SetEngineNormalised(generic_parameter* parameter, float value) override;
    void SetHostValue(generic_parameter* parameter, float value) override;
    void RecallInEngine(generic_parameter* parameter) override;
    bool HasPatchSelect() override;
    void SetCurrentProgram(int32_t program) override;
    std::string GetProgramName(int32_t program) override;
    void SetProgramName(int32_t program, const std::string& name) override;
    void CopyProgram(int32_t first, int32_t last) override;
    void LimitPrograms(int32_t count) override;
    int32_t GetChunk(void** data, bool is_preset) override;
    int32_t SetChunk(const void* data, int32_t size, bool is_preset) override;

    CContainer& container() { return c_; }

private:
    CContainer& c_;
};

class kv_patch_document : public kv_plugin_document {
public:
    // The process's plug-in module and file services.
    explicit kv_patch_document(ApplicationLink* application);
    kv_patch_document(PluginModule& module, application_files& files, ApplicationLink* application);
    ~kv_patch_document() override;

    bool LoadEmbeddedPatch(const std::string& plugin_path) override;
    int32_t GetUniqueId() override { return doc_.GetUniqueId(); }
    std::string GetVendorText() override { return doc_.vendor_text(); }
    std::string GetProductText() override { return doc_.product_text(); }
    std::string GetTextC() override { return doc_.text_c(); }
    int32_t GetProgramCount() override { return doc_.program_count(); }
    int32_t GetPluginFlags() override { return doc_.plugin_flags(); }
    bool GetCanMono() override { return doc_.can_mono(); }
    int32_t GetEditorWidth() override { return doc_.editor_width(); }
    int32_t GetEditorHeight() override { return doc_.editor_height(); }
    CUG* TopContainer() override;
    kv_patch_container* FirstSubContainer() override { return patch_.get(); }
    void WireHostIO() override;
    bool PrepareEngine(kv_engine_build_error& error) override;
    FileServices* Files() override;

    CKelvortanDocVST& document() { return doc_; }

private:
    std::unique_ptr<application_files> own_files_;
    PluginPatchHost host_;
    CKelvortanDocVST doc_;
    std::unique_ptr<kv_container_patch> patch_;
};

// Installs the real patch document as the plug-in's document factory.
void install_patch_document_factory();
