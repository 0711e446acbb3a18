/*
 * Owns the container tree of a patch and replaces it by creating, loading or restoring one. A load
 * reads the version number, then the header, then the root object, and the version decides which
 * header fields are in the stream. Afterwards the tree is linked to the document, upgraded if old,
 * and finished with AfterLoad. Snapshots hold the root object alone and are read as the current
 * version.
 */
#include "document/patch_document.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "common/fourcc.h"
#include "common/paths.h"
#include "document/archive/archive.h"
#include "document/archive/archive_exception.h"
#include "document/archive/byte_source.h"
#include "document/container.h"
#include "document/node_visitor.h"
#include "document/line.h"
#include "document/load_version.h"
#include "document/message_box.h"
#include "document/module_registry.h"
#include "document/patch_source.h"
#include "document/reading_document.h"
#include "gui/skins/skin_manager.h"

namespace {

std::string newer_version_text(int32_t v) {
    char text[200];
    // The version is stored in hundredths, so 1234 is shown as V12.34.
    std::snprintf(text, sizeof text,
                  "Load Cancelled.  File created by a newer version of Kelvortan (V%.2f). See Kelvortan web site for "
                  "latest version.",
                  static_cast<double>(static_cast<float>(v) * 0.01f));
    return text;
}

}  // namespace

CKelvortanDocBase::CKelvortanDocBase(PatchDocumentHost* host) : host_(host), skins_(std::make_unique<SkinManager>()) {}

// The tree goes first, while the skin manager and the other members still exist, whatever order
// they are declared in.
CKelvortanDocBase::~CKelvortanDocBase() { delete_root(); }

void CKelvortanDocBase::delete_root() { root_.reset(); }

void CKelvortanDocBase::Close() {
    // Sound stops before the tree is deleted, so the host is not left playing modules that are
    // gone.
    if (host_) host_->StopSound();
    delete_root();
    SetModified(false);
}

int32_t CKelvortanDocBase::NewPatch() {
    // Makes this document's skins the current ones while the container is built.
    SkinManagerScope skins(skins_.get());
    CDocOb* made = GetModuleRegistry().CreateModule("Container");
    auto* container = dynamic_cast<CContainer*>(made);
    // Either nothing was made or it is not a container; deleting null is harmless, and the current
    // patch stays open.
    if (!container) {
        delete made;
        return 0;
    }
    delete_root();
    root_.reset(container);
    container->SetName("Main");
    container->SetDocument(this);
    SetModified(false);
    return 1;
}

void CKelvortanDocBase::OnFileUpdate() {
    if (!root_) return;
    vi_OnFileUpdate visitor;
    visitor.Walk(*root_);
}

// Looks at direct children only, in list order; a container nested deeper is not found.
CContainer* CKelvortanDocBase::FirstSubContainer() const {
    if (!root_) return nullptr;
    for (CDocOb* child : root_->children())
        if (auto* c = dynamic_cast<CContainer*>(child)) return c;
    return nullptr;
}

int32_t CKelvortanDocBase::GetUniqueId() const { return text_to_fourcc(id_text_); }

bool CKelvortanDocBase::LoadEmbeddedPatch(const std::string& plugin_path) {
    Clear();
    delete_root();
    // The skin folders lie in the "skins" folder beside the plug-in library.
    const size_t cut = plugin_path.find_last_of("\\/");
    // The cut keeps the separator: "C:\plug\synth.dll" gives "C:\plug\skins\", and a bare file
    // name gives the relative "skins\".
    skins_->SetRootFolder((cut == std::string::npos ? std::string() : plugin_path.substr(0, cut + 1)) + "skins\\");
    std::vector<uint8_t> bytes;
    std::string error;
    // The previous patch is already gone at this point, so a failure leaves the document without a
    // root.
    if (!host_ || !host_->FindEmbeddedPatch(plugin_path, bytes, error)) {
        show_message_box(error, MessageIcon::exclamation);
        return false;
    }
    std::unique_ptr<CContainer> root;
    try {
        MemorySource source(bytes.data(), bytes.size());
        CArchive ar(source);
        ReadDocument(ar, root, 1);
    } catch (const CArchiveException& e) {
        // Drops a tree that was only partly read, so that it never becomes the document's root.
        root.reset();
        show_message_box(e.what(), MessageIcon::exclamation);
    } catch (const std::bad_alloc&) {
        root.reset();
        show_message_box("Out of memory reading the patch.", MessageIcon::exclamation);
    }
    root_ = std::move(root);
    // Judged by the root and not by ReadDocument's result, which can be true with a null root.
    return root_ != nullptr;
}

