#include "plugin/plugin_library.h"

#include <cctype>
#include <mutex>

#include "platform/plugin_module.h"

namespace {
constexpr size_t kMaxResourceString = 99;

struct PluginFolder {
    std::mutex lock;
    const PluginModule* module = nullptr;  // the module the text was made from
    std::string text;
};

PluginFolder& plugin_folder() {
    static PluginFolder folder;
    return folder;
}
}  // namespace

std::string get_plugin_folder() {
    PluginModule& module = plugin_module();
    PluginFolder& cache = plugin_folder();
    std::lock_guard<std::mutex> hold(cache.lock);
    if (cache.module != &module || cache.text.empty()) {
        const std::string path = module.FilePath();
        const size_t cut = path.find_last_of('\\');
        std::string folder = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
        for (char& c : folder) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        cache.text = std::move(folder);
        cache.module = &module;
    }
    return cache.text;
}

std::string load_resource_string(int id) {
    std::string text = plugin_module().StringResource(id);
    if (text.size() > kMaxResourceString) text.resize(kMaxResourceString);
    return text;
}
