#pragma once
// The process-wide registry of module types: type name to Module_Info, the
// ten file types with their default folders, and the module files handed to
// it. Built-in types come from one table (one row a type); other types
// register themselves through a static ModuleRegistration.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <span>
#include <string>
#include <vector>

#include "document/module_info.h"
#include "document/module_type_resolver.h"

class CDocOb;

// One row of the built-in table.
struct BuiltInModuleRow {
    int32_t legacy_id;         // the number old documents name the type by
    const char* name;          // the type name documents store
    uint32_t flags;            // ModuleFlags
    DocumentFactory document;  // document_of<T>: the document class
    EngineFactory engine;      // engine_of<T>, or nullptr for no engine object
    int32_t name_text_id = 0;
    int32_t category_text_id = 0;
};

template <class T>
CDocOb* document_of(Module_Info* type) {
    return new T(type);
}
template <class T>
ug_base* engine_of() {
    return new T();
}

// The table the registry's constructor registers, in legacy-number order.
std::span<const BuiltInModuleRow> builtin_module_table();

struct FileType {
    std::string extension;
    std::string display_name;
    std::string folder;
};

// Loads a module library once to make its registry entry (its name is the
// library's module id). The hosting layer installs it; null when the library
// cannot be loaded, after it has told the user why.
class ModuleLibraryLoader {
public:
    virtual ~ModuleLibraryLoader() = default;
    virtual Module_Info* LoadModuleLibrary(const std::string& full_path, const std::string& name,
                                           const std::string& category, uint32_t flags, int32_t legacy_id) = 0;
};

// Instances of the plug-in are created, load their documents and build their
// engines on several threads at once, so the registry is safe to share: the
// type map and the module-file list change under locks (readers are the
// document and build threads, never the audio thread), and the file types
// with their folders are a table that is never changed once published
// (another plug-in path publishes a new one), so that engine modules on an
// audio thread resolve file names without a lock.
class ModuleRegistry : public ModuleTypeResolver {
public:
    static constexpr int kFileTypeCount = 10;

    // Registers the rows of the built-in table.
    ModuleRegistry();
    // Registers the given rows instead (tests).
    explicit ModuleRegistry(std::span<const BuiltInModuleRow> rows);
    ~ModuleRegistry() override;
    ModuleRegistry(const ModuleRegistry&) = delete;
    ModuleRegistry& operator=(const ModuleRegistry&) = delete;

    // Takes ownership. A new name is entered and its engine object made once
    // to learn the pin definitions; a name already present keeps its first
    // record, the new one is deleted and, unless the name is empty, the
    // message "RegisterModule Error. Module found twice. <name>" is shown.
    // Always true.
    bool RegisterModule(Module_Info* info);
    // Exact, case-sensitive; "BI<n>" names the type of legacy number n.
    Module_Info* FindModule(const std::string& name) override;
    // The first type in name order with that legacy number, or "".
    std::string NameForLegacyId(int32_t id) override;
    // A new document object of the type (its creation hook run), owned by
    // the caller; null for a name no type has.
    CDocOb* CreateModule(const std::string& name);
    int EntryCount() const;
    // Every record in name order.
    std::vector<Module_Info*> Types() const;

    // ---- file types and folders
    // Names and extensions of the ten file types, each with its default
    // folder (published once; later calls change nothing). The folder
    // argument is not used.
    void InitFileTypes(const std::string& folder = {});
    // Entries stay valid for the registry's life.
    const FileType& GetFileType(int index) const { return folders()->types[static_cast<size_t>(index)]; }
    // The plug-in folder (ending in a backslash); for "dll" and "kvp" the
    // folder named after the plug-in file inside it.
    std::string DefaultFolderFor(const std::string& extension) const;
    // The entry of that extension (any case), else entry 0. Its folder is
    // the default folder; the folder a file dialog ended in is kept by the
    // instance's file services.
    const FileType& FolderForExtension(const std::string& extension) const;
    // The plug-in file whose folder and title the default folders use; set
    // by the application at start-up (every instance of one library gives
    // the same path: nothing changes then).
    void SetPluginFilePath(const std::string& path);

    // ---- module files
    // "kv1" and "dll" files are listed as "<category>\<file name>"; a "kvp"
    // module library gets a registry entry (legacy number = the entry count)
    // unless its module id is taken or it cannot be loaded: then it is
    // deleted and reported once. A library path met before (in any case)
    // is not loaded again.
    // Two instances adding the same library at once: the second waits for
    // the first's entry.
    void AddModuleFile(const std::string& category, const std::string& file_name, const std::string& full_path);
    // A copy of the list as it is now.
    std::vector<std::string> ModuleFiles() const;
    // Every file of that extension below the folder, sub-folders extending
    // the category. The plug-in scans no folder: its module files are
    // those its patch carries.
    void ScanFolder(const std::string& folder, const std::string& extension, const std::string& category);
    void RemoveFilesOfType(const std::string& extension);
    // RemoveFilesOfType, then ScanFolder with an empty category, as one
    // change of the list ("kv1" and "dll" files): a reader sees the old list
    // or the new one, never one without the files.
    void RescanFilesOfType(const std::string& folder, const std::string& extension);
    void SetModuleLibraryLoader(ModuleLibraryLoader* loader) { library_loader_.store(loader); }
    // True the first time a library file (its path, in any case) is to be
    // reported as not written: the instances of one process tell it once.
    bool FirstReportOf(const std::string& full_path);

private:
    // The file types of one plug-in path; never changed once published.
    struct FolderTable {
        std::string plugin_path;
        bool filled = false;  // InitFileTypes ran
        FileType types[kFileTypeCount];
    };
    // A file found by a folder scan: its category and name, and its path.
    struct FoundFile {
        std::string category, name, path;
    };

    void register_rows(std::span<const BuiltInModuleRow> rows);
    const FolderTable* folders() const { return folders_.load(std::memory_order_acquire); }
    void publish_folders(const std::string& plugin_path, bool filled);
    // Unlocked: the caller holds types_mutex_.
    Module_Info* find_locked(const std::string& name) const;
    std::string name_for_legacy_id_locked(int32_t id) const;
    void add_library(const std::string& category, const std::string& file_name, const std::string& full_path);
    static void scan(const std::string& folder, const std::string& extension, const std::string& category,
                     std::vector<FoundFile>& found);

    mutable std::mutex files_mutex_;  // the module-file list
    std::vector<std::string> module_files_;

    std::mutex folders_mutex_;  // writers of the folder tables
    std::vector<std::unique_ptr<const FolderTable>> folder_tables_;  // every table published, kept
    std::atomic<const FolderTable*> folders_{nullptr};

    mutable std::shared_mutex types_mutex_;
    std::map<std::string, std::unique_ptr<Module_Info>> types_;

    std::atomic<ModuleLibraryLoader*> library_loader_{nullptr};
    std::mutex libraries_mutex_;           // one library added at a time
    std::set<std::string> library_paths_;  // lower case
    std::mutex reports_mutex_;
    std::set<std::string> reported_paths_;  // lower case
};

// The registry; made at the first call, destroyed at program exit.
ModuleRegistry& GetModuleRegistry();

// A type that registers itself at library load, from a static object in
// the source file of its module:
//   static ModuleRegistration reg("Delay2", 117, 0x100, document_of<CUG>,
//                                 engine_of<ug_delay2>, 517, 317);
struct ModuleRegistration {
    ModuleRegistration(const char* name, int32_t legacy_id, uint32_t flags, DocumentFactory document,
                       EngineFactory engine, int32_t name_text_id = 0, int32_t category_text_id = 0);
    bool registered;
};
