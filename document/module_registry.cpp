#include "document/module_registry.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "common/paths.h"
#include "document/doc_ob.h"
#include "document/message_box.h"
#include "engine/ug_base.h"

namespace {

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool equal_no_case(const std::string& a, const std::string& b) { return lower(a) == lower(b); }

// The legacy number of a "BI<n>" name: its leading digits, 0 without any.
int32_t legacy_number(const std::string& digits) {
    int64_t n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') break;
        n = n * 10 + (c - '0');
        if (n > INT32_MAX) return INT32_MAX;
    }
    return static_cast<int32_t>(n);
}

// "<folder>\" of a path, "" without a folder.
std::string folder_of(const std::string& path) {
    size_t cut = path.size();
    while (cut > 0 && !is_path_separator(path[cut - 1])) --cut;
    std::string folder = path.substr(0, cut);
    if (!folder.empty()) folder.back() = '\\';
    return folder;
}

std::string last_three(const std::string& s) { return s.size() >= 3 ? s.substr(s.size() - 3) : s; }

// Backslashes as the host file system spells folders.
std::filesystem::path fs_path(const std::string& path) {
#if defined(_WIN32)
    return std::filesystem::path(path);
#else
    std::string p = path;
    std::replace(p.begin(), p.end(), '\\', '/');
    return std::filesystem::path(p);
#endif
}

// The folder of the plug-in file (ending in a backslash); for "dll" and
// "kvp" the folder named after the plug-in file inside it.
std::string default_folder(const std::string& plugin_path, const std::string& extension) {
    std::string folder = folder_of(plugin_path);
    if (equal_no_case(extension, "dll") || equal_no_case(extension, "kvp"))
        folder += path_strip_extension(path_file_name(plugin_path)) + "\\";
    return folder;
}

const struct {
    const char* display_name;
    const char* extension;
} kFileTypes[ModuleRegistry::kFileTypeCount] = {
    {"default", "*"},        {"Wave Files", "wav"},     {"Kelvortan Files", "kv1"}, {"MIDI Files", "mid"},
    {"SoundFont Files", "sf2"}, {"Plugin", "dll"},      {"VST Bank", "fxb"},        {"VST Inst", "fxp"},
    {"Image Files", "bmp"},  {"Embeddable Files", "*"},
};

}  // namespace

ModuleRegistry::ModuleRegistry() : ModuleRegistry(builtin_module_table()) {}

ModuleRegistry::ModuleRegistry(std::span<const BuiltInModuleRow> rows) {
    module_files_.reserve(10);
    publish_folders({}, false);
    register_rows(rows);
}

ModuleRegistry::~ModuleRegistry() = default;

void ModuleRegistry::register_rows(std::span<const BuiltInModuleRow> rows) {
    for (const BuiltInModuleRow& r : rows)
        RegisterModule(new Module_Info(r.name, "", r.name_text_id, r.category_text_id, r.document, r.engine, r.flags,
                                       "", r.legacy_id));
}

bool ModuleRegistry::RegisterModule(Module_Info* info) {
    std::unique_ptr<Module_Info> record(info);
    const std::string key = record->GetName();
    {
        std::shared_lock<std::shared_mutex> read(types_mutex_);
        if (types_.count(key)) {
            read.unlock();
            if (!key.empty()) show_message_box("RegisterModule Error. Module found twice. " + key);
            return true;
        }
    }
    // The engine object declares the pins once, then goes again; the record
    // is entered with its pins.
    if (std::unique_ptr<ug_base> unit{record->CreateEngineObject()}) unit->declare_pins(record->pin_definitions());
    bool twice = false;
    {
        std::unique_lock<std::shared_mutex> write(types_mutex_);
        twice = !types_.emplace(key, std::move(record)).second;
    }
    if (twice && !key.empty()) show_message_box("RegisterModule Error. Module found twice. " + key);
    return true;
}

