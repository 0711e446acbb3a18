#include "plugin/application_files.h"

#include <cctype>
#include <filesystem>
#include <system_error>

#include "common/paths.h"
#include "document/message_box.h"
#include "document/module_registry.h"
#include "gui/dialogs/dir_dialog.h"
#include "platform/file_dialog.h"
#include "platform/plugin_module.h"

namespace {

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool starts_with_no_case(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && lower(text.substr(0, prefix.size())) == lower(prefix);
}

bool is_module_library(const imbedded_file& file) {
    const std::string extension = path_extension(file.name());
    return extension == "dll" || extension == "kvp";
}

// The last-write time of the plug-in file; the earliest time when it cannot
// be found, so that nothing is written over an existing copy.
imbedded_file::file_time plugin_file_time(PluginModule& module) {
    const std::string path = module.FilePath();
    std::error_code ec;
    const auto time = path.empty() ? imbedded_file::file_time::min()
                                   : std::filesystem::last_write_time(host_path(path), ec);
    return ec ? imbedded_file::file_time::min() : time;
}

// "<display> (*.<ext>)\0*.<ext>\0All Files (*.*)\0*.*\0\0"; bitmaps may be
// PNG files too; without an extension only all files.
std::string dialog_filter(const std::string& display_name, const std::string& extension) {
    std::string f;
    auto add = [&f](const std::string& part) {
        f += part;
        f += '\0';
    };
    if (extension.empty()) {
    } else if (extension == "bmp") {
        add(display_name + " (*." + extension + ",*.png)");
        add("*." + extension + ";*.png");
    } else {
        add(display_name + " (*." + extension + ")");
        add("*." + extension);
    }
    add("All Files (*.*)");
    add("*.*");
    f += '\0';
    return f;
}

}  // namespace

application_files::application_files()
    : application_files(GetModuleRegistry(), plugin_module(), platform_file_dialog()) {}

application_files::application_files(ModuleRegistry& registry, PluginModule& module, FileDialog& dialog)
    : registry_(registry), module_(module), dialog_(dialog) {}

bool application_files::ExtractModuleDlls(file_list& files) {
    if (files.empty()) return true;
    if (!embedded_.empty()) {
        files.clear();
        return true;
    }
    for (auto& f : files) embedded_.push_back(std::move(f));
    files.clear();

    const std::string folder = host_path(registry_.DefaultFolderFor("dll"));
    bool prepared = false;
    imbedded_file::file_time plugin_time{};
    std::string failed;
    bool quiet_failure = false;  // told by an earlier instance
    for (auto it = embedded_.begin(); it != embedded_.end();) {
        const imbedded_file& file = **it;
        if (!is_module_library(file)) {
            ++it;
            continue;
        }
        if (!prepared) {
            plugin_time = plugin_file_time(module_);
            std::error_code ec;
            std::filesystem::create_directory(folder, ec);
            prepared = true;
        }
        // extract_to refuses names that would leave the folder.
        const std::string path = file.extract_to(folder, plugin_time);
        if (!path.empty() && file_exists(path))
            registry_.AddModuleFile("", path_file_name(path), path);
        else if (registry_.FirstReportOf(folder + path_file_name(file.name())))
            failed += "\n" + file.name();
        else
            quiet_failure = true;
        it = embedded_.erase(it);
    }
    if (!failed.empty())
        show_message_box("Couldn't write these module libraries to " + folder + ":" + failed,
                         MessageIcon::exclamation);
    return failed.empty() && !quiet_failure;
}

std::string application_files::ResolveFileName(const std::string& name, const std::string& default_extension) const {
    std::string path = name;
    std::string extension;
    const std::string leaf = path_file_name(name);
    const size_t dot = leaf.rfind('.');
    if (dot == std::string::npos) {
        path += "." + default_extension;
        extension = default_extension;
    } else {
        extension = leaf.substr(dot + 1);
    }
    const bool absolute = path.find(':') != std::string::npos || (!path.empty() && is_path_separator(path[0]));
    if (!absolute) path = registry_.DefaultFolderFor(extension) + path;
    return path;
}

std::unique_ptr<CFile> application_files::OpenEmbeddedOrDiskFile(const std::string& name,
                                                                 const std::string& default_extension,
                                                                 uint32_t open_flags) const {
    const std::string path = ResolveFileName(name, default_extension);
    auto disk = std::make_unique<CFile>();
    if (disk->Open(path, open_flags)) return disk;
    const std::string wanted = lower(path_file_name(path));
    for (const auto& file : embedded_)
        if (lower(path_file_name(file->name())) == wanted)
            return std::make_unique<CMemFile>(file->bytes().data(), file->bytes().size(), file->name());
    return nullptr;
}

bool application_files::show_file_dialog(bool open, const std::string& extension, std::string& path) {
    std::error_code ec;
    const std::filesystem::path working = std::filesystem::current_path(ec);
    const bool have_working = !ec;

    const FileType& type = registry_.FolderForExtension(extension);
    FileDialogRequest request;
    request.open = open;
    request.filter = dialog_filter(type.display_name, extension);
    const size_t cut = path.rfind('\\');
    std::string folder = cut == std::string::npos ? std::string() : path.substr(0, cut);
    request.file_name = cut == std::string::npos ? path : path.substr(cut + 1);
    if (folder.find(':') == std::string::npos)
        folder = registry_.DefaultFolderFor(extension) + (extension == "bmp" ? "default" : "") + folder;
    request.initial_folder = folder;
    request.default_extension = extension;

    std::string chosen;
    const bool confirmed = dialog_.Show(request, chosen);
    if (confirmed) {
        path = chosen;
        const size_t end = chosen.rfind('\\');
        std::lock_guard<std::mutex> hold(remembered_mutex_);
        remembered_[lower(type.extension)] = end == std::string::npos ? std::string() : chosen.substr(0, end + 1);
    }
    if (have_working) std::filesystem::current_path(working, ec);
    return confirmed;
}

bool application_files::BrowseForFile(bool open, const std::string& extension, std::string& path) {
    if (!show_file_dialog(open, extension, path)) return false;
    const std::string default_folder = registry_.DefaultFolderFor(extension);
    if (starts_with_no_case(path, default_folder)) {
        path = extension == "bmp" ? path_file_name(path) : path.substr(default_folder.size());
        if (!path.empty() && path[0] == '\\') path.erase(0, 1);
    }
    return true;
}

bool application_files::BrowseForFullPath(bool open, const std::string& extension, std::string& path) {
    return show_file_dialog(open, extension, path);
}

bool application_files::BrowseForFolder(std::string& path) {
    std::error_code ec;
    const std::filesystem::path working = std::filesystem::current_path(ec);
    const bool have_working = !ec;
    const std::string initial = path.find(':') != std::string::npos ? path : registry_.DefaultFolderFor("");
    DirDialog dialog(nullptr, "", initial, &dialog_);
    const bool confirmed = dialog.DoModal() && !dialog.GetFolder().empty();
    if (confirmed) path = dialog.GetFolder();
    if (have_working) std::filesystem::current_path(working, ec);
    return confirmed;
}

std::string application_files::RememberedFolder(const std::string& extension) const {
    const FileType& type = registry_.FolderForExtension(extension);
    std::lock_guard<std::mutex> hold(remembered_mutex_);
    const auto it = remembered_.find(lower(type.extension));
    return it == remembered_.end() ? type.folder : it->second;
}

FxFileServices& application_fx_file_services() {
    static application_files files;
    static application_fx_files services(files);
    return services;
}
