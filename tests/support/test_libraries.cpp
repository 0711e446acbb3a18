#include "tests/support/test_libraries.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "common/paths.h"
#include "document/module_registry.h"
#include "plugin/plugin_path.h"

namespace fs = std::filesystem;

namespace {

// The program's folder ending in a backslash, as the registry spells it.
std::string program_folder() {
    const std::string path = plugin_library_path();
    const size_t cut = path.find_last_of("\\/");
    if (cut == std::string::npos) return {};
    std::string folder = path.substr(0, cut + 1);
    folder.back() = '\\';
    return folder;
}

}  // namespace

std::string test_library_path(const std::string& file_name) {
    return program_folder() + "module_libraries\\" + file_name;
}

std::vector<uint8_t> test_library_bytes(const std::string& file_name) {
    std::ifstream in(host_path(test_library_path(file_name)), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Module_Info* register_test_library(const std::string& file_name, const std::string& module_id) {
    return register_test_library(GetModuleRegistry(), file_name, module_id);
}

Module_Info* register_test_library(ModuleRegistry& registry, const std::string& file_name,
                                   const std::string& module_id) {
    registry.AddModuleFile("", file_name, test_library_path(file_name));
    return registry.FindModule(module_id);
}

std::string program_library_folder() {
    const std::string path = plugin_library_path();
    return program_folder() + path_strip_extension(path_file_name(path)) + "\\";
}

LibraryFolder::LibraryFolder() : folder_(program_library_folder()) {
    std::error_code ec;
    made_ = fs::create_directory(host_path(folder_), ec);
}

LibraryFolder::~LibraryFolder() {
    std::error_code ec;
    for (const std::string& f : files_) fs::remove(host_path(f), ec);
    if (made_) fs::remove_all(host_path(folder_), ec);
}

std::string LibraryFolder::path(const std::string& name) const { return folder_ + name; }

void LibraryFolder::add(const std::string& file_name, const std::string& as) {
    const std::string target = path(as.empty() ? file_name : as);
    std::error_code ec;
    fs::copy_file(host_path(test_library_path(file_name)), host_path(target), fs::copy_options::overwrite_existing, ec);
    files_.push_back(target);
}

void LibraryFolder::replace(const std::string& as, const std::string& file_name) {
    const std::string target = path(as);
    const std::string aside = target + ".old" + std::to_string(files_.size());
    std::error_code ec;
    fs::rename(host_path(target), host_path(aside), ec);
    files_.push_back(aside);
    fs::copy_file(host_path(test_library_path(file_name)), host_path(target), fs::copy_options::overwrite_existing, ec);
    files_.push_back(target);
}
