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
    if (types_.count(key)) {
        if (!key.empty()) show_message_box("RegisterModule Error. Module found twice. " + key);
        return true;
    }
    Module_Info* entered = record.get();
    types_.emplace(key, std::move(record));
    // The engine object declares the pins once, then goes again.
    if (std::unique_ptr<ug_base> unit{entered->CreateEngineObject()}) unit->declare_pins(entered->pin_definitions());
    return true;
}

Module_Info* ModuleRegistry::FindModule(const std::string& name) {
    const auto it = types_.find(name);
    if (it != types_.end()) return it->second.get();
    if (name.size() >= 2 && name[0] == 'B' && name[1] == 'I') {
        const std::string target = NameForLegacyId(legacy_number(name.substr(2)));
        // A registered name is found directly: no second "BI" step.
        const auto t = types_.find(target);
        return t == types_.end() ? nullptr : t->second.get();
    }
    return nullptr;
}

std::string ModuleRegistry::NameForLegacyId(int32_t id) {
    for (const auto& [name, info] : types_)
        if (info->GetLegacyId() == id) return name;
    return {};
}

CDocOb* ModuleRegistry::CreateModule(const std::string& name) {
    Module_Info* type = FindModule(name);
    if (!type || !type->document_factory()) return nullptr;
    CDocOb* object = type->document_factory()(type);
    if (object) object->OnCreated();
    return object;
}

std::vector<Module_Info*> ModuleRegistry::Types() const {
    std::vector<Module_Info*> list;
    list.reserve(types_.size());
    for (const auto& entry : types_) list.push_back(entry.second.get());
    return list;
}

// ---- file types ----------------------------------------------------------------

void ModuleRegistry::InitFileTypes(const std::string&) {
    for (int i = 0; i < kFileTypeCount; ++i) {
        FileType& t = file_types_[i];
        t.display_name = kFileTypes[i].display_name;
        t.extension = kFileTypes[i].extension;
        t.folder = DefaultFolderFor(t.extension);
    }
}

std::string ModuleRegistry::DefaultFolderFor(const std::string& extension) const {
    std::string folder = folder_of(plugin_path_);
    if (equal_no_case(extension, "dll") || equal_no_case(extension, "kvp"))
        folder += path_strip_extension(path_file_name(plugin_path_)) + "\\";
    return folder;
}

const FileType& ModuleRegistry::FolderForExtension(const std::string& extension) const {
    for (const FileType& t : file_types_)
        if (equal_no_case(t.extension, extension)) return t;
    return file_types_[0];
}

FileType& ModuleRegistry::FolderForExtension(const std::string& extension) {
    return const_cast<FileType&>(static_cast<const ModuleRegistry&>(*this).FolderForExtension(extension));
}

// ---- module files ---------------------------------------------------------------

void ModuleRegistry::AddModuleFile(const std::string& category, const std::string& file_name,
                                   const std::string& full_path) {
    const size_t dot = file_name.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : lower(file_name.substr(dot + 1));
    if (extension == "kv1" || extension == "dll") {
        module_files_.push_back(category + "\\" + file_name);
        return;
    }
    if (extension != "kvp") return;
    if (!library_loader_) {
        show_message_box("The module library \"" + full_path + "\" could not be loaded.", MessageIcon::exclamation);
        return;
    }
    // The same library again (a second plug-in instance scans and extracts
    // too): it is registered, or was reported, already.
    if (!library_paths_.insert(lower(full_path)).second) return;
    const std::string name = file_name.substr(0, dot);
    std::unique_ptr<Module_Info> info(library_loader_->LoadModuleLibrary(full_path, name, category, 0x100, EntryCount()));
    if (!info) return;  // the loader has said why
    const std::string key = info->GetName();
    if (types_.count(key)) {
        show_message_box("The module library \"" + full_path + "\" was not added: a module named \"" + key +
                             "\" exists already.",
                         MessageIcon::exclamation);
        return;
    }
    types_.emplace(key, std::move(info));
}

void ModuleRegistry::ScanFolder(const std::string& folder, const std::string& extension,
                                const std::string& category) {
    std::error_code ec;
    std::filesystem::directory_iterator it(fs_path(folder), ec);
    if (ec) return;
    for (const auto& entry : it) {
        const std::string name = entry.path().filename().string();
        if (entry.is_directory(ec)) {
            if (name == "." || name == ".." || entry.is_symlink(ec)) continue;  // no walks in circles
            const std::string sub_category = category.empty() ? name : category + "\\" + name;
            ScanFolder(folder + name + "\\", extension, sub_category);
        } else if (equal_no_case(last_three(name), extension)) {
            AddModuleFile(category, name, folder + name);
        }
    }
}

void ModuleRegistry::RemoveFilesOfType(const std::string& extension) {
    for (size_t i = module_files_.size(); i-- > 0;)
        if (last_three(module_files_[i]) == extension) module_files_.erase(module_files_.begin() + static_cast<std::ptrdiff_t>(i));
}

ModuleRegistry& GetModuleRegistry() {
    static ModuleRegistry registry;
    return registry;
}

ModuleRegistration::ModuleRegistration(const char* name, int32_t legacy_id, uint32_t flags, DocumentFactory document,
                                       EngineFactory engine, int32_t name_text_id, int32_t category_text_id)
    : registered(GetModuleRegistry().RegisterModule(
          new Module_Info(name, "", name_text_id, category_text_id, document, engine, flags, "", legacy_id))) {}
