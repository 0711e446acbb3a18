#pragma once
// The application's file services: file names given by modules made into
// paths, files opened from disk or else from the patch's embedded files,
// module libraries embedded in the patch written beside the plug-in, and
// the file dialog.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/cfile.h"
#include "document/file_services.h"
#include "document/imbedded_file.h"
#include "document/programs/fx_file.h"

class FileDialog;
class ModuleRegistry;
class PluginModule;

class application_files : public FileServices {
public:
    using file_list = std::vector<std::unique_ptr<imbedded_file>>;

    // The process's registry, plug-in library and file dialog.
    application_files();
    // Not owned; they must outlive this object.
    application_files(ModuleRegistry& registry, PluginModule& module, FileDialog& dialog);
    application_files(const application_files&) = delete;
    application_files& operator=(const application_files&) = delete;

    // Takes the embedded files of a document as it is read (`files` ends
    // empty). The first document's files are kept; a later document's are
    // dropped. Module libraries among them ("dll", "kvp") are written into
    // the registry's "dll" folder unless a copy there is at least as new as
    // the plug-in file, registered with the registry and dropped from the
    // list. A copy that cannot be replaced (another instance or process has
    // it loaded) but holds the patch's bytes is registered as written. A
    // library that is not on disk afterwards, or differs there and cannot
    // be replaced, is not registered and is reported in one message box,
    // once in the process (the registry remembers it). False when any
    // library failed.
    bool ExtractModuleDlls(file_list& files);

    // The name with "." and the default extension added when its file-name
    // part has no dot, and, unless it is already absolute (a drive, or a
    // leading separator as in "\\server\..." and "\..."), the registry's
    // folder for its extension in front.
    std::string ResolveFileName(const std::string& name, const std::string& default_extension) const override;

    // The resolved file opened on disk with the flags (CFile open flags);
    // else a read-only memory file over the first embedded file whose
    // file-name part matches, in any case; else null. A memory file reads
    // the embedded bytes in place: it must not outlive this object.
    std::unique_ptr<CFile> OpenEmbeddedOrDiskFile(const std::string& name, const std::string& default_extension,
                                                  uint32_t open_flags) const override;

    // Shows the open (or save) dialog for the file type of the extension,
    // starting from `path`. Confirmed: `path` becomes the chosen file,
    // relative to the type's default folder when it lies inside it (for
    // "bmp" just the file name), the type's folder is remembered, and the
    // answer is true. The working folder is the same afterwards.
    bool BrowseForFile(bool open, const std::string& extension, std::string& path) override;
    // The same dialog; `path` becomes the chosen file as the dialog gave
    // it. A name made relative and resolved again could be another file (a
    // "bmp" outside the skins' folder, a file of another type than the one
    // asked for, a file without an extension).
    bool BrowseForFullPath(bool open, const std::string& extension, std::string& path) override;
    // The folder picker, starting in `path` when it is a full path, else
    // in the plug-in's folder; the working folder is the same afterwards.
    bool BrowseForFolder(std::string& path) override;
    // The folder the dialog last ended in for the file type of the
    // extension; its default folder before any.
    std::string RememberedFolder(const std::string& extension) const;

    // The embedded files the application keeps, in document order.
    const file_list& embedded_files() const { return embedded_; }

private:
    // The dialog as both browse operations show it; `path` becomes the
    // chosen file as it is, and the type's folder is remembered.
    bool show_file_dialog(bool open, const std::string& extension, std::string& path);

    ModuleRegistry& registry_;
    PluginModule& module_;
    FileDialog& dialog_;
    file_list embedded_;
    // By the file type's extension (lower case). Kept here, not in the
    // registry's file types, which instances share.
    mutable std::mutex remembered_mutex_;
    std::map<std::string, std::string> remembered_;
};

// The file dialog and name completion of the program and bank files, on
// file services (not owned).
class application_fx_files final : public FxFileServices {
public:
    explicit application_fx_files(FileServices& files) : files_(files) {}
    int BrowseForFile(std::string& file_name, const std::string& extension, bool for_reading) override {
        return files_.BrowseForFile(for_reading, extension, file_name) ? 1 : 0;
    }
    std::string ResolveFileName(const std::string& file_name, const std::string& extension) override {
        return files_.ResolveFileName(file_name, extension);
    }

private:
    FileServices& files_;
};

// The process's program-file services: the process's registry, plug-in
// library and file dialog.
FxFileServices& application_fx_file_services();