Module_Info* ModuleRegistry::find_locked(const std::string& name) const {
    const auto it = types_.find(name);
    if (it != types_.end()) return it->second.get();
    if (name.size() >= 2 && name[0] == 'B' && name[1] == 'I') {
        const std::string target = name_for_legacy_id_locked(legacy_number(name.substr(2)));
        // A registered name is found directly: no second "BI" step.
        const auto t = types_.find(target);
        return t == types_.end() ? nullptr : t->second.get();
    }
    return nullptr;
}

std::string ModuleRegistry::name_for_legacy_id_locked(int32_t id) const {
    for (const auto& [name, info] : types_)
        if (info->GetLegacyId() == id) return name;
    return {};
}

Module_Info* ModuleRegistry::FindModule(const std::string& name) {
    std::shared_lock<std::shared_mutex> read(types_mutex_);
    return find_locked(name);
}

std::string ModuleRegistry::NameForLegacyId(int32_t id) {
    std::shared_lock<std::shared_mutex> read(types_mutex_);
    return name_for_legacy_id_locked(id);
}

int ModuleRegistry::EntryCount() const {
    std::shared_lock<std::shared_mutex> read(types_mutex_);
    return static_cast<int>(types_.size());
}

CDocOb* ModuleRegistry::CreateModule(const std::string& name) {
    Module_Info* type = FindModule(name);
    if (!type || !type->document_factory()) return nullptr;
    CDocOb* object = type->document_factory()(type);
    if (object) object->OnCreated();
    return object;
}

std::vector<Module_Info*> ModuleRegistry::Types() const {
    std::shared_lock<std::shared_mutex> read(types_mutex_);
    std::vector<Module_Info*> list;
    list.reserve(types_.size());
    for (const auto& entry : types_) list.push_back(entry.second.get());
    return list;
}

// ---- file types ----------------------------------------------------------------

void ModuleRegistry::publish_folders(const std::string& plugin_path, bool filled) {
    std::lock_guard<std::mutex> hold(folders_mutex_);
    const FolderTable* now = folders();
    if (now && now->plugin_path == plugin_path && now->filled == filled) return;
    auto table = std::make_unique<FolderTable>();
    table->plugin_path = plugin_path;
    table->filled = filled;
    if (filled) {
        for (int i = 0; i < kFileTypeCount; ++i) {
            FileType& t = table->types[i];
            t.display_name = kFileTypes[i].display_name;
            t.extension = kFileTypes[i].extension;
            t.folder = default_folder(plugin_path, t.extension);
        }
    }
    folders_.store(table.get(), std::memory_order_release);
    // Readers may still hold entries of earlier tables: all are kept.
    folder_tables_.push_back(std::move(table));
}

void ModuleRegistry::SetPluginFilePath(const std::string& path) {
    const FolderTable* now = folders();
    if (now->plugin_path == path) return;
    publish_folders(path, now->filled);
}

void ModuleRegistry::InitFileTypes(const std::string&) {
    const FolderTable* now = folders();
    if (!now->filled) publish_folders(now->plugin_path, true);
}

std::string ModuleRegistry::DefaultFolderFor(const std::string& extension) const {
    return default_folder(folders()->plugin_path, extension);
}

const FileType& ModuleRegistry::FolderForExtension(const std::string& extension) const {
    const FolderTable* table = folders();
    for (const FileType& t : table->types)
        if (equal_no_case(t.extension, extension)) return t;
    return table->types[0];
}

// ---- module files ---------------------------------------------------------------

void ModuleRegistry::AddModuleFile(const std::string& category, const std::string& file_name,
                                   const std::string& full_path) {
    const size_t dot = file_name.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : lower(file_name.substr(dot + 1));
    if (extension == "kv1" || extension == "dll") {
        std::lock_guard<std::mutex> hold(files_mutex_);
        module_files_.push_back(category + "\\" + file_name);
        return;
    }
    if (extension == "kvp") add_library(category, file_name, full_path);
}

