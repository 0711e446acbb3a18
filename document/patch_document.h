#pragma once
// The patch document: the top container of the patch and the plug-in
// settings its header carries (unique id, vendor and product, program
// count, synth and mono flags, editor size). Read once from the plug-in
// library's own patch; never written.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/document_link.h"
#include "document/imbedded_file.h"

class CArchive;
class CContainer;
class SkinManager;

// What the document asks of the application while it loads.
class PatchDocumentHost {
public:
    virtual ~PatchDocumentHost() = default;
    // Takes the document's embedded files (module libraries are written
    // out and registered); `files` may be left empty.
    virtual void ExtractModuleDlls(std::vector<std::unique_ptr<imbedded_file>>& files) = 0;
    // The plug-in's patch: its resource (unscrambled) or the ".dat" file
    // beside it. False with `error` set to the message to show.
    virtual bool FindEmbeddedPatch(const std::string& plugin_path, std::vector<uint8_t>& bytes,
                                   std::string& error) = 0;
    // The patch resource of another library, opened as data by its path.
    virtual bool ReadLibraryPatch(const std::string& library_path, std::vector<uint8_t>& bytes) = 0;
    virtual void StopSound() {}
    virtual ApplicationLink* Application() { return nullptr; }
};

class CKelvortanDocBase : public DocumentLink {
public:
    static constexpr int32_t kNewestRefusedVersion = 94995;
    static constexpr int32_t kMaxEditorSize = 8192;

    explicit CKelvortanDocBase(PatchDocumentHost* host);
    ~CKelvortanDocBase() override;
    CKelvortanDocBase(const CKelvortanDocBase&) = delete;
    CKelvortanDocBase& operator=(const CKelvortanDocBase&) = delete;

    virtual void Close();
    virtual int32_t NewPatch();
    virtual bool Clear() { return false; }
    void SetModified(bool) override {}
    void Notify(int32_t, CDocOb*) override {}
    // Every hosted-library module of the patch reloads when its library's
    // file changed (nothing starts this pass in the plug-in).
    virtual void OnFileUpdate();
    void OpenWindow(CDocOb*, int32_t, const std::string&, int32_t) override {}
    ApplicationLink* Application() override { return host_ ? host_->Application() : nullptr; }

    // Clears the document and reads the plug-in's patch. True when a root
    // container exists afterwards. Any error is shown once and leaves no
    // root.
    bool LoadEmbeddedPatch(const std::string& plugin_path);
    // Reads a whole document from the archive. False when the file is
    // refused or a referenced library cannot be read; archive errors pass
    // to the caller (and `root` is then left empty).
    bool ReadDocument(CArchive& ar, std::unique_ptr<CContainer>& root, int32_t load_flag);

    // Undo snapshots of the root in a memory file. Document objects only
    // read, so SaveSnapshot ends with the archive's write-only error; the
    // memory file keeps what it held unless the whole write succeeds.
    void SaveSnapshot(std::vector<uint8_t>& memory_file);
    // Replaces the root by the container the memory file holds (the views it
    // had open are reopened). False without a root or when the file holds no
    // container; archive errors pass to the caller. On any failure the root
    // stays as it was.
    bool RestoreSnapshot(const std::vector<uint8_t>& memory_file);

    // The first child of the root that is a container: the plug-in's patch.
    CContainer* FirstSubContainer() const;
    CContainer* root() const { return root_.get(); }
    int32_t GetUniqueId() const;

    // Header values.
    int32_t file_version() const { return file_version_; }
    const std::string& id_text() const { return id_text_; }
    const std::string& product_text() const { return product_text_; }
    const std::string& vendor_text() const { return vendor_text_; }
    const std::string& header_text() const { return header_text_; }
    const std::string& text_a() const { return text_a_; }
    const std::string& text_b() const { return text_b_; }
    const std::string& text_c() const { return text_c_; }
    const std::string& text_d() const { return text_d_; }
    // The text the panel's about box shows: text B, the header text that the
    // plug-in's own load keeps from version 58 on; empty when there is none.
    const std::string& about_text() const { return text_b_; }
    bool flag_a() const { return flag_a_; }
    bool flag_b() const { return flag_b_; }
    bool can_mono() const { return can_mono_; }
    bool copy_hosted_libraries() const { return copy_hosted_; }
    int32_t plugin_flags() const { return plugin_flags_; }
    bool is_synth() const { return (plugin_flags_ & 1) != 0; }
    bool stereo_outputs() const { return (plugin_flags_ & 2) != 0; }
    // 1 to 128.
    int32_t program_count() const { return program_count_; }
    int32_t has_skin() const { return has_skin_; }
    // 0 when the file names none; else 1 to kMaxEditorSize.
    int32_t editor_width() const { return editor_width_; }
    int32_t editor_height() const { return editor_height_; }

protected:
    void delete_root();

private:
    void read_header(CArchive& ar, int32_t v, int32_t load_flag);

    PatchDocumentHost* host_;
    // The document's own skins (what its skin blocks held), read and found
    // while the document reads; before the root, whose containers point at
    // them.
    std::unique_ptr<SkinManager> skins_;
    std::unique_ptr<CContainer> root_;
    bool flag_a_ = false;
    std::string id_text_;
    std::string text_a_;
    bool flag_b_ = false;
    bool can_mono_ = true;
    bool copy_hosted_ = false;
    std::string text_b_;
    std::string text_c_;
    std::string product_text_;
    std::string vendor_text_;
    std::string text_d_;
    int32_t plugin_flags_ = 0;
    int32_t program_count_ = 64;
    int32_t has_skin_ = 0;
    int32_t editor_width_ = 0;
    int32_t editor_height_ = 0;
    std::string header_text_;
    int32_t file_version_ = 94994;
};

// The plug-in's document.
class CKelvortanDocVST : public CKelvortanDocBase {
public:
    explicit CKelvortanDocVST(PatchDocumentHost* host) : CKelvortanDocBase(host) {}
    ~CKelvortanDocVST() override { delete_root(); }
    bool Clear() override {
        delete_root();
        return false;
    }
};