bool CKelvortanDocBase::ReadDocument(CArchive& ar, std::unique_ptr<CContainer>& root, int32_t load_flag) {
    SkinManagerScope skins(skins_.get());
    // The list is static and shared between loads; wires left from an earlier file would otherwise
    // mix with this one's.
    CLine2::OldFileWires().clear();
    root.reset();

    const std::string source_name = ar.SourceFileName();
    // The archive only names a library here. The host supplies the patch's bytes, and a second
    // pass reads them with flag 0, so that header's texts and flags are kept.
    if (names_patch_library(source_name)) {
        std::vector<uint8_t> bytes;
        if (!host_ || !host_->ReadLibraryPatch(source_name, bytes)) return false;
        MemorySource source(bytes.data(), bytes.size());
        CArchive inner(source);
        return ReadDocument(inner, root, 0);
    }

    const int32_t v = ar.ReadInt();
    file_version_ = v;
    // Tested before anything else is read, since the layout of a newer file is unknown. The limit
    // itself is refused too.
    if (v >= kNewestRefusedVersion) {
        show_message_box(newer_version_text(v), MessageIcon::information);
        file_version_ = kCurrentFileVersion;
        return false;
    }
    // Objects choose their own layout by get_load_version while they are read, as
    // CPanelBox2::Serialize does, so this must be in place before the root is read.
    LoadVersionScope version(v);
    // Its modules reach the application while they are read.
    ReadingDocumentScope reading(this);
    read_header(ar, v, load_flag);

    root.reset(ar.ReadObjectOf<CContainer>());
    if (root) root->SetDocument(this);
    // Versions 11 to 15 have a text after the root; it is read and dropped.
    if (v > 10 && v < 16) ar.ReadString();
    if (root) {
        // The upgrade runs before AfterLoad, so AfterLoad works on a tree already brought to the
        // current form.
        if (v < kCurrentFileVersion) root->UpgradeAfterLoad(v);
        root->AfterLoad();
    }
    file_version_ = kCurrentFileVersion;
    SetModified(false);
    return true;
}