void ModuleRegistry::add_library(const std::string& category, const std::string& file_name,
                                 const std::string& full_path) {
    ModuleLibraryLoader* loader = library_loader_.load();
    if (!loader) {
        show_message_box("The module library \"" + full_path + "\" could not be loaded.", MessageIcon::exclamation);
        return;
    }
    // One library at a time: an instance that meets a library another is
    // still loading waits until its entry is in.
    std::lock_guard<std::mutex> one(libraries_mutex_);
    // The same library again (a second plug-in instance extracts it too):
    // it is registered, or was reported, already.
    if (!library_paths_.insert(lower(full_path)).second) return;
    const std::string name = file_name.substr(0, file_name.rfind('.'));
    std::unique_ptr<Module_Info> info(loader->LoadModuleLibrary(full_path, name, category, 0x100, EntryCount()));
    if (!info) return;  // the loader has said why
    const std::string key = info->GetName();
    bool taken = false;
    {
        std::unique_lock<std::shared_mutex> write(types_mutex_);
        taken = types_.count(key) > 0;
        if (!taken) types_.emplace(key, std::move(info));
    }
    if (taken)
        show_message_box("The module library \"" + full_path + "\" was not added: a module named \"" + key +
                             "\" exists already.",
                         MessageIcon::exclamation);
}

bool ModuleRegistry::FirstReportOf(const std::string& full_path) {
    std::lock_guard<std::mutex> hold(reports_mutex_);
    return reported_paths_.insert(lower(full_path)).second;
}

std::vector<std::string> ModuleRegistry::ModuleFiles() const {
    std::lock_guard<std::mutex> hold(files_mutex_);
    return module_files_;
}

void ModuleRegistry::scan(const std::string& folder, const std::string& extension, const std::string& category,
                          std::vector<FoundFile>& found) {
    std::error_code ec;
    std::filesystem::directory_iterator it(fs_path(folder), ec);
    if (ec) return;
    for (const auto& entry : it) {
        const std::string name = entry.path().filename().string();
        if (entry.is_directory(ec)) {
            if (name == "." || name == ".." || entry.is_symlink(ec)) continue;  // no walks in circles
            const std::string sub_category = category.empty() ? name : category + "\\" + name;
            scan(folder + name + "\\", extension, sub_category, found);
        } else if (equal_no_case(last_three(name), extension)) {
            found.push_back({category, name, folder + name});
        }
    }
}

void ModuleRegistry::ScanFolder(const std::string& folder, const std::string& extension,
                                const std::string& category) {
    std::vector<FoundFile> found;
    scan(folder, extension, category, found);
    for (const FoundFile& f : found) AddModuleFile(f.category, f.name, f.path);
}

void ModuleRegistry::RemoveFilesOfType(const std::string& extension) {
    std::lock_guard<std::mutex> hold(files_mutex_);
    for (size_t i = module_files_.size(); i-- > 0;)
        if (last_three(module_files_[i]) == extension) module_files_.erase(module_files_.begin() + static_cast<std::ptrdiff_t>(i));
}

void ModuleRegistry::RescanFilesOfType(const std::string& folder, const std::string& extension) {
    std::vector<FoundFile> found;
    scan(folder, extension, "", found);
    std::vector<std::string> listed;
    for (const FoundFile& f : found) {
        const size_t dot = f.name.rfind('.');
        const std::string e = dot == std::string::npos ? std::string() : lower(f.name.substr(dot + 1));
        if (e == "kv1" || e == "dll") listed.push_back(f.category + "\\" + f.name);
    }
    std::lock_guard<std::mutex> hold(files_mutex_);
    for (size_t i = module_files_.size(); i-- > 0;)
        if (last_three(module_files_[i]) == extension) module_files_.erase(module_files_.begin() + static_cast<std::ptrdiff_t>(i));
    module_files_.insert(module_files_.end(), listed.begin(), listed.end());
}

ModuleRegistry& GetModuleRegistry() {
    static ModuleRegistry registry;
    return registry;
}

ModuleRegistration::ModuleRegistration(const char* name, int32_t legacy_id, uint32_t flags, DocumentFactory document,
                                       EngineFactory engine, int32_t name_text_id, int32_t category_text_id)
    : registered(GetModuleRegistry().RegisterModule(
          new Module_Info(name, "", name_text_id, category_text_id, document, engine, flags, "", legacy_id))) {}
