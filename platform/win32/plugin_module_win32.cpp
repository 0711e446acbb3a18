// The library that holds this code, through the Win32 module and resource
// calls.
#include <windows.h>

#include "platform/plugin_module.h"

namespace {

HMODULE own_module() {
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&own_module), &module);
    return module;
}

std::optional<std::vector<uint8_t>> copy_resource(HMODULE module, int id, const std::string& type) {
    if (!module) return std::nullopt;
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), type.c_str());
    if (!found) return std::nullopt;
    const DWORD size = SizeofResource(module, found);
    HGLOBAL loaded = LoadResource(module, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data && size) return std::nullopt;
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

class Win32PluginModule : public PluginModule {
public:
    std::string FilePath() override {
        // Grow the buffer until the whole path fits.
        for (DWORD capacity = MAX_PATH; capacity <= 32768; capacity *= 2) {
            std::string path(capacity, '\0');
            const DWORD n = GetModuleFileNameA(own_module(), path.data(), capacity);
            if (n == 0) return {};
            if (n < capacity) {
                path.resize(n);
                return path;
            }
        }
        return {};
    }

    std::optional<std::vector<uint8_t>> ResourceBytes(int id, const std::string& type) override {
        return copy_resource(own_module(), id, type);
    }

    std::string StringResource(int id) override {
        char buffer[1024];
        const int n = LoadStringA(own_module(), static_cast<UINT>(id), buffer, sizeof buffer);
        return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
    }

    std::optional<std::vector<uint8_t>> LibraryResourceBytes(const std::string& library_path, int id,
                                                            const std::string& type) override {
        HMODULE library = LoadLibraryExA(library_path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        if (!library) return std::nullopt;
        auto bytes = copy_resource(library, id, type);
        FreeLibrary(library);
        return bytes;
    }
};

}  // namespace

PluginModule& platform_plugin_module() {
    static Win32PluginModule module;
    return module;
}