// Reads the fields strictly in stream order. A field that is not wanted must still be read, or
// every later one would start at the wrong byte; load_flag therefore decides only whether some
// values are stored, not whether they are read.
void CKelvortanDocBase::read_header(CArchive& ar, int32_t v, int32_t load_flag) {
    const bool keep = load_flag == 0;
    if (v > 82) {
        std::vector<std::unique_ptr<imbedded_file>> files;
        const uint32_t count = ar.ReadCount();
        for (uint32_t i = 0; i < count; ++i) {
            std::unique_ptr<imbedded_file> f(ar.ReadObjectOf<imbedded_file>());
            if (f) files.push_back(std::move(f));
        }
        if (host_) host_->ExtractModuleDlls(files);
    }
    if (v > 15 && v < 49) ar.ReadString();
    // Versions 21 to 47 carry three blocks of 60 bytes, 180 in all, which are skipped; a short
    // read ends the load with an exception.
    if (v > 20 && v < 48) {
        uint8_t discard[60];
        for (int i = 0; i < 3; ++i)
            if (ar.ReadRaw(discard, sizeof discard) != sizeof discard)
                throw_archive_error(CArchiveException::endOfFile, "header block");
    }
    std::string text = ar.ReadString();
    if (keep) header_text_ = text;
    if (v > 8) {
        const bool a = ar.ReadInt() != 0;
        if (keep) flag_a_ = a;
    } else if (keep) {
        flag_a_ = false;
    }
    // Versions 20 to 94959 have a number here that is dropped.
    if (v > 19 && v < 94960) ar.ReadInt();
    if (v > 44) {
        const bool copy = ar.ReadInt() != 0;
        if (keep) copy_hosted_ = copy;
    }
    // Set before the version tests, so a file of version 55 or older ends with these values and
    // not with those of the document read before.
    id_text_.clear();
    text_b_.clear();
    flag_b_ = false;
    can_mono_ = true;
    plugin_flags_ = 0;
    program_count_ = 16;
    has_skin_ = 0;
    // The inner tests are not in ascending order because they follow the stream. A version 60
    // file, for example, supplies id_text_, flag_b_, text_b_, the editor size and has_skin_ here,
    // and nothing else.
    if (v > 55) {
        id_text_ = ar.ReadString();
        if (v > 61) {
            text = ar.ReadString();
            if (keep) text_a_ = text;
        }
        if (v > 57) {
            flag_b_ = ar.ReadInt() != 0;
            text_b_ = ar.ReadString();
        }
        if (v > 63) can_mono_ = ar.ReadInt() != 0;
        if (v > 56) {
            const int32_t w = ar.ReadInt();
            const int32_t h = ar.ReadInt();
            // Sizes from the file are held to 0 up to kMaxEditorSize, so a negative width becomes
            // 0.
            editor_width_ = std::clamp(w, 0, kMaxEditorSize);
            editor_height_ = std::clamp(h, 0, kMaxEditorSize);
        }
        if (v > 68) {
            plugin_flags_ = ar.ReadInt();
            // At least one program and at most 128: a stored 0 becomes 1 and 200 becomes 128.
            program_count_ = std::clamp(ar.ReadInt(), 1, 128);
        }
        if (v > 70) vendor_text_ = ar.ReadString();
        if (v > 85) text_d_ = ar.ReadString();
        // Versions 69 to 94399 have one more text before the product text; it is dropped.
        if (v > 68 && v < 94400) ar.ReadString();
        if (v > 68) product_text_ = ar.ReadString();
        has_skin_ = ar.ReadInt();
        // The skin block: a count (nothing more when it is 0 or less), then
        // the skin records, read by the skin manager.
        if (has_skin_ != 0) SkinManager::Instance().Serialize(ar);
    }
}

void CKelvortanDocBase::SaveSnapshot(std::vector<uint8_t>& memory_file) {
    std::vector<uint8_t> bytes;
    CArchive ar(bytes);
    ar.WriteObject(root_.get());
    // Handed over only after the whole tree is written, so an exception while writing leaves the
    // caller's earlier snapshot intact.
    memory_file = std::move(bytes);
}

bool CKelvortanDocBase::RestoreSnapshot(const std::vector<uint8_t>& memory_file) {
    if (!root_) return false;
    std::unique_ptr<CContainer> restored;
    {
        SkinManagerScope skins(skins_.get());
        // A snapshot carries no version number, so the current one is set for the objects that ask
        // for it.
        LoadVersionScope version(kCurrentFileVersion);
        ReadingDocumentScope reading(this);
        MemorySource source(memory_file.data(), memory_file.size());
        CArchive ar(source);
        restored.reset(ar.ReadObjectOf<CContainer>());
    }
    // Up to here root_ is untouched; a failed read, by null or by exception, leaves the open patch
    // as it was.
    if (!restored) return false;
    // The old tree is kept until the new one is installed, finished and has its windows open
    // again, and only then destroyed.
    std::unique_ptr<CContainer> old = std::move(root_);
    root_ = std::move(restored);
    root_->SetDocument(this);
    root_->AfterLoad();
    root_->ReopenWindows();
    old.reset();
    return true;
}
